#include "tracking/fade_clock.h"

// Above this a remainder times 1000 no longer fits in 64 bits.
static const uint64_t kExactFrequency = UINT64_MAX / 1000;

uint64_t CounterMilliseconds(uint64_t ticks, int64_t frequency) {
    if (frequency <= 0) {
        return 0;
    }
    uint64_t perSecond = (uint64_t)frequency;
    const uint64_t seconds = ticks / perSecond;
    uint64_t rest = ticks % perSecond;
    // ticks * 1000 overflows after 35 days at 3 GHz; the seconds and the
    // remainder apart do not.
    while (perSecond > kExactFrequency) {
        perSecond >>= 1;
        rest >>= 1;
    }
    return seconds * 1000 + rest * 1000 / perSecond;
}

// Windows ends a timed wait only at its next clock tick (15.625 ms by
// default), so a step of a short fade often comes later than its own pause:
// up to this much lateness is made up by the steps after it. More is a
// counter that jumped ahead or a worker held up, and the count goes on from
// where it stands.
static const uint64_t kMadeUpMs = 50;

static uint64_t Elapsed(const FadePace& pace, int64_t counter) {
    return CounterMilliseconds((uint64_t)(counter - pace.start), pace.frequency);
}

void StartFadePace(FadePace* pace, int64_t counter, int64_t frequency) {
    pace->frequency = frequency;
    pace->start = counter;
    pace->last = counter;
    pace->due = 0;
}

void CountFadeStep(FadePace* pace, uint32_t pause) {
    pace->due += pause;
}

uint32_t FadeWait(FadePace* pace, int64_t counter, uint32_t pause) {
    if (pace->frequency <= 0) {
        return 0;
    }
    if (counter < pace->last) {
        const uint64_t reached = Elapsed(*pace, pace->last);
        pace->due = pace->due > reached ? pace->due - reached : 0;
        pace->start = counter;
    }
    pace->last = counter;
    const uint64_t now = Elapsed(*pace, counter);
    if (now >= pace->due) {
        const uint64_t madeUp = pause > kMadeUpMs ? pause : kMadeUpMs;
        if (now - pace->due > madeUp) {
            pace->due = now - madeUp;
        }
        return 0;
    }
    const uint64_t left = pace->due - now;
    return left < pause ? (uint32_t)left : pause;
}
