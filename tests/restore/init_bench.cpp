// init_bench [RUNS]: how long init takes with a playlist of 20,000 entries,
// by the player's clock around its call: a section without a file (as older
// versions wrote it), the song in its remembered place (one file asked for),
// and the song moved from entry 2 to the end (every entry's file asked for
// once). The player answers the file queries without logging them ("quiet
// U214"), so the figures are the plug-in's and the player's answers, not the
// log's writes; one more row logs them as the tests do.
#include <windows.h>
#include <stdio.h>
#include <stdlib.h>

#include <algorithm>
#include <string>
#include <vector>

#include "harness/player_run.h"
#include "harness/run_reading.h"

namespace {

const int kEntries = 20000;

std::string FileOf(int song) {
    return "D:\\\\Music\\\\Song " + std::to_string(song) + ".mp3";
}

struct InitRun {
    const char* name;
    bool withFile; // the section holds "Last File"
    bool moved;    // the song stands at the end
    bool quiet;    // the file queries go unlogged
};

PlayerSetup InitSetup(const InitRun& bench, int round) {
    IniKeys keys = Changed(DefaultKeys(), {{"FadeIn", "0"},
                                           {"Winamp Status", "1"},
                                           {"Playlist Position", "2"},
                                           {"Seek of File", "30000"},
                                           {"Last Song Name", "3. Song 2"},
                                           {"Last File", "D:\\Music\\Song 2.mp3"}});
    if (!bench.withFile) {
        keys.pop_back();
    }
    PlayerSetup setup;
    setup.name = std::string("bench-init-") + bench.name + "-" + std::to_string(round);
    setup.ini = VorlapIni(keys);
    for (int i = 0; i < kEntries; ++i) {
        setup.script.push_back("entry Song " + std::to_string(i));
        setup.script.push_back("file " + std::to_string(i) + " " + FileOf(i));
    }
    if (bench.moved) {
        setup.script.push_back("move 2 " + std::to_string(kEntries - 1));
    }
    if (bench.quiet) {
        setup.script.push_back("quiet U214");
    }
    setup.script.insert(setup.script.end(), {"current 0", "state 0", "quit 300"});
    return setup;
}

} // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? atoi(argv[1]) : 5;
    const InitRun benches[] = {
        {"older-section", false, false, true},
        {"in-place", true, false, true},
        {"moved-to-end", true, true, true},
        {"moved-to-end-logged", true, true, false},
    };
    printf("Init with %d playlist entries, %d runs each, one after another...\n\n", kEntries,
           rounds);
    printf("| Start | File queries | Init, fastest | Median | Slowest |\n|---|---|---|---|---|\n");
    for (const InitRun& bench : benches) {
        std::vector<long> times;
        long queries = -1;
        for (int round = 0; round < rounds; ++round) {
            const PlayerRun run = RunPlayer(InitSetup(bench, round));
            const PlayerEvent* init = run.First("init-return");
            const PlayerEvent* playback = run.First("playback");
            const long expected = bench.moved ? kEntries - 1 : 2;
            if (run.exitCode != 0 || init == nullptr || playback == nullptr ||
                playback->Number("current") != expected) {
                fprintf(stderr, "%s: expected the player on entry %ld after init\n%s", bench.name,
                        expected, run.LogText().substr(0, 4000).c_str());
                return 1;
            }
            times.push_back(init->Number("us"));
            queries = 0;
            for (const HostMessage& m : run.messages) {
                queries += m.fromHostThread && m.lParam == 214 ? 1 : 0;
            }
            for (const PlayerEvent& quiet : run.All("quiet")) {
                queries += quiet.Field("call") == "U214" ? quiet.Number("count") : 0;
            }
        }
        std::sort(times.begin(), times.end());
        printf("| %s | %ld | %.1f ms | %.1f ms | %.1f ms |\n", bench.name, queries,
               times.front() / 1000.0, times[times.size() / 2] / 1000.0, times.back() / 1000.0);
        fflush(stdout);
    }
    return 0;
}
