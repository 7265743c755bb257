// The fade's pace on a performance counter: when each step is due, from
// counter readings alone, so it holds on any machine's counter.
#pragma once

#include <stdint.h>

// One fade's count of its steps' moments.
struct FadePace {
    int64_t frequency; // counts per second; 0 or less: no counter to pace by
    int64_t start;     // the reading the count runs from
    int64_t last;      // the latest reading
    uint64_t due;      // the next step's moment, in ms from start
};

// Whole milliseconds in ticks counts of a counter of that frequency, for any
// frequency and any count up to 2^63 - 1 (to within a millisecond above
// 1.8e16 counts per second, which no counter runs at).
uint64_t CounterMilliseconds(uint64_t ticks, int64_t frequency);

// Starts the count at this reading, with the next step due at once.
void StartFadePace(FadePace* pace, int64_t counter, int64_t frequency);
// The next step's moment comes pause ms after the one before it.
void CountFadeStep(FadePace* pace, uint32_t pause);
// How long to wait, at this reading, before the next step: 0 once it is due,
// never more than pause. A reading behind the one before (the counter read on
// another core) counts on from that one; a reading further past the moment
// than a step or a few of Windows's clock ticks, whichever is longer (a
// counter that jumped ahead, or a worker held up), lets only that much come
// at once, and the count goes on from there, so the ramp does not run its
// rest at once.
uint32_t FadeWait(FadePace* pace, int64_t counter, uint32_t pause);
