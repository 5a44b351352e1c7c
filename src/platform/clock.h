#pragma once
// The processor clock: a monotonic reading in seconds since the program started.
double ClockSeconds();
