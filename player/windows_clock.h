// Windows's clock as the plug-in would meet it there, where Wine's cannot
// show it: a timed wait ends only at a clock tick (every 15.625 ms unless the
// process asks for a finer one with timeBeginPeriod), and the tick counts
// move in whole ticks. Wine wakes a wait to the millisecond.
#pragma once

#include <windows.h>

#include <string>

// Redirects the module's imports of the wait, sleep and time functions to the
// tick clock; the names it imports, joined by commas, "" when none.
std::string InstallWindowsClock(HMODULE plugin);
