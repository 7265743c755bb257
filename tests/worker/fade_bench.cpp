// fade_bench [ROUNDS]: runs the shipped DLL's startup fade of 1, 2 and 5 s in
// the simulated player, under Windows's clock (the player's model: waits end
// at 15.625 ms ticks) and under Wine's, the six players side by side, ROUNDS
// times (3 unless told), and prints each fade's length from its first step
// to its last against its fade time.
#include <stdio.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "worker_checks.h"

// Measures how evenly and how long the fade runs, as two Markdown tables on stdout. The case list
// fixes the order for everything after it: setups, runs and the per-case extremes share its index.
// Each round builds fresh setups, runs them together, keeps the worker's volume changes and prints
// a row per case. The extremes gathered over the rounds feed the closing table, so a failed run,
// which ends the program at once, leaves that table out.
struct BenchCase {
    int fadeTime;
    bool windowsClock;
};

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? atoi(argv[1]) : 3;
    const std::vector<BenchCase> cases = {{1, true},  {2, true},  {5, true},
                                          {1, false}, {2, false}, {5, false}};
    printf("\nFade length, first to last step, %d rounds of six fades side by side\n\n", rounds);
    printf(
        "| Clock | Fade time | Round | First to last | Deviation | Gaps, shortest to longest |\n");
    printf("|---|---|---|---|---|---|\n");
    fflush(stdout);
    // Seeded the wrong way round, largest for the minimum and 0 for the maximum, so the first
    // round replaces both.
    std::vector<unsigned> shortestFade(cases.size(), ~0u), longestFade(cases.size(), 0);
    for (int round = 1; round <= rounds; ++round) {
        std::vector<PlayerSetup> setups;
        for (const BenchCase& c : cases) {
            setups.push_back(FadeSetup(std::string("fade-bench-") +
                                           (c.windowsClock ? "windows-" : "wine-") +
                                           std::to_string(c.fadeTime),
                                       c.fadeTime, c.windowsClock));
        }
        const std::vector<PlayerRun> runs = RunPlayers(setups, true);
        for (size_t i = 0; i < cases.size(); ++i) {
            const BenchCase& c = cases[i];
            std::vector<VolumeSet> steps;
            for (const VolumeSet& set : VolumeSets(runs[i])) {
                // The host's own volume change is init's silence, not a step; counted, it would
                // stretch the fade's length and its first gap.
                if (!set.fromHost) {
                    steps.push_back(set);
                }
            }
            // A full ramp is levels 0 to 100. Passing this check also guarantees that front(),
            // back() and the gaps below exist.
            if (runs[i].exitCode != 0 || steps.size() != 101) {
                fprintf(stderr, "the player run failed (exit %d, %zu steps)\n%s", runs[i].exitCode,
                        steps.size(), runs[i].LogText().c_str());
                return 1;
            }
            unsigned shortest = ~0u, longest = 0;
            for (size_t k = 1; k < steps.size(); ++k) {
                const unsigned gap = steps[k].time - steps[k - 1].time;
                shortest = gap < shortest ? gap : shortest;
                longest = gap > longest ? gap : longest;
            }
            const unsigned length = steps.back().time - steps.front().time;
            // One percent of the fade time is fadeTime * 10 ms: 2030 ms for a 2 s fade gives 30 /
            // 20 = +1.5 %. The double operand lets a short fade come out negative instead of
            // wrapping.
            const double deviation = (length - c.fadeTime * 1000.0) / (c.fadeTime * 10.0);
            shortestFade[i] = length < shortestFade[i] ? length : shortestFade[i];
            longestFade[i] = length > longestFade[i] ? length : longestFade[i];
            printf("| %s | %d s | %d | %u ms | %+.1f %% | %u to %u ms |\n",
                   c.windowsClock ? "Windows" : "Wine", c.fadeTime, round, length, deviation,
                   shortest, longest);
            // Shows each row as soon as it is ready, even when stdout is a pipe or file.
            fflush(stdout);
        }
    }
    printf("\n| Clock | Fade time | First to last, over the rounds | Deviation "
           "|\n|---|---|---|---|\n");
    for (size_t i = 0; i < cases.size(); ++i) {
        const double fadeMs = cases[i].fadeTime * 1000.0;
        printf("| %s | %d s | %u to %u ms | %+.1f to %+.1f %% |\n",
               cases[i].windowsClock ? "Windows" : "Wine", cases[i].fadeTime, shortestFade[i],
               longestFade[i], (shortestFade[i] - fadeMs) * 100 / fadeMs,
               (longestFade[i] - fadeMs) * 100 / fadeMs);
    }
    return 0;
}
