// The rendering run: the numbered picture, its report, the mode switch and the counter.
#include <strings.h>
#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include "app/application.h"
#include "app/counter.h"
#include "objects/property.h"
#include "output/targa.h"
#include "output/wholefile.h"
#include "output/vesa.h"
#include "platform/clock.h"
#include "platform/error.h"
#include "platform/graphics.h"
#include "platform/keyboard.h"
#include "platform/sound.h"
#include "trace/scene.h"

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

  std::string Shown(const std::string& name) const { return Prefix + name; }
  std::string Picture() const { return Shown(Tga.empty() ? Png : Tga); }
};

// "PICT/pictNNNN.tga" and ".dat", with ".png" for a PNG copy.
Names Numbered(int16_t n, bool png) {
  char base[9];
  snprintf(base, sizeof base, "pict%.4u", unsigned(n));
  const std::string b = base;
  return {PictureFolder, std::string(PictureFolder) + "/", b + ".tga", b + ".dat", png ? b + ".png" : ""};
}

bool EndsWith(const std::string& s, const char* tail) {
  const size_t n = strlen(tail);
  return s.size() >= n && strcasecmp(s.c_str() + s.size() - n, tail) == 0;
}

// The output file as given, .tga or .png, with its report beside it as .dat.
Names Single(const std::string& output) {
  const size_t slash = output.rfind('/');
  Names n;
  n.Folder = slash == std::string::npos ? "." : slash == 0 ? "/" : output.substr(0, slash);
  n.Prefix = slash == std::string::npos ? "" : output.substr(0, slash + 1);
  const std::string name = output.substr(slash + 1);
  (EndsWith(name, ".png") ? n.Png : n.Tga) = name;
  n.Dat = name.substr(0, name.size() - 4) + ".dat";
  return n;
}

// Error 18 for the first of the names that may not be replaced.
void CheckReplaceable(const Folder& folder, const Names& n) {
  for (const std::string* name : {&n.Tga, &n.Dat, &n.Png})
    if (!name->empty() && !folder.Replaceable(*name)) error(errCannotCreate, n.Shown(*name).c_str());
}

}  // namespace

void Application::Show(Scene& S) {
  if (!S.Lights || !S.Objects) return;

  // The files go to PICT, which is made when it is missing, or to the folder of the one
  // output file. Their numbers are taken anew at each rendering: other renderings may share
  // the folder.
  const bool numbered = Output.empty();
  Names names = numbered ? Numbered(PictN, PngCopy) : Single(Output);
  if (numbered) mkdir(PictureFolder, 0777);
  Folder folder(names.Folder);
  if (folder.Fd < 0) error(errCannotCreate, names.Picture().c_str());
  if (numbered) {
    CounterLock lock(folder);
    PictN = TakePictureNumber(folder, true);
    names = Numbered(PictN, PngCopy);
    folder.RemoveLeftovers();
  }
  CheckReplaceable(folder, names);

  // Each file is written to a temporary one and put in place when the rendering is over.
  WholeFile picture(folder), report(folder);
  std::optional<WholeFile> png;
  if (!names.Png.empty()) png.emplace(folder);
  // Ends the run with error 18 for `name`, leaving no temporary file behind.
  auto fail = [&](const std::string& name) {
    picture.Discard();
    report.Discard();
    if (png) png->Discard();
    error(errCannotCreate, name.c_str());
  };
  if (!picture.F || (png && !png->F)) fail(names.Picture());

  Targa TGA(picture.F, 200, 480, "ZUV");
  VESA V;
  const int mode = getgraphmode();
  V.SetMode(VESAMode);

  FILE* F = report.F;
  if (!F) fail(names.Shown(names.Dat));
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

  double Time = ClockSeconds();
  const signed char fComplete = S.Show(200, 0, 400, 480, &V, &TGA);
  Time = ClockSeconds() - Time;

  fprintf(F, "\nВремя синтеза = %g секунд\n", Time);

  {
    // The number is the counter's at this moment; it and the files change together.
    std::optional<CounterLock> lock;
    if (numbered) {
      lock.emplace(folder);
      PictN = TakePictureNumber(folder, false);
      names = Numbered(PictN, PngCopy);
      CheckReplaceable(folder, names);
    }
    // A folder removed or renamed meanwhile would hold the files under other names.
    if (!folder.StillThere()) fail(names.Picture());
    if (png && !(fflush(picture.F) == 0 && PngCopy(picture.F, png->F))) fail(names.Shown(names.Png));
    if (names.Tga.empty())
      picture.Discard();
    else if (!picture.Commit(names.Tga))
      fail(names.Shown(names.Tga));
    if (!report.Commit(names.Dat)) fail(names.Shown(names.Dat));
    if (png && !png->Commit(names.Png)) fail(names.Shown(names.Png));
    if (numbered) Rendered = PictN;
    if (fComplete && numbered) {
      const int16_t next = NextPictureNumber(PictN);
      if (!WritePictureCounter(folder, next)) error(errCannotCreate, CounterFile);
      PictN = next;
    }
  }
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
