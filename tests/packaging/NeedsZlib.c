/* A library that names libz.so.1: the checker must refuse it. */
#include <zlib.h>

const char* brumoFixtureZlibVersion (void) { return zlibVersion(); }
