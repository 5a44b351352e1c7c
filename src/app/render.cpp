// The rendering run: the numbered picture, its report, the mode switch and the counter.
#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <cstring>

#include "app/application.h"
#include "app/counter.h"
#include "objects/property.h"
#include "output/targa.h"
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

// Whether everything written to F has reached its file, and the file is still in its
// folder: a full disk or a folder removed meanwhile leave a picture that is not whole.
bool Written(FILE* F) {
  struct stat st;
  return fflush(F) == 0 && !ferror(F) && fstat(fileno(F), &st) == 0 && st.st_nlink > 0;
}

}  // namespace

void Application::Show(Scene& S) {
  if (!S.Lights || !S.Objects) return;

  // "PICT/pictNNNN.tga"; the counter is kept in 0 to 9999, so four digits always fit.
  char FN[18] = "PICT/pict0000.tga";
  snprintf(FN + 9, sizeof FN - 9, "%.4u", unsigned(PictN));
  FN[13] = '.';
  char TgaName[18];
  memcpy(TgaName, FN, sizeof FN);

  // Creates the folder when the picture cannot be created without it.
  if (FILE* probe = fopen(FN, "wb"))
    fclose(probe);
  else
    mkdir("PICT", 0777);

  // The picture's rectangle on the screen, centred at column 300 and row 240; Scale times
  // as large, it reaches beyond the screen, which shows its middle.
  const int halfWidth = 100 * Scale, halfHeight = 240 * Scale;
  Targa TGA(FN, 2 * halfWidth, 2 * halfHeight, "ZUV");
  VESA V;
  const int mode = getgraphmode();
  V.SetMode(VESAMode);

  memcpy(FN + 14, "dat", 3);
  FILE* F = fopen(FN, "w");
  if (!F) error(18, FN);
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
  const signed char fComplete = S.Show(300 - halfWidth, 240 - halfHeight, 300 + halfWidth,
                                       240 + halfHeight, &V, &TGA);
  Time = ClockSeconds() - Time;
  S.Cam = camera;

  fprintf(F, "\nВремя синтеза = %g секунд\n", Time);
  // A picture or report that did not reach the disk whole is not finished.
  if (!Written(TGA.F)) error(18, TgaName);
  const bool reportWritten = Written(F);
  if (fclose(F) != 0 || !reportWritten) error(18, FN);

  if (fComplete) {
    const int16_t next = PictN == 9999 ? 0 : PictN + 1;
    if (!WritePictureCounter(next)) error(18, CounterFile);
    PictN = next;
    sound(800);
    delay(100);
    nosound();
  }

  // The key that broke the rendering off, or the one the user presses to go back; an
  // extended key is read whole. A machine from which no key can come does not wait.
  if (KeyCanCome() && getch() == 0) getch();
  setgraphmode(mode);
}
