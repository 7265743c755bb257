// The fade's clock as a function of counter readings: milliseconds from any
// counter value on the counters machines have (the ACPI timer, the 10 MHz
// counter of recent Windows, a processor's clock), and the wait before each
// step when the counter is steady, when a wait ends early, and when a
// reading from another core stands behind or ahead of the last one.
#include "tracking/fade_clock.h"

#include <gtest/gtest.h>

#include <stdint.h>

#include <string>
#include <vector>

namespace {

const int64_t kFrequencies[] = {3579545, 10000000, 2400000000LL, 3500000000LL};

TEST(FadeClock, MillisecondsHoldForEveryCounterValue) {
    const struct {
        int64_t frequency;
        uint64_t ticks;
        uint64_t ms;
    } cases[] = {
        {3579545, 9223372036854775807ULL, 2576688388288113ULL},
        {3579545, 9223372036854776ULL, 2576688388288ULL},
        {3579545, 12370909309772ULL, 3456000499ULL},
        {3579545, 3579544ULL, 999ULL},
        {10000000, 9223372036854775807ULL, 922337203685477ULL},
        {10000000, 9223372036854776ULL, 922337203685ULL},
        {10000000, 34560005000000ULL, 3456000500ULL},
        {10000000, 9999999ULL, 999ULL},
        // Where counts times 1000 first overflow, and 40 days up at 2.4 GHz.
        {2400000000, 9223372036854775807ULL, 3843071682022ULL},
        {2400000000, 9223372036854776ULL, 3843071682ULL},
        {2400000000, 8294401200000000ULL, 3456000500ULL},
        {2400000000, 2399999999ULL, 999ULL},
        {3500000000, 9223372036854775807ULL, 2635249153387ULL},
        {3500000000, 9223372036854776ULL, 2635249153ULL},
        {3500000000, 12096001750000000ULL, 3456000500ULL},
        {3500000000, 3499999999ULL, 999ULL},
        {3500000000, 0, 0},
        // No counter runs this fast; the figure still comes out right.
        {INT64_MAX, 9223372036854775807ULL, 1000},
        {INT64_MAX, 4611686018427387903ULL, 499},
        {0, 1000, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CounterMilliseconds(c.ticks, c.frequency), c.ms)
            << "expected " << c.ms << " ms for " << c.ticks << " counts at " << c.frequency
            << " per second";
    }
}

// A reading at ms from the count's start (negative: before it), then the
// wait FadeWait gives; or a step (kStep), which moves the next moment on by
// ms when given, else by the pause.
const int kStep = -1;
struct Reading {
    int64_t ms;
    int wait; // kStep: count a step instead of reading
};

struct PaceCase {
    std::string name;
    uint32_t pause;
    std::vector<Reading> readings;
};

// The first count at or after ms: the reading whose whole milliseconds are ms.
int64_t CountsAt(int64_t ms, int64_t frequency) {
    const int64_t seconds = ms / 1000;
    const int64_t rest = ms % 1000;
    const int64_t fraction = (rest * frequency + (rest >= 0 ? 999 : 0)) / 1000;
    return seconds * frequency + fraction;
}

TEST(FadeClock, EachWaitEndsAtTheStepsMomentWhateverTheCounterDoes) {
    const std::vector<PaceCase> cases = {
        {"steady", 20, {{0, 0}, {0, kStep}, {0, 20}, {20, 0}, {0, kStep}, {39, 1}, {40, 0}}},
        // Windows may end a timed wait a clock tick before its time.
        {"wait ended early", 20, {{0, kStep}, {4, 16}, {15, 5}, {19, 1}, {20, 0}}},
        // A reading 400 ms behind the last: the count goes on from that one,
        // so the step waits what was left of it, not 400 ms more. (Readings
        // the count then runs from fall on whole counts at 3.579545 MHz.)
        {"counter steps back",
         20,
         {{0, kStep},
          {0, 20},
          {-400, 20},
          {-390, 10},
          {-380, 0},
          {0, kStep},
          {-375, 15},
          {-360, 0}}},
        // 1.5 s ahead: the steps of the last 50 ms (the lateness Windows's
        // clock ticks give a short fade's steps) come at once, then the
        // steps go on a pause apart instead of running the ramp's rest.
        {"counter steps forward",
         20,
         {{0, kStep},
          {1520, 0},
          {0, kStep},
          {1520, 0},
          {0, kStep},
          {1520, 0},
          {0, kStep},
          {1520, 10},
          {1530, 0}}},
        // Late by two clock ticks at a 10 ms step: made up, not counted
        // afresh, so a short fade keeps its length on Windows.
        {"late by two ticks at a short step",
         10,
         {{0, kStep}, {31, 0}, {0, kStep}, {31, 0}, {0, kStep}, {31, 0}, {0, kStep}, {31, 9}}},
        // A step due within one step's time gets there at once.
        {"late by less than a step",
         20,
         {{0, kStep}, {35, 0}, {0, kStep}, {35, 5}, {40, 0}, {0, kStep}, {40, 20}}},
        // A fade time made shorter with the arrows during a wait: no wait is
        // longer than the new step, and the clock is read again after it.
        {"fade time made shorter", 10, {{0, 0}, {200, kStep}, {0, 10}, {10, 10}, {200, 0}}},
        {"fade time 0", 0, {{0, 0}, {0, kStep}, {0, 0}, {-5, 0}, {0, kStep}, {500, 0}}},
    };
    for (const int64_t frequency : kFrequencies) {
        // 10 s after the counter's start, and 10 s before it wraps.
        for (const int64_t origin : {10 * frequency, INT64_MAX - 10 * frequency}) {
            for (const PaceCase& c : cases) {
                FadePace pace;
                StartFadePace(&pace, origin, frequency);
                for (size_t i = 0; i < c.readings.size(); ++i) {
                    const Reading& r = c.readings[i];
                    if (r.wait == kStep) {
                        CountFadeStep(&pace, r.ms > 0 ? (uint32_t)r.ms : c.pause);
                        continue;
                    }
                    const uint32_t wait =
                        FadeWait(&pace, origin + CountsAt(r.ms, frequency), c.pause);
                    EXPECT_EQ(wait, (uint32_t)r.wait)
                        << c.name << ", reading " << i << " at " << r.ms << " ms, " << frequency
                        << " per second from " << origin << ": expected a wait of " << r.wait
                        << " ms, got " << wait;
                }
            }
        }
    }
}

TEST(FadeClock, WithoutACounterEveryStepIsDueAtOnce) {
    FadePace pace;
    StartFadePace(&pace, 0, 0);
    CountFadeStep(&pace, 20);
    EXPECT_EQ(FadeWait(&pace, 5, 20), 0u) << "expected no wait without a frequency";
}

} // namespace
