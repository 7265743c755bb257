// A performance counter of the script's choosing for the plug-in, where
// Wine's runs at 10 MHz from the machine's start: one at a processor's clock
// after weeks of uptime, and one that steps back or forward as a counter read
// on another core of such a machine may.
#pragma once

#include <windows.h>

#include <vector>

struct CounterStep {
    unsigned at;      // ms after init returned
    long long offset; // ms the counter reads further from then on (negative: back)
};

// Redirects the module's imports of QueryPerformanceCounter and
// QueryPerformanceFrequency, and logs its timed waits (WaitForSingleObject
// with a timeout other than 0 and INFINITE) from threads other than host.
// False when it imports neither of the counter's functions.
bool InstallSimulatedCounter(HMODULE plugin, long long frequency, long long start,
                             const std::vector<CounterStep>& steps, DWORD host);
