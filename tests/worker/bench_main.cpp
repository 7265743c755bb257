// worker_bench [SECONDS]: runs the shipped DLL in the simulated player for a
// minute (the worker's two-second pause is real time), in save-while-playing
// mode with the song name and the player playing (the costliest cycle: three
// queries, the title and the section written), paused and stopped, and in
// save-on-exit mode, beside a player without the plug-in, and prints the
// worker's CPU time, its writes of the shared plugin.ini (each one a rewrite
// of the file) and its saves of the point file per cycle, the players'
// handle counts and private memory at the start and the end, and the DLL's
// size. With gen_vorlap_before.dll beside it (scripts/bench builds an earlier
// version there) the playing run is made with that DLL too, side by side.
#include <windows.h>
#include <stdio.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "worker_checks.h"

struct Stats {
    bool found = false;
    unsigned long long workerUs = 0; // the thread the DLL created
    unsigned long long otherUs = 0;  // any other thread the plug-in brought
    long long handles = 0;
    long long privateBytes = 0;
};

// The worker, as "calls watch" logs the DLL's CreateThread; 0 without it.
static long WorkerThread(const PlayerRun& run) {
    const std::vector<long> created = CreatedThreads(run);
    return created.empty() ? 0 : created.front();
}

// The n-th "stats" line and the "stats-thread" lines logged just before it.
static Stats ReadStats(const PlayerRun& run, int n) {
    Stats stats;
    const long worker = WorkerThread(run);
    std::vector<const PlayerEvent*> threads;
    int seen = 0;
    for (const PlayerEvent& event : run.events) {
        if (event.event == "stats-thread") {
            threads.push_back(&event);
            continue;
        }
        if (event.event != "stats") {
            continue;
        }
        if (seen++ < n) {
            threads.clear();
            continue;
        }
        for (const PlayerEvent* thread : threads) {
            const unsigned long long us = strtoull(thread->Field("cpu-us").c_str(), nullptr, 10);
            (thread->Number("tid") == worker ? stats.workerUs : stats.otherUs) += us;
        }
        // Wine answers neither the handle count nor PrivateUsage; the player
        // then also counts them the long way.
        stats.handles = event.Number("handles");
        if (stats.handles == 0) {
            stats.handles = event.Number("handles-probed");
        }
        stats.privateBytes = strtoll(event.Field("private").c_str(), nullptr, 10);
        if (stats.privateBytes == 0) {
            stats.privateBytes = strtoll(event.Field("private-committed").c_str(), nullptr, 10);
        }
        stats.found = true;
        return stats;
    }
    return stats;
}

static long long FileSize(const std::string& path) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(WidePath(path).c_str(), GetFileExInfoStandard, &data)) {
        return -1;
    }
    return ((long long)data.nFileSizeHigh << 32) | data.nFileSizeLow;
}

struct BenchRun {
    const char* name;
    bool withPlugin;
    const char* mode;   // "Mode"
    const char* status; // "Winamp Status": the state the restore leaves the player in
    // Logs the DLL's threads and writes ("calls watch", "files watch"), which
    // tells the worker's thread apart; the watch holds a handle and a thread
    // of its own.
    bool watched;
    const char* dll;
};

static PlayerSetup BenchSetup(const BenchRun& bench, unsigned seconds) {
    const unsigned first = 1000; // after the first poll
    const unsigned last = first + seconds * 1000;
    PlayerSetup setup;
    setup.name = std::string("bench-") + bench.name;
    setup.ini = VorlapIni(RestoringKeys({{"Mode", bench.mode}, {"Winamp Status", bench.status}}));
    setup.script = ScenarioPlaylist();
    setup.dllFile = bench.dll;
    if (bench.watched) {
        setup.script.push_back("calls watch");
        setup.script.push_back("files watch");
    }
    if (!bench.withPlugin) {
        setup.script.push_back("noplugin");
    }
    setup.script.push_back("at " + std::to_string(first) + " stats");
    setup.script.push_back("at " + std::to_string(last) + " stats");
    setup.script.push_back("quit " + std::to_string(last + 500));
    setup.timeoutMs = last + 60000;
    return setup;
}

static std::string Kib(long long bytes) {
    char text[32];
    snprintf(text, sizeof(text), "%.1f KiB", bytes / 1024.0);
    return text;
}

struct Cycles {
    int count = 0;
    double seconds = 0;
    unsigned long long workerUs = 0;
    int writes = 0; // the worker's profile writes: rewrites of plugin.ini
    int saves = 0;  // the worker's point files put in place
};

// The polls between the two "stats" lines and the worker's CPU time over them.
static Cycles CountCycles(const PlayerRun& run) {
    Cycles cycles;
    const std::vector<PlayerEvent> stats = run.All("stats");
    const unsigned from = stats.front().time;
    const unsigned to = stats.back().time;
    for (const WorkerPoll& poll : WorkerPolls(run)) {
        if (poll.time > from && poll.time <= to) {
            ++cycles.count;
        }
    }
    const long worker = WorkerThread(run);
    for (const PlayerEvent& write : run.All("ini-write")) {
        if (write.time > from && write.time <= to && write.Number("caller") == worker) {
            ++cycles.writes;
        }
    }
    for (const PlayerEvent& call : run.All("file-call")) {
        if (call.time > from && call.time <= to && call.Field("thread") == "other" &&
            call.Field("name") == "MoveFileExA") {
            ++cycles.saves;
        }
    }
    cycles.seconds = (to - from) / 1000.0;
    cycles.workerUs = ReadStats(run, 1).workerUs - ReadStats(run, 0).workerUs;
    return cycles;
}

static bool Measured(const PlayerRun& run) {
    if (run.exitCode == 0 && run.All("stats").size() == 2) {
        return true;
    }
    fprintf(stderr, "the player run failed (exit %d)\n%s", run.exitCode, run.LogText().c_str());
    return false;
}

static void PrintCycles(const char* mode, const Cycles& cycles) {
    printf("Worker CPU per cycle, %s: %.3f ms (%.1f ms over %d cycles in %.1f s)\n", mode,
           cycles.count ? cycles.workerUs / 1000.0 / cycles.count : 0.0, cycles.workerUs / 1000.0,
           cycles.count, cycles.seconds);
    printf("Writes of plugin.ini (file rewrites) per cycle, %s: %.2f (%d over %d cycles)\n", mode,
           cycles.count ? (double)cycles.writes / cycles.count : 0.0, cycles.writes, cycles.count);
    printf("Point file saves per cycle, %s: %.2f (%d over %d cycles)\n", mode,
           cycles.count ? (double)cycles.saves / cycles.count : 0.0, cycles.saves, cycles.count);
}

int main(int argc, char** argv) {
    const unsigned seconds = argc > 1 ? (unsigned)atoi(argv[1]) : 62;
    // Restored playing (1), paused (3) or stopped (0). The handles and the
    // memory come from a run without the watch, beside one without the plug-in.
    const char* const dll = "gen_vorlap.dll";
    const char* const before = "gen_vorlap_before.dll";
    std::vector<BenchRun> benches = {
        {"while-playing", true, "0", "1", true, dll}, {"while-paused", true, "0", "3", true, dll},
        {"while-stopped", true, "0", "0", true, dll}, {"on-exit", true, "1", "1", true, dll},
        {"unwatched", true, "0", "1", false, dll},    {"baseline", false, "0", "1", false, dll},
    };
    const bool withBefore = FileSize(BinFolder() + "\\" + before) > 0;
    if (withBefore) {
        benches.push_back({"before-while-playing", true, "0", "1", true, before});
    }
    const size_t count = benches.size();
    printf("Running %u players for %u s: the plug-in while playing, paused and stopped, on exit, "
           "unwatched, and none...\n",
           (unsigned)count, seconds);
    fflush(stdout);
    std::vector<PlayerSetup> setups;
    for (const BenchRun& bench : benches) {
        setups.push_back(BenchSetup(bench, seconds));
    }
    const std::vector<PlayerRun> runs = RunPlayers(setups, true);
    for (const PlayerRun& run : runs) {
        if (!Measured(run)) {
            return 1;
        }
    }
    const PlayerRun& whilePlaying = runs[0];
    const PlayerRun& unwatched = runs[4];
    const PlayerRun& baseline = runs[5];

    const Stats workerStart = ReadStats(whilePlaying, 0);
    const Stats workerEnd = ReadStats(whilePlaying, 1);
    const Stats start = ReadStats(unwatched, 0);
    const Stats end = ReadStats(unwatched, 1);
    const Stats baseStart = ReadStats(baseline, 0);
    const Stats baseEnd = ReadStats(baseline, 1);
    printf("\n| Figure | Start | End |\n|---|---|---|\n");
    printf("| Worker CPU time, save-while-playing | %.1f ms | %.1f ms |\n",
           workerStart.workerUs / 1000.0, workerEnd.workerUs / 1000.0);
    printf("| Player handles, with the plug-in | %lld | %lld |\n", start.handles, end.handles);
    printf("| Player handles, without it | %lld | %lld |\n", baseStart.handles, baseEnd.handles);
    printf("| Player private memory, with the plug-in | %s | %s |\n",
           Kib(start.privateBytes).c_str(), Kib(end.privateBytes).c_str());
    printf("| Player private memory, without it | %s | %s |\n", Kib(baseStart.privateBytes).c_str(),
           Kib(baseEnd.privateBytes).c_str());
    printf("\n");
    PrintCycles("save-while-playing, playing", CountCycles(runs[0]));
    PrintCycles("save-while-playing, paused", CountCycles(runs[1]));
    PrintCycles("save-while-playing, stopped", CountCycles(runs[2]));
    PrintCycles("save-on-exit", CountCycles(runs[3]));
    if (withBefore) {
        PrintCycles("save-while-playing, playing, the earlier DLL beside it", CountCycles(runs[6]));
    }
    printf("Other threads started with the plug-in: %.1f ms CPU over the run\n",
           (workerEnd.otherUs - workerStart.otherUs) / 1000.0);
    printf("Handle growth: %+lld (without the plug-in %+lld)\n", end.handles - start.handles,
           baseEnd.handles - baseStart.handles);
    printf("Private memory growth: %+lld bytes (without the plug-in %+lld)\n",
           end.privateBytes - start.privateBytes, baseEnd.privateBytes - baseStart.privateBytes);
    printf("gen_vorlap.dll: %lld bytes\n", FileSize(BinFolder() + "\\gen_vorlap.dll"));
    return 0;
}
