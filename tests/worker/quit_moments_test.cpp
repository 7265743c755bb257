// The stop at quit at the moments a real player makes hard: a worker query
// already waiting in a queue the player has looked at, with quit called from
// inside the window procedure; a window whose thread stops answering for
// longer than the stop's limit; and the worker's own thread calls around the
// stop. Also the frozen ramp of a zero-length fade, which must rest.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>

#include "gen_vorlap/resource.h"
#include "worker_checks.h"

namespace {

// The first thread call of that name at or after from (from the host when
// fromHost), events.size() when none.
size_t FindCall(const PlayerRun& run, const std::string& name, size_t from, bool fromHost) {
    return FirstWhere(run, from, [&](const PlayerEvent& event) {
        return event.event == "thread-call" && event.Field("name") == name &&
               (event.Field("from") == "host") == fromHost;
    });
}

long WorkerThread(const PlayerRun& run) {
    const std::vector<long> threads = CreatedThreads(run);
    return threads.empty() ? 0 : threads.front();
}

struct Moment {
    std::string name;
    IniKeys options;
    std::vector<std::string> lines;
    bool queueLooked;
};

// The stop, whatever the worker was doing: woken, ended (letting go of the
// DLL) before quit returns, and nothing of it after.
void CheckStop(const Moment& m, const PlayerRun& run) {
    SCOPED_TRACE(m.name);
    ASSERT_EQ(run.exitCode, 0) << Story(run);
    const size_t quitCall = IndexOf(run, "quit-call");
    const size_t quitReturn = IndexOf(run, "quit-return");
    ASSERT_LT(quitReturn, run.events.size()) << Story(run);
    const long worker = WorkerThread(run);
    ASSERT_NE(worker, 0) << Story(run);

    // Normal priority from its creation to its end: no call lowers it, and
    // the stop has nothing to raise.
    const size_t priority = FirstWhere(run, 0, [](const PlayerEvent& event) {
        return event.event == "thread-call" && event.Field("name") == "SetThreadPriority";
    });
    EXPECT_EQ(priority, run.events.size())
        << "expected no priority change, got " << run.log[std::min(priority, run.log.size() - 1)]
        << Story(run);
    const size_t wake = std::min(FindCall(run, "SetEvent", quitCall, true),
                                 FindCall(run, "ResumeThread", quitCall, true));
    EXPECT_LT(wake, quitReturn) << "expected quit to wake the worker" << Story(run);

    const size_t exitCall = FindCall(run, "FreeLibraryAndExitThread", quitCall, false);
    ASSERT_LT(exitCall, run.events.size())
        << "expected the worker to end with FreeLibraryAndExitThread" << Story(run);
    EXPECT_EQ(run.events[exitCall].Number("caller"), worker);
    EXPECT_EQ(run.events[exitCall].Number("module"), run.First("load")->Number("module"));
    // The worker logs its last call itself; the player's watcher logs the
    // thread's end once it has woken, which on a busy machine may come after
    // quit has returned.
    EXPECT_LT(exitCall, quitReturn) << "expected the worker's end inside quit" << Story(run);
    EXPECT_LT(IndexOf(run, "thread-end", exitCall), run.events.size())
        << "expected the worker to end" << Story(run);

    const std::vector<std::string> late = MessagesAfterQuit(run);
    EXPECT_TRUE(late.empty()) << "expected no message after quit returned, got "
                              << (late.empty() ? "" : late.front()) << Story(run);
    const PlayerEvent* freed = run.First("free-library-return");
    ASSERT_NE(freed, nullptr) << Story(run);
    EXPECT_EQ(freed->Field("mapped"), "0")
        << "expected FreeLibrary to unload the DLL" << Story(run);

    if (m.queueLooked) {
        const size_t look = IndexOf(run, "queue-look");
        ASSERT_LT(look, quitCall) << Story(run);
        EXPECT_EQ(run.events[look].Field("queued"), "1")
            << "expected the worker's query in the queue when the player looked" << Story(run);
        size_t answer = look;
        while (answer < run.events.size() && !(run.events[answer].event == "msg" &&
                                               run.events[answer].Field("from") == "other")) {
            ++answer;
        }
        EXPECT_LT(answer, quitReturn)
            << "expected the waiting query answered inside quit" << Story(run);
    }
}

TEST(QuitMoments, StopEndsTheWorkerAndLeavesNothing) {
    const std::vector<Moment> moments = {
        {"queue-looked", {}, {"quit-queued U125 2"}, true},
        {"tracking", {}, {"quit 3000"}, false},
        {"fade-window-alive",
         {{"FadeIn", "1"}, {"Fade time", "5"}},
         {"quit 600 window-alive"},
         false},
        {"never-started", {{"Enable Plugin", "0"}}, {"quit 300"}, false},
    };
    std::vector<PlayerSetup> setups;
    for (const Moment& m : moments) {
        std::vector<std::string> lines = m.lines;
        lines.push_back("calls watch");
        setups.push_back(WorkerSetup("moment-" + m.name, m.options, lines));
    }
    const std::vector<PlayerRun> runs = RunPlayers(setups);
    for (size_t i = 0; i < moments.size(); ++i) {
        CheckStop(moments[i], runs[i]);
    }
}

// The window's thread holds the worker's query past the stop's limit; quit
// and FreeLibrary come from the player's other thread meanwhile.
TEST(QuitMoments, WindowThatStopsAnsweringLeavesNoCrash) {
    PlayerRun run = RunPlayer(WorkerSetup(
        "moment-hung-window", {},
        {"window-thread", "calls watch", "mixer watch", "hang-on U105 2", "after 300"}));
    ASSERT_EQ(run.exitCode, 0) << "expected the player to end cleanly" << Story(run);
    const size_t hang = IndexOf(run, "hang");
    const size_t quitReturn = IndexOf(run, "quit-return");
    const size_t freed = IndexOf(run, "free-library-return");
    const size_t hangEnd = IndexOf(run, "hang-end");
    ASSERT_LT(hang, IndexOf(run, "quit-call")) << Story(run);
    ASSERT_LT(quitReturn, freed) << Story(run);
    ASSERT_LT(freed, hangEnd) << Story(run);
    EXPECT_EQ(run.events[freed].Field("mapped"), "1")
        << "expected the waiting worker to keep the DLL mapped" << Story(run);
    const size_t exitCall = FindCall(run, "FreeLibraryAndExitThread", hangEnd, false);
    const size_t end = IndexOf(run, "thread-end", hangEnd);
    EXPECT_LT(exitCall, end) << "expected the worker to end once answered" << Story(run);
    EXPECT_LT(end, IndexOf(run, "exit")) << Story(run);
    const PlayerEvent* module = run.First("module");
    ASSERT_NE(module, nullptr) << Story(run);
    EXPECT_EQ(module->Field("mapped"), "0")
        << "expected the worker's end to unload the DLL" << Story(run);
    for (size_t i = quitReturn; i < run.events.size(); ++i) {
        EXPECT_NE(run.events[i].event, "ini-write")
            << "expected no INI write after quit, got " << run.log[i] << Story(run);
    }
    // The worker may still be inside a call on the mixer: quit leaves it open.
    for (const PlayerEvent& call : run.All("mixer-call")) {
        EXPECT_NE(call.Field("name"), "mixerClose") << "expected the mixer left open" << Story(run);
    }
}

// The player keeps the worker's second position query waiting while it
// answers everything else, past the stop's limit: quit gives up on the
// worker, a second session starts (the plug-in switched off in the dialog
// first, so that session's worker never runs), and only then does the held
// query get its answer. The old worker must take nothing of it into the
// mark the second quit saves, and the first quit must leave the mixer open,
// as the worker might still be inside a call on it.
TEST(QuitMoments, AStopThatRanOutOfTimeLeavesTheMarkAndTheMixer) {
    std::vector<std::string> lines = ConfirmLines(2300, {IDC_ENABLE_PLUGIN});
    lines.insert(lines.end(), {"mixer watch", "calls watch", "hold-answer U105 2", "at 3000 quit",
                               "at 13500 init", "at 14500 release", "quit 17000"});
    PlayerRun run = RunPlayer(WorkerSetup("moment-held-answer", {}, lines));
    ASSERT_EQ(run.exitCode, 0) << Story(run);
    const std::vector<size_t> quitCalls = IndexesOf(run, "quit-call");
    const std::vector<size_t> quitReturns = IndexesOf(run, "quit-return");
    ASSERT_GE(quitReturns.size(), 2u) << Story(run);
    const size_t released = IndexOf(run, "answer-released");
    const size_t secondInit = NthIndexOf(run, "init-return", 1);
    ASSERT_TRUE(quitReturns[0] < secondInit && secondInit < released)
        << "expected the held answer let go after the second init" << Story(run);
    const long worker = WorkerThread(run);
    EXPECT_GT(ThreadEndIndex(run, worker), released)
        << "expected the first quit to give up on the worker" << Story(run);

    // The first quit saved the last poll the worker took; the second session
    // read it and saved it again, unchanged by the answer that came later.
    const std::vector<WorkerPoll> polls = WorkerPolls(run);
    ASSERT_FALSE(polls.empty()) << Story(run);
    EXPECT_EQ(FileMark(run.ini),
              (Mark{polls.front().state, polls.front().index, polls.front().position}))
        << "expected the mark of the first poll, got " << Describe(FileMark(run.ini)) << Story(run);
    for (size_t i = quitReturns[0]; i < run.events.size(); ++i) {
        const PlayerEvent& event = run.events[i];
        EXPECT_FALSE(event.event == "ini-write" && event.Field("from") != "host")
            << "expected no write of the old worker, got " << run.log[i] << Story(run);
    }

    size_t closes = 0;
    for (size_t i = quitCalls[0]; i < quitReturns[0]; ++i) {
        const PlayerEvent& event = run.events[i];
        closes += event.event == "mixer-call" && event.Field("name") == "mixerClose" ? 1 : 0;
    }
    EXPECT_EQ(closes, 0u) << "expected the first quit to leave the mixer open" << Story(run);
}

// The worker's polls from a log index on, by its answers alone: with the
// window on a thread of its own, init's queries come from another thread too.
std::vector<WorkerPoll> PollsAfter(const PlayerRun& run, size_t from) {
    std::vector<WorkerPoll> polls;
    WorkerPoll poll{};
    for (size_t i = from; i < run.events.size(); ++i) {
        const PlayerEvent& event = run.events[i];
        if (event.event != "msg" || event.Field("from") != "other") {
            continue;
        }
        const std::string call = event.Field("call");
        const int answer = (int)event.Number("r");
        if (call == "U125") {
            poll.index = answer;
        } else if (call == "U105") {
            poll.position = answer;
        } else if (call == "U104") {
            poll.state = answer;
            poll.time = event.time;
            poll.eventIndex = i;
            polls.push_back(poll);
        }
    }
    return polls;
}

// The answer to the worker's held query comes after the stop has given up on
// it but before quit's save: the player lets it go as quit closes the
// worker's thread handle, and holds that close until the worker has ended
// (the window answers on a thread of its own meanwhile). The worker no
// longer counts, so the point it took from that answer must not reach the
// mark quit saves.
TEST(QuitMoments, AnAnswerAfterTheStopGaveUpLeavesThePointQuitSaves) {
    PlayerRun run = RunPlayer(WorkerSetup(
        "moment-answer-after-giving-up", {},
        {"window-thread", "calls watch", "hold-answer U105 2", "release-on-close", "quit 3000"}));
    ASSERT_EQ(run.exitCode, 0) << Story(run);
    const size_t quitCall = IndexOf(run, "quit-call");
    const size_t release = IndexOf(run, "release-on-close");
    const size_t ended = IndexOf(run, "held-thread-end");
    const size_t quitReturn = IndexOf(run, "quit-return");
    ASSERT_TRUE(IndexOf(run, "answer-held") < quitCall && quitCall < release && release < ended &&
                ended < quitReturn)
        << "expected the held answer let go inside quit" << Story(run);
    EXPECT_EQ(run.events[ended].Field("ended"), "1")
        << "expected the worker to end once answered" << Story(run);

    // The late poll: the held position and the rest of its queries, all
    // answered before quit went on.
    const std::vector<WorkerPoll> polls = PollsAfter(run, IndexOf(run, "init-return"));
    ASSERT_EQ(polls.size(), 2u) << Story(run);
    EXPECT_TRUE(polls[1].eventIndex > release && polls[1].eventIndex < ended)
        << "expected the held poll answered between the release and the worker's end" << Story(run);
    ASSERT_NE(polls[1].position, polls[0].position) << Story(run);
    const Mark first = {polls[0].state, polls[0].index, polls[0].position};
    EXPECT_EQ(FileMark(run.ini), first)
        << "expected quit to save the first poll's " << Describe(first) << ", got "
        << Describe(FileMark(run.ini)) << Story(run);
}

// The worker runs at normal priority: created suspended, never lowered, in
// the fade as in tracking.
TEST(QuitMoments, TheWorkerRunsAtNormalPriority) {
    PlayerRun run =
        RunPlayer(WorkerSetup("moment-priority", {{"FadeIn", "1"}, {"Fade time", "2"}},
                              {"calls watch", "at 600 stats", "at 4500 stats", "quit 5000"}));
    ASSERT_EQ(run.exitCode, 0) << Story(run);
    const long worker = WorkerThread(run);
    const PlayerEvent* create = run.First("thread-call");
    ASSERT_TRUE(create != nullptr && create->Field("name") == "CreateThread") << Story(run);
    EXPECT_EQ(create->Number("flags") & CREATE_SUSPENDED, CREATE_SUSPENDED) << Story(run);
    for (const PlayerEvent& call : run.All("thread-call")) {
        EXPECT_NE(call.Field("name"), "SetThreadPriority") << Story(run);
    }
    std::vector<long> priorities;
    for (const PlayerEvent& event : run.All("stats-thread")) {
        if (event.Number("tid") == worker) {
            priorities.push_back(event.Number("priority"));
        }
    }
    const std::vector<long> expected = {THREAD_PRIORITY_NORMAL, THREAD_PRIORITY_NORMAL};
    EXPECT_EQ(priorities, expected)
        << "expected normal priority in the fade and in tracking" << Story(run);
}

// A fade time of 0 from the file, the plug-in disabled in the dialog while
// the worker is held in the middle of the ramp: the frozen ramp must rest.
TEST(QuitMoments, FrozenZeroLengthFadeRests) {
    PlayerRun run = RunPlayer(
        WorkerSetup("moment-frozen-zero-fade", {{"FadeIn", "1"}, {"Fade time", "0"}},
                    {"mixer watch", "calls watch", "hold-volume-step 20", "at 100 config",
                     "at 200 dialog " + Click(IDC_ENABLE_PLUGIN), "at 300 dialog " + Click(IDC_OK),
                     "at 700 stats", "at 2700 stats", "quit 2900"}));
    ASSERT_EQ(run.exitCode, 0) << Story(run);
    ASSERT_NE(run.First("volume-step-released"), nullptr) << Story(run);
    const std::vector<VolumeSet> sets = VolumeSets(run);
    const size_t released = IndexOf(run, "volume-step-released");
    // The held step itself is logged as its call returns, after the release.
    std::vector<long> later;
    for (const VolumeSet& set : sets) {
        if (!set.fromHost && set.eventIndex > released) {
            later.push_back(set.value);
        }
    }
    EXPECT_LE(later.size(), 1u) << "expected the ramp frozen after the held step, got "
                                << later.size() << " steps" << Story(run);
    const long worker = WorkerThread(run);
    std::vector<long> cpu;
    std::vector<unsigned> at;
    for (size_t i = 0; i < run.events.size(); ++i) {
        const PlayerEvent& event = run.events[i];
        if (event.event == "stats-thread" && event.Number("tid") == worker) {
            cpu.push_back(event.Number("cpu-us"));
            at.push_back(event.time);
        }
    }
    ASSERT_EQ(cpu.size(), 2u) << Story(run);
    const long used = cpu[1] - cpu[0];
    const long span = (long)(at[1] - at[0]) * 1000;
    // Resting, the worker wakes a hundred times a second for a few
    // microseconds; spinning, it takes its share of a core for the whole span.
    EXPECT_LT(used, span / 20) << "expected the frozen ramp to rest, it used " << used
                               << " us of CPU in " << span << " us" << Story(run);
}

} // namespace
