// The rendering run: the numbered picture, its report, the mode switch and the counter.
#include <strings.h>
#include <sys/stat.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "app/application.h"
#include "app/counter.h"
#include "app/frameoutput.h"
#include "objects/property.h"
#include "output/replacement.h"
#include "output/targa.h"
#include "output/vesa.h"
#include "output/wholefile.h"
#include "platform/clock.h"
#include "platform/error.h"
#include "platform/graphics.h"
#include "platform/heap.h"
#include "platform/keyboard.h"
#include "platform/sound.h"
#include "trace/scene.h"
#include "trace/workers.h"

namespace {

// The ten lines of one medium: its material, its surface coefficients and its colour.
void ReportMedium(FILE* F, const Material& m, const SurfaceProperty& s, const Color& c) {
  fprintf(F, "  Eta  = %g\n", m.Eta);
  fprintf(F, "  Kabs = %g\n", m.Kabs);
  fprintf(F, "  Ka   = %g\n", s.Ka);
  fprintf(F, "  Kd   = %g\n", s.Kd);
  fprintf(F, "  Ks   = %g\n", s.Ks);
  fprintf(F, "  Kt   = %g\n", s.Kt);
  fprintf(F, "  p    = %g\n", s.p);
  fprintf(F, "  R    = %g\n", c.R);
  fprintf(F, "  G    = %g\n", c.G);
  fprintf(F, "  B    = %g\n", c.B);
}

// The files of one rendering: their folder, and their names in it. A picture that goes to a
// PNG file alone has no Targa name; its Targa picture is only a temporary file.
struct Names {
  std::string Folder;  // "PICT", or the folder of the output file
  std::string Prefix;  // what precedes a name as the user sees it: "PICT/", the output's folder
  std::string Tga, Dat, Png;
  // The names of a picture's number that the rendering does not write: what stands there is
  // an earlier rendering's of that number, and goes as the new files come.
  std::vector<std::string> Others;

  std::string Shown(const std::string& name) const { return Prefix + name; }
  std::string Picture() const { return Shown(Tga.empty() ? Png : Tga); }
  // The files as the user sees them: the picture, its report, then a PNG copy.
  std::vector<std::string> Files() const {
    std::vector<std::string> files{Picture(), Shown(Dat)};
    if (!Tga.empty() && !Png.empty()) files.push_back(Shown(Png));
    return files;
  }
  // Every name that the rendering replaces or takes away.
  std::vector<const std::string*> All() const {
    std::vector<const std::string*> all;
    for (const std::string* name : {&Tga, &Dat, &Png})
      if (!name->empty()) all.push_back(name);
    for (const std::string& name : Others) all.push_back(&name);
    return all;
  }
};

// "PICT/pictNNNN.tga" and ".dat", with ".png" for a PNG copy.
Names Numbered(int16_t n, bool png) {
  char base[9];
  snprintf(base, sizeof base, "pict%.4u", unsigned(n));
  const std::string b = base;
  Names names{PictureFolder,
              std::string(PictureFolder) + "/",
              b + ".tga",
              b + ".dat",
              png ? b + ".png" : "",
              {}};
  if (!png) names.Others.push_back(b + ".png");
  return names;
}

bool EndsWith(const std::string& s, const char* tail) {
  const size_t n = strlen(tail);
  return s.size() >= n && strcasecmp(s.c_str() + s.size() - n, tail) == 0;
}

// The output file as given, .tga or .png, with its report beside it as .dat, and for a
// Targa file with a PNG copy the copy as .png.
Names Single(const std::string& output, bool png) {
  const size_t slash = output.rfind('/');
  Names n;
  n.Folder = slash == std::string::npos ? "." : slash == 0 ? "/" : output.substr(0, slash);
  n.Prefix = slash == std::string::npos ? "" : output.substr(0, slash + 1);
  const std::string name = output.substr(slash + 1), stem = name.substr(0, name.size() - 4);
  if (EndsWith(name, ".png")) {
    n.Png = name;
  } else {
    n.Tga = name;
    if (png) n.Png = stem + ".png";
  }
  n.Dat = stem + ".dat";
  return n;
}

constexpr const char* FolderGone = "the folder was removed or renamed meanwhile";

// The picture goes to its file row by row while the frame loop runs, from the thread that
// sends the rows out: in pieces this large it takes a few calls, not one for every 4 KB.
constexpr std::size_t PictureWrites = std::size_t(256) << 10;

// The files of one rendering while it runs: temporary files in their folder, put in place
// together under their names when the rendering is over. Numbered files take their number
// from the counter at that moment, under the folder's lock: other renderings may share the
// folder.
class RenderingFiles {
public:
  // For the numbered files in PICT, made when it is missing, when `output` is empty; else
  // for the one output file. `PictN` becomes the number the counter holds now.
  RenderingFiles(const std::string& output, bool png, int16_t& PictN)
      : Numbered_(output.empty()),
        Png(png),
        Names_(Numbered_ ? Numbered(PictN, png) : Single(output, png)),
        Made(MadeFolder(Numbered_)),
        Dir(Names_.Folder) {
    if (Dir.Fd < 0)
      Fail(Names_.Picture(), strerror(Dir.Error == ENOENT && Made ? Made : Dir.Error));
    if (Numbered_) {
      Lock.emplace(Dir);
      PictN = TakeNumber(true);
      Lock.reset();
    } else {
      for (const std::string* name : Names_.All())
        if (IsTemporaryName(*name))
          Fail(Names_.Shown(*name), "a name of the program's temporary files");
      if (Dir.OfDevices()) Fail(Names_.Picture(), "a folder of devices");
    }
    CheckNames();
    Picture.emplace(Dir);
    Picture->WriteInPiecesOf(PictureWrites);
    Report.emplace(Dir);
    if (!Names_.Png.empty()) PngFile.emplace(Dir);
    if (!Picture->F) Fail(Names_.Picture(), strerror(Picture->Error));
    if (PngFile && !PngFile->F) Fail(Names_.Shown(Names_.Png), strerror(PngFile->Error));
  }

  FILE* PictureFile() const { return Picture->F; }
  FILE* ReportFile() {
    if (!Report->F) Fail(Names_.Shown(Names_.Dat), strerror(Report->Error));
    return Report->F;
  }

  // Puts the files in place, with the PNG copy made by `pngCopy` where one is asked for. A
  // numbered rendering takes the counter's number into `PictN` and `Rendered`, and advances
  // the counter when it is complete.
  void Finish(bool complete, bool (*pngCopy)(FILE*, FILE*), int16_t& PictN, int16_t& Rendered) {
    // Everything is written and on its way to the disk before the first file is synced, and
    // on the disk before the folder is locked: the syncs wait for the disk about once together.
    if (const char* why = Picture->Write()) Fail(Names_.Picture(), why);
    if (PngFile) {
      errno = 0;
      if (!pngCopy(Picture->F, PngFile->F))
        Fail(Names_.Shown(Names_.Png), strerror(errno ? errno : EIO));
      if (const char* why = PngFile->Write()) Fail(Names_.Shown(Names_.Png), why);
    }
    if (Names_.Tga.empty()) Picture->Discard();
    if (const char* why = Report->Write()) Fail(Names_.Shown(Names_.Dat), why);
    // The counter after the number this rendering was given at its start, which it keeps
    // unless another rendering has taken that number meanwhile.
    const int16_t given = PictN;
    if (Numbered_ && complete) WriteCounter(NextPictureNumber(given));
    if (!Names_.Tga.empty()) Sync(*Picture, Names_.Picture());
    if (PngFile) Sync(*PngFile, Names_.Shown(Names_.Png));
    Sync(*Report, Names_.Shown(Names_.Dat));
    if (Counter) Sync(*Counter, CounterFile);

    Lock.emplace(Dir);
    if (Numbered_) PictN = TakeNumber(false);
    if (Counter && PictN != given) {
      WriteCounter(NextPictureNumber(PictN));
      Sync(*Counter, CounterFile);
    }
    Dir.RemoveLeftovers(*Lock);
    CheckNames();
    if (!Dir.StillThere()) Fail(Names_.Picture(), FolderGone);
    std::vector<Placement> set;
    if (!Names_.Tga.empty()) set.push_back({&*Picture, Names_.Tga});
    set.push_back({&*Report, Names_.Dat});
    if (PngFile) set.push_back({&*PngFile, Names_.Png});
    for (const std::string& other : Names_.Others) set.push_back({nullptr, other});
    if (Counter) set.push_back({&*Counter, CounterName});
    size_t failed;
    if (const char* why = PutInPlace(Dir, *Lock, set, failed))
      Fail(failed < set.size() ? Names_.Shown(set[failed].Name) : Names_.Picture(), why);
    Lock.reset();
    if (!Numbered_) return;
    Rendered = PictN;
    if (complete) PictN = NextPictureNumber(PictN);
  }

private:
  // Error 18 for `name` with the reason `why`, leaving no temporary file behind and the
  // folder to the other renderings.
  [[noreturn]] void Fail(const std::string& name, const char* why) {
    for (std::optional<WholeFile>* f : {&Picture, &Report, &PngFile, &Counter})
      if (*f) (*f)->Discard();
    Lock.reset();
    FileError(errCannotCreate, name.c_str(), why);
  }

  // A new counter file holding n, written but not yet synced. A folder that has gone
  // meanwhile takes the file with it: that is said of the picture, as under the lock.
  void WriteCounter(int16_t n) {
    Counter.emplace(Dir);
    if (const char* why = WritePictureCounter(*Counter, n)) {
      if (!Dir.StillThere()) Fail(Names_.Picture(), FolderGone);
      Fail(CounterFile, why);
    }
  }

  void Sync(WholeFile& file, const std::string& name) {
    if (const char* why = file.Sync()) Fail(name, why);
  }

  // The number of the picture, from the counter, under the folder's lock.
  int16_t TakeNumber(bool tell) {
    const char* refused = nullptr;
    const int16_t n = TakePictureNumber(Dir, tell, refused);
    if (n < 0) Fail(CounterFile, refused);
    Names_ = Numbered(n, Png);
    return n;
  }

  // Every name that the rendering replaces must be one that it may replace.
  void CheckNames() {
    for (const std::string* name : Names_.All())
      if (const char* why = Dir.NotReplaceable(*name)) Fail(Names_.Shown(*name), why);
  }

  // PICT made when it is missing, for numbered files: why it could not be, an errno value,
  // else 0.
  static int MadeFolder(bool numbered) {
    return numbered && mkdir(PictureFolder, 0777) != 0 && errno != EEXIST ? errno : 0;
  }

  bool Numbered_, Png;
  Names Names_;
  int Made;
  Folder Dir;
  std::optional<FolderLock> Lock;
  std::optional<WholeFile> Picture, Report, PngFile, Counter;
};

}  // namespace

void Application::Show(Scene& S) {
  if (!S.Lights || !S.Objects) return;

  RenderingFiles files(Output, PngCopy != nullptr, PictN);
  // The picture's rectangle on the screen, centred at column 300 and row 240; Scale times
  // as large, it reaches beyond the screen, which shows its middle.
  const int halfWidth = 100 * Scale, halfHeight = 240 * Scale;
  Targa TGA(files.PictureFile(), 2 * halfWidth, 2 * halfHeight, "ZUV");
  VESA V;
  const int mode = getgraphmode();
  V.SetMode(VESAMode);

  FILE* F = files.ReportFile();
  fprintf(F, "Параметры стекла\n");
  ReportMedium(F, m_Glass, Surf_Glass, Color_Glass);
  fprintf(F, "\nПараметры жидкости\n");
  ReportMedium(F, m_Water, Surf_Water, Color_Water);
  fprintf(F, "\nКамера\n");
  fprintf(F, "  Alfa = %g\n", Alfa * 180 / M_PI);
  fprintf(F, "\nИсточник света\n");
  fprintf(F, "  X = %g\n", L.C.X);
  fprintf(F, "  Y = %g\n", L.C.Y);
  fprintf(F, "  Z = %g\n", L.C.Z);
  fprintf(F, "  I = %g\n", L.I.R);

  // The same view at Scale times the resolution: the rays lie Scale times as close.
  const Camera camera = S.Cam;
  S.Cam.I = camera.I / Scale;
  S.Cam.J = camera.J / Scale;
  double Time = ClockSeconds();
  VesaScreen screen(V);
  TargaPicture picture(TGA);
  ConsoleKeys keys;
  // The rows traced ahead take at most half of the memory left, so that the threads' own
  // blocks find room beside them.
  const FrameOutput out{&screen, &picture, &keys, coreleft() / 2};
  Workers alone(1);
  signed char fComplete;
  {
    // The blocks made before the frame loop are set aside during it: the heap checks after
    // every push and pop need not walk them, and the frame loop checks them after every row.
    SetAsideHeap aside;
    fComplete = S.Show(300 - halfWidth, 240 - halfHeight, 300 + halfWidth, 240 + halfHeight, out,
                       Pool ? *Pool : alone);
  }
  Time = ClockSeconds() - Time;
  S.Cam = camera;

  fprintf(F, "\nВремя синтеза = %g секунд\n", Time);
  files.Finish(fComplete, PngCopy, PictN, Rendered);

  if (fComplete) {
    sound(800);
    delay(100);
    nosound();
  }
  // The key that broke the rendering off, or the one the user presses to go back; an
  // extended key is read whole. A machine from which no key can come does not wait.
  if (KeyCanCome() && getch() == 0) getch();
  setgraphmode(mode);
}

std::vector<std::string> RenderedFiles(const Application& A) {
  const bool png = A.PngCopy != nullptr;
  return (A.Output.empty() ? Numbered(A.Rendered, png) : Single(A.Output, png)).Files();
}
