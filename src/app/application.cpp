#include "app/application.h"

#include <cmath>

#include "app/counter.h"
#include "objects/property.h"

Application::Application() : PictN(ReadPictureCounter()), Alfa(atan2(1, 5)) {}

void Application::SetWaterColor(Color C) { Color_Water = C; }

void Application::SetGlassColor(Color C) { Color_Glass = C; }
