#pragma once
// Opening the files the desktop reads: only a regular file, and without waiting, so that a
// FIFO, a device or a folder in its place is refused at once.
#include <cstdio>

// The file opened for reading in binary mode; null when it cannot be opened or is no
// regular file.
FILE* OpenRegularFile(const char* path);
