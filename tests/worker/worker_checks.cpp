/*
 * Builds the scripted player runs for the worker tests and turns the finished run's log back into
 * values a test can check. The setup half puts together settings and script lines; the reading
 * half works on run.events, where an event's index serves as its place in time. WorkerPolls() is
 * the base of that half: the helpers for marks and for positions seen filter its list, and each
 * call parses the log afresh and may report test failures again. The fade helpers take the list
 * from VolumeSets() and judge its timing, returning an empty string when the steps pass.
 */
#include "worker_checks.h"

#include <gtest/gtest.h>

#include <stdint.h>
#include <stdlib.h>

// The number in the text counts from 1, while the position in StoredMark() counts from 0, so "2."
// here goes with position 1 there.
const char kStoredSong[] = "2. Beta - Two";

IniKeys RestoringKeys(const IniKeys& options) {
    return AcceptedMarkKeys(options);
}

std::vector<std::string> ScenarioPlaylist() {
    std::vector<std::string> lines = ThreeEntries();
    lines.push_back("volume " + std::to_string(kStartupVolume));
    return lines;
}

PlayerSetup WorkerSetup(const std::string& name, const IniKeys& options,
                        const std::vector<std::string>& lines) {
    PlayerSetup setup;
    setup.name = "worker-" + name;
    setup.ini = VorlapIni(RestoringKeys(options));
    setup.script = ScenarioPlaylist();
    // The scenario's own lines go last, so the playlist and the startup volume are already in the
    // script before them.
    setup.script.insert(setup.script.end(), lines.begin(), lines.end());
    return setup;
}

static bool IsWorkerQuery(const PlayerEvent& event) {
    return event.event == "msg" && event.Field("from") == "other";
}

std::vector<WorkerPoll> WorkerPolls(const PlayerRun& run) {
    // A poll with a position goes on to the entry's file (asked in ANSI only
    // when the wide question answers 0) and the index once more, to see that
    // the point and its file belong together.
    static const char* const kOrder[] = {"U125", "U105", "U104", "U214", "U211", "U125"};
    std::vector<WorkerPoll> polls;
    WorkerPoll poll{};
    int step = 0;
    for (size_t i = 0; i < run.events.size(); ++i) {
        const PlayerEvent& event = run.events[i];
        if (!IsWorkerQuery(event)) {
            continue;
        }
        const std::string call = event.Field("call");
        // kOrder works as a small state machine with step as its state. With a position of 5000
        // and a nonzero answer to U214, the steps run 0, 1, 2, 3, 5 and back to 0; an answer of 0
        // to U214 takes in step 4 as well.
        if (call != kOrder[step]) {
            ADD_FAILURE() << "worker message " << step << " of a poll: expected " << kOrder[step]
                          << ", got " << call << " at " << event.time << " ms";
            // The message that broke the order is dropped, not tried as the start of a poll, so
            // matching resumes with the next worker query.
            step = 0;
            continue;
        }
        const int answer = (int)event.Number("r");
        if (step == 0) {
            poll.index = answer;
        } else if (step == 1) {
            poll.position = answer;
        } else if (step == 2) {
            poll.state = answer;
            poll.time = event.time;
            poll.eventIndex = i;
            // Stored at the third answer, so a poll counts even when the log ends before its file
            // questions; one cut off earlier is left out.
            polls.push_back(poll);
        } else if ((step == 3 || step == 4) && event.Number("w") != poll.index) {
            ADD_FAILURE() << "expected the file of entry " << poll.index << ", got the one of "
                          << event.Number("w") << " at " << event.time << " ms";
        }
        // Without a position there is no file to ask for, and the next query must open a new poll.
        if (step == 2 && poll.position <= 0) {
            step = 0;
        } else if (step == 3 && answer != 0) {
            step = 5;
        } else {
            step = (step + 1) % 6;
        }
    }
    return polls;
}

std::vector<std::string> MessagesAfterQuit(const PlayerRun& run) {
    std::vector<std::string> late;
    for (size_t i = IndexOf(run, "quit-return"); i < run.events.size(); ++i) {
        if (IsWorkerQuery(run.events[i])) {
            // The same index is used for both lists, so run.log and run.events must stay in step.
            late.push_back(run.log[i]);
        }
    }
    return late;
}

std::string Describe(const Mark& mark) {
    return "status " + std::to_string(mark.status) + ", position " + std::to_string(mark.position) +
           ", seek " + std::to_string(mark.seek);
}

Mark StoredMark() {
    return Mark{1, 1, 5000};
}

Mark FileMark(const std::string& iniText) {
    // atoi gives 0 for text that doesn't begin with a number.
    return Mark{atoi(IniValue(iniText, "Winamp Status").c_str()),
                atoi(IniValue(iniText, "Playlist Position").c_str()),
                atoi(IniValue(iniText, "Seek of File").c_str())};
}

Mark MarkBefore(const PlayerRun& run, size_t eventIndex, const Mark& loaded) {
    Mark mark = loaded;
    for (const WorkerPoll& poll : WorkerPolls(run)) {
        // The comparison is strict, so a poll whose last answer sits at eventIndex itself is left
        // out. A poll without a position leaves the mark alone: after positions 5000 and then 0,
        // the mark still holds 5000.
        if (poll.eventIndex < eventIndex && poll.position > 0) {
            mark = Mark{poll.state, poll.index, poll.position};
        }
    }
    return mark;
}

std::vector<Mark> MarksQuitMayWrite(const PlayerRun& run, const Mark& loaded) {
    const size_t call = IndexOf(run, "quit-call");
    const size_t back = IndexOf(run, "quit-return");
    std::vector<Mark> marks = {MarkBefore(run, call, loaded)};
    // The last poll answered before the player destroyed its window may have
    // lost its title read to the destruction (a busy machine can delay that
    // read by any amount); the worker then drops it.
    const size_t destroyed = IndexOf(run, "window-destroyed");
    if (destroyed < call) {
        const WorkerPoll* last = nullptr;
        for (const WorkerPoll& poll : WorkerPolls(run)) {
            if (poll.eventIndex < destroyed) {
                last = &poll;
            }
        }
        if (last != nullptr) {
            marks.push_back(MarkBefore(run, last->eventIndex, loaded));
        }
    }
    for (const WorkerPoll& poll : WorkerPolls(run)) {
        if (poll.eventIndex > call && poll.eventIndex < back && poll.position > 0) {
            marks.push_back(Mark{poll.state, poll.index, poll.position});
        }
    }
    return marks;
}

long RampValue(int level) {
    // Multiplying before dividing keeps the fraction: level 50 gives 3276750 / 100 = 32767. The
    // largest product, 6553500 at level 100, fits in 32 bits.
    return (long)((uint32_t)level * (uint32_t)kStartupVolume / 100);
}

std::vector<VolumeSet> VolumeSets(const PlayerRun& run) {
    const PlayerEvent* window = run.First("window");
    const std::string hostThread = window ? window->Field("thread") : "";
    std::vector<VolumeSet> sets;
    for (size_t i = 0; i < run.events.size(); ++i) {
        const PlayerEvent& event = run.events[i];
        if (event.event == "mixer-call" && event.Field("name") == "mixerSetControlDetails") {
            sets.push_back(VolumeSet{event.time, i, event.Number("value"),
                                     event.Field("thread") == hostThread});
        }
    }
    return sets;
}

PlayerSetup FadeSetup(const std::string& name, int fadeTime, bool windowsClock) {
    PlayerSetup setup =
        WorkerSetup(name, {{"FadeIn", "1"}, {"Fade time", std::to_string(fadeTime)}},
                    {"mixer watch", "quit-on U104 1"});
    setup.script.push_back(windowsClock ? "clock windows" : "clock wine");
    return setup;
}

std::string EarlyStep(const std::vector<VolumeSet>& steps, unsigned pause, unsigned from) {
    for (size_t k = 0; k < steps.size(); ++k) {
        const unsigned due = from + (unsigned)k * pause;
        // The slack is added to the step's time, not taken from due, so the unsigned sum can't
        // wrap below 0. From 1000 with a pause of 20, step 3 is due at 1060: 1058 passes and 1057
        // is reported.
        if (steps[k].time + kTickSlackMs < due) {
            return "expected step " + std::to_string(k) + " no earlier than " +
                   std::to_string(due) + " ms (less " + std::to_string(kTickSlackMs) + "), got " +
                   std::to_string(steps[k].time);
        }
    }
    return "";
}

std::string LateFade(const std::vector<VolumeSet>& steps, unsigned pause, unsigned stepsCost) {
    if (steps.size() < 2) {
        return "";
    }
    unsigned longest = 0;
    for (size_t k = 1; k < steps.size(); ++k) {
        const unsigned gap = steps[k].time - steps[k - 1].time;
        longest = gap > longest ? gap : longest;
    }
    const unsigned pauses = (unsigned)(steps.size() - 1) * pause;
    const unsigned length = steps.back().time - steps.front().time;
    const unsigned near = pauses + 3 * pause;
    // The test keeps the unsigned difference from wrapping when no gap exceeds the pause. For 101
    // steps of 20 ms the pauses make 2000 and near is 2060; one gap of 500 raises held to 2480.
    const unsigned held = pauses + (longest > pause ? longest - pause : 0);
    const unsigned costly = pauses + stepsCost;
    // Meeting any one of the limits is enough. A stepsCost of 0 makes costly equal to the bare
    // pauses, which never exceeds near.
    if (length <= near || length <= held || length <= costly) {
        return "";
    }
    return "expected " + std::to_string(steps.size()) + " steps within " + std::to_string(near) +
           " ms, or late by one held-up step (" + std::to_string(held) +
           " ms), or by the steps' own cost (" + std::to_string(costly) + " ms), got " +
           std::to_string(length) + " ms";
}

unsigned RestoreEndTime(const PlayerRun& run) {
    const size_t initReturn = IndexOf(run, "init-return");
    // With no host message during init, the result stays at the time init was called.
    unsigned last = run.TimeOf("init-call");
    for (size_t i = 0; i < initReturn && i < run.events.size(); ++i) {
        const PlayerEvent& event = run.events[i];
        if (event.event == "msg" && event.Field("from") == "host") {
            last = event.time;
        }
    }
    return last;
}

int RampLevel(long value) {
    for (int level = 0; level <= 100; ++level) {
        const long step = RampValue(level);
        // Neighbouring levels lie about 655 apart, so these three-wide bands can't overlap: 1309
        // to 1311 all give level 2, while 1000 gives -1.
        if (value >= step - 1 && value <= step + 1) {
            return level;
        }
    }
    return -1;
}

std::vector<VolumeSample> VolumesBetween(const PlayerRun& run, unsigned from, unsigned to) {
    std::vector<VolumeSample> samples;
    for (const VolumeSample& sample : run.volumes) {
        // Both bounds are included, so a sample taken exactly at from or to counts.
        if (sample.time >= from && sample.time <= to) {
            samples.push_back(sample);
        }
    }
    return samples;
}

std::vector<int> PointsSeen(const PlayerRun& run) {
    // The stored seek comes first even when no poll had a position, so the list is never empty;
    // repeated positions are kept.
    std::vector<int> points = {StoredMark().seek};
    for (const WorkerPoll& poll : WorkerPolls(run)) {
        if (poll.position > 0) {
            points.push_back(poll.position);
        }
    }
    return points;
}
