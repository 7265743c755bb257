// Windows's clock as the plug-in would meet it there, where Wine's cannot
// show it: a timed wait ends only at a clock tick (every 15.625 ms unless the
// process asks for a finer one with timeBeginPeriod), and the tick counts
// move in whole ticks. Wine wakes a wait to the millisecond.
#pragma once

#include <windows.h>

#include <string>

// Redirects the module's imports of the wait, sleep and time functions to the
// tick clock; the names it imports, joined by commas, "" when none. With
// earlyWaits a timed wait ends on the last tick at or before its deadline
// (never before the first tick after the call), as Windows may end one up to
// a tick early; without, on the first tick at or after it.
std::string InstallWindowsClock(HMODULE plugin, bool earlyWaits);
