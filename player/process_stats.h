// Benchmark figures: what the plug-in costs the process beyond the player.
#pragma once

#include <set>

// Logs "stats-thread tid=N cpu-us=U" for each thread not in playerThreads and
// one "stats threads=N cpu-us=U handles=H private=P" line.
void LogProcessStats(const std::set<unsigned long>& playerThreads);
// The ids of the process's threads now.
std::set<unsigned long> ProcessThreads();
