// Which of the worker's save-while-playing cycles write the point file, with
// the shipped DLL in the simulated player: a cycle with something new (a
// moved position, a new play state) writes it once; a cycle whose section
// would be the one the newer file already holds writes nothing, paused or
// stopped. The worker never writes the shared file: an option changed with
// OK is written there by OK itself, and quit writes it in every case.
#include <gtest/gtest.h>

#include <algorithm>

#include "gen_vorlap/resource.h"
#include "worker_checks.h"

namespace {

// Six polls whatever the machine's speed: the shutdown comes right after the
// player answered the sixth.
const char kQuitAfterSixPolls[] = "quit-on U104 6";

struct SectionWrite {
    size_t eventIndex;
    bool fromHost;
    std::string text; // the section as an INI text, for IniValue and FileMark
};

// Every write of the whole section into the shared file, as "calls watch"
// logs it, and every point file the worker wrote, as "files watch" logs it.
// Fails the test at a worker's write of the shared file. Init's point file,
// which notes the restore before it begins, is not among them.
std::vector<SectionWrite> SectionWrites(const PlayerRun& run) {
    std::vector<SectionWrite> writes;
    for (size_t i = 0; i < run.events.size(); ++i) {
        const PlayerEvent& event = run.events[i];
        if (event.event == "ini-write") {
            EXPECT_EQ(event.Field("from"), "host")
                << "expected the worker to leave plugin.ini alone, got a write at log line " << i;
            writes.push_back(SectionWrite{i, event.Field("from") == "host",
                                          "[Vorlap]\n" + event.Field("lines")});
        } else if (event.event == "file-call" && event.Field("name") == "WriteFile") {
            if (event.Field("thread") == "host") {
                EXPECT_LT(i, IndexOf(run, "init-return")) << "log line " << i;
                continue;
            }
            writes.push_back(SectionWrite{i, false, event.Field("text")});
        }
    }
    return writes;
}

std::vector<SectionWrite> WorkerWritesBetween(const std::vector<SectionWrite>& writes, size_t from,
                                              size_t to) {
    std::vector<SectionWrite> found;
    for (const SectionWrite& write : writes) {
        if (!write.fromHost && write.eventIndex > from && write.eventIndex < to) {
            found.push_back(write);
        }
    }
    return found;
}

PlayerSetup CycleSetup(const std::string& name, const IniKeys& keys,
                       const std::vector<std::string>& lines) {
    std::vector<std::string> script = {"calls watch", "files watch"};
    script.insert(script.end(), lines.begin(), lines.end());
    script.push_back(kQuitAfterSixPolls);
    return WorkerSetup("unchanged-" + name, keys, script);
}

// Quit writes once, after every write of the worker, whatever the worker
// skipped; it holds the newest point.
void ExpectQuitWrite(const PlayerRun& run, const std::vector<SectionWrite>& writes,
                     const Mark& loaded) {
    int hostWrites = 0;
    const size_t quit = IndexOf(run, "quit-call");
    for (const SectionWrite& write : writes) {
        hostWrites += write.fromHost && write.eventIndex > quit ? 1 : 0;
    }
    ASSERT_EQ(hostWrites, 1) << "expected quit's write alone from the player's thread"
                             << Story(run);
    const SectionWrite& last = writes.back();
    ASSERT_TRUE(last.fromHost) << "expected quit's write last" << Story(run);
    EXPECT_GT(last.eventIndex, IndexOf(run, "quit-call")) << Story(run);
    const std::vector<Mark> marks = MarksQuitMayWrite(run, loaded);
    EXPECT_NE(std::find(marks.begin(), marks.end(), FileMark(last.text)), marks.end())
        << "expected quit to write the last poll (" << Describe(marks.front()) << "), got "
        << Describe(FileMark(last.text)) << Story(run);
}

struct CycleCase {
    std::string name;
    IniKeys keys; // the restored mark's changes
    std::vector<std::string> lines;
    int loadedStatus;
    bool loadedAsWritten; // the file holds the section in the form a write gives
    int fewestQuiet;      // judged polls with nothing new, at least
    int fewestNew;
};

std::vector<CycleCase> CycleCases() {
    const IniKeys paused = {{"Winamp Status", "3"}};
    return {
        {"Playing", {}, {}, 1, true, 0, 5},
        {"PausedByTheUser", {}, {"at 500 pause"}, 1, true, 2, 1},
        {"StoppedByTheUser", {}, {"at 500 stop"}, 1, true, 2, 0},
        {"RestoredPaused", paused, {}, 3, true, 5, 0},
        {"RestoredStopped", {{"Winamp Status", "0"}}, {}, 0, true, 5, 0},
        // The section write then keeps the stored name, quoted as loaded.
        {"RestoredPausedWithoutTheNameCheck",
         Changed(paused, {{"Check for Song Name", "0"}, {"Last Song Name", "\"'Old Name'\""}}),
         {},
         3,
         true,
         5,
         0},
        // The same values in another form: init's note of the restore writes
        // them as a write gives them, and no cycle finds anything new.
        {"RestoredPausedFromHex", Changed(paused, {{"Seek of File", "$1388"}}), {}, 3, true, 5, 0},
    };
}

// Each poll but the last before the shutdown is judged by what it saw: a
// point other than the one before it (the file's at first), or a file not
// yet in the written form, gives one write of the worker before the next
// poll, holding that point; any other gives none.
void ExpectWritesOfNewCycles(const CycleCase& c, const PlayerRun& run) {
    ASSERT_EQ(run.exitCode, 0) << Story(run);
    const std::vector<WorkerPoll> polls = WorkerPolls(run);
    const std::vector<SectionWrite> writes = SectionWrites(run);
    const size_t shutdown = IndexOf(run, "shutdown");
    const Mark loaded{c.loadedStatus, 1, 5000};
    Mark before = loaded;
    int quiet = 0, fresh = 0;
    for (size_t i = 0; i + 1 < polls.size() && polls[i + 1].eventIndex < shutdown; ++i) {
        const WorkerPoll& poll = polls[i];
        const Mark seen = poll.position > 0 ? Mark{poll.state, poll.index, poll.position} : before;
        const bool isNew = !(seen == before) || (i == 0 && !c.loadedAsWritten);
        before = seen;
        (isNew ? fresh : quiet) += 1;
        const std::vector<SectionWrite> cycle =
            WorkerWritesBetween(writes, poll.eventIndex, polls[i + 1].eventIndex);
        ASSERT_EQ(cycle.size(), isNew ? 1u : 0u)
            << "expected " << (isNew ? "one write" : "no write") << " after poll " << i << " ("
            << Describe(seen) << "), got " << cycle.size() << Story(run);
        if (isNew) {
            EXPECT_EQ(Describe(FileMark(cycle[0].text)), Describe(seen)) << Story(run);
        }
    }
    EXPECT_GE(quiet, c.fewestQuiet) << "expected at least " << c.fewestQuiet
                                    << " polls with nothing new, got " << quiet << Story(run);
    EXPECT_GE(fresh, c.fewestNew) << "expected at least " << c.fewestNew
                                  << " polls with a new point, got " << fresh << Story(run);
    ExpectQuitWrite(run, writes, loaded);
}

TEST(UnchangedCycle, WritesOnlyACycleWithSomethingNew) {
    const std::vector<CycleCase> cases = CycleCases();
    std::vector<PlayerSetup> setups;
    for (const CycleCase& c : cases) {
        setups.push_back(CycleSetup(c.name, c.keys, c.lines));
    }
    const std::vector<PlayerRun> runs = RunPlayers(setups);
    for (size_t n = 0; n < cases.size(); ++n) {
        SCOPED_TRACE(cases[n].name);
        ExpectWritesOfNewCycles(cases[n], runs[n]);
    }
}

struct OkCase {
    std::string name;
    int status; // restored and kept while the dialog is open
};

// An option changed with OK while nothing else moves is written into the
// shared file by OK, from the player's thread, with the new option and the
// point as it was; no cycle writes anything, before OK or after it.
void ExpectOneWriteForOk(const OkCase& c, const PlayerRun& run) {
    ASSERT_EQ(run.exitCode, 0) << Story(run);
    const std::vector<size_t> oks = OkClickIndexes(run);
    ASSERT_EQ(oks.size(), 1u) << Story(run);
    std::vector<size_t> after;
    for (const WorkerPoll& poll : WorkerPolls(run)) {
        if (poll.eventIndex > oks[0]) {
            after.push_back(poll.eventIndex);
        }
    }
    ASSERT_GE(after.size(), 2u) << "expected two polls after OK, got " << after.size()
                                << Story(run);
    const std::vector<SectionWrite> writes = SectionWrites(run);
    std::vector<SectionWrite> byOk;
    for (const SectionWrite& write : writes) {
        if (write.fromHost && write.eventIndex > oks[0] &&
            write.eventIndex < IndexOf(run, "quit-call")) {
            byOk.push_back(write);
        }
    }
    ASSERT_EQ(byOk.size(), 1u) << "expected one write by OK, got " << byOk.size() << Story(run);
    EXPECT_LT(byOk[0].eventIndex, IndexOf(run, "config-return", oks[0])) << Story(run);
    EXPECT_EQ(IniValue(byOk[0].text, "FadeIn"), "1") << byOk[0].text;
    const Mark loaded{c.status, 1, 5000};
    EXPECT_EQ(Describe(FileMark(byOk[0].text)), Describe(loaded)) << byOk[0].text;
    // The one write a worker may make: 10 s after the restore, the point file
    // no longer says a restore is under way; it holds what OK wrote.
    for (const SectionWrite& write : WorkerWritesBetween(writes, 0, run.events.size())) {
        IniKeys keys = IniSection(write.text, "Vorlap");
        keys.erase(std::remove_if(keys.begin(), keys.end(),
                                  [](const auto& key) { return key.first == "Check"; }),
                   keys.end());
        EXPECT_EQ(keys, IniSection(byOk[0].text, "Vorlap"))
            << "expected no write of the worker with anything new" << Story(run);
        EXPECT_EQ(IniValue(write.text, "Restore Crashes"), "<none>") << Story(run);
    }
    ExpectQuitWrite(run, writes, loaded);
}

TEST(UnchangedCycle, OptionChangedWithOkIsWrittenByOk) {
    const std::vector<OkCase> cases = {{"Paused", 3}, {"Stopped", 0}};
    std::vector<PlayerSetup> setups;
    for (const OkCase& c : cases) {
        setups.push_back(CycleSetup("ok-" + c.name, {{"Winamp Status", std::to_string(c.status)}},
                                    ConfirmLines(2500, {IDC_FADE_IN})));
    }
    const std::vector<PlayerRun> runs = RunPlayers(setups);
    for (size_t n = 0; n < cases.size(); ++n) {
        SCOPED_TRACE(cases[n].name);
        ExpectOneWriteForOk(cases[n], runs[n]);
    }
}

} // namespace
