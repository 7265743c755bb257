/*
 * Turns a player run's event log into positions, times and thread ids that a test can compare, and
 * builds the script lines and settings keys that go into a run. Lookups share two scans:
 * FirstWhere stops at the first match, IndexesWhere gathers them all, and the named searches only
 * supply the test. Positions index run.events, so they stay valid only while that vector is
 * unchanged. RunPlayers produces such runs in parallel, each from its own setup.
 */
#include "harness/run_reading.h"

#include <algorithm>
#include <atomic>
#include <thread>

#include "gen_vorlap/resource.h"

size_t FirstWhere(const PlayerRun& run, size_t from,
                  const std::function<bool(const PlayerEvent&)>& test) {
    // A from at or past the end skips the loop and returns size(), so callers must compare with
    // size() before indexing. To look for the next match, pass the last position plus one.
    for (size_t i = from; i < run.events.size(); ++i) {
        if (test(run.events[i])) {
            return i;
        }
    }
    return run.events.size();
}

size_t IndexOf(const PlayerRun& run, const std::string& event, size_t from) {
    return FirstWhere(run, from, [&](const PlayerEvent& e) { return e.event == event; });
}

size_t NthIndexOf(const PlayerRun& run, const std::string& event, int n) {
    // The && leaves n alone on lines of other events, so it counts down on matches only. With n =
    // 1 the first match sees 1 and fails, the second sees 0 and is returned.
    return FirstWhere(run, 0, [&](const PlayerEvent& e) { return e.event == event && n-- == 0; });
}

std::vector<size_t> IndexesWhere(const PlayerRun& run,
                                 const std::function<bool(const PlayerEvent&)>& test) {
    std::vector<size_t> found;
    for (size_t i = 0; i < run.events.size(); ++i) {
        if (test(run.events[i])) {
            found.push_back(i);
        }
    }
    return found;
}

std::vector<size_t> IndexesOf(const PlayerRun& run, const std::string& event) {
    return IndexesWhere(run, [&](const PlayerEvent& e) { return e.event == event; });
}

std::vector<long> CreatedThreads(const PlayerRun& run) {
    std::vector<long> ids;
    for (const PlayerEvent& event : run.All("thread-call")) {
        if (event.Field("name") == "CreateThread") {
            ids.push_back(event.Number("thread"));
        }
    }
    return ids;
}

size_t ThreadEndIndex(const PlayerRun& run, long thread) {
    return FirstWhere(run, 0, [&](const PlayerEvent& e) {
        return e.event == "thread-end" && e.Number("thread") == thread;
    });
}

std::string Story(const PlayerRun& run) {
    return "\n--- player.log ---\n" + run.LogText();
}

std::vector<std::string> DialogLines(unsigned at, const std::vector<std::string>& actions) {
    std::vector<std::string> lines = {"at " + std::to_string(at) + " config"};
    for (const std::string& action : actions) {
        // The step comes before the line, so the first action lands 100 ms after config: at = 1000
        // with two actions gives 1000, 1100 and 1200.
        at += 100;
        lines.push_back("at " + std::to_string(at) + " dialog " + action);
    }
    return lines;
}

std::string Click(int id) {
    return "click " + std::to_string(id);
}

std::vector<std::string> ConfirmLines(unsigned at, const std::vector<int>& clicks) {
    std::vector<std::string> actions;
    for (int id : clicks) {
        actions.push_back(Click(id));
    }
    // OK goes last, so empty clicks still confirm the dialog, 100 ms after config.
    actions.push_back(Click(IDC_OK));
    return DialogLines(at, actions);
}

static bool IsOkClick(const PlayerEvent& event) {
    // Built with the same Click that writes the script, so the two spellings cannot drift apart.
    return event.event == "dialog" && event.Field("action") == Click(IDC_OK);
}

std::vector<unsigned> OkClickTimes(const PlayerRun& run) {
    std::vector<unsigned> times;
    // Uses the same test as OkClickIndexes, so entry k of both results is the same click.
    for (size_t i : IndexesWhere(run, IsOkClick)) {
        times.push_back(run.events[i].time);
    }
    return times;
}

std::vector<size_t> OkClickIndexes(const PlayerRun& run) {
    return IndexesWhere(run, IsOkClick);
}

IniKeys DefaultKeys() {
    return {
        {"Enable Plugin", "1"},
        {"Just Start Play", "0"},
        {"Check for Song Name", "1"},
        {"FadeIn", "1"},
        {"Mode", "1"},
        {"Winamp Status", "0"},
        {"Playlist Position", "0"},
        {"Seek of File", "0"},
        {"Fade time", "2"},
        {"Last Song Name", ""},
        {"Last File", ""},
    };
}

std::vector<std::string> ThreeEntries() {
    return {"entry Alpha - One", "entry Beta - Two", "entry Gamma - Three"};
}

IniKeys AcceptedMarkKeys(const IniKeys& changes) {
    IniKeys keys = Changed(DefaultKeys(), {{"FadeIn", "0"},
                                           {"Mode", "0"},
                                           {"Winamp Status", "1"},
                                           {"Playlist Position", "1"},
                                           {"Seek of File", "5000"},
                                           {"Last Song Name", "2. Beta - Two"}});
    // Applied last, so a caller's change wins over the mark's own value for the same key.
    return Changed(keys, changes);
}

std::vector<PlayerRun> RunPlayers(const std::vector<PlayerSetup>& setups, bool allAtOnce) {
    // Sized before the threads start: each writes only its own element and nothing reallocates, so
    // no lock is needed.
    std::vector<PlayerRun> runs(setups.size());
    std::atomic<size_t> next{0};
    unsigned parallel = std::thread::hardware_concurrency();
    // hardware_concurrency may return 0 when the count is unknown; that becomes 2.
    parallel = parallel < 2 ? 2 : (parallel > 10 ? 10 : parallel);
    if (allAtOnce) {
        parallel = (unsigned)setups.size();
    }
    std::vector<std::thread> threads;
    for (unsigned t = 0; t < parallel; ++t) {
        threads.emplace_back([&] {
            // The atomic increment hands each index to one thread, and a thread takes another
            // setup as soon as its run ends. With 3 setups and 2 threads, indexes 0 to 2 are run,
            // and 3 and 4 end the loops.
            for (size_t i = next++; i < setups.size(); i = next++) {
                runs[i] = RunPlayer(setups[i]);
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    return runs;
}

const char kRefusedBox[] = "Playlist changed, plugin disabled.";

int RefusalBoxes(const PlayerRun& run) {
    int count = 0;
    for (const BoxSeen& box : run.boxes) {
        count += box.text == kRefusedBox ? 1 : 0;
    }
    return count;
}

std::vector<SavedSection> SavedSections(const PlayerRun& run) {
    std::vector<SavedSection> saved;
    for (size_t i = 0; i < run.events.size(); ++i) {
        const PlayerEvent& event = run.events[i];
        const bool section = event.event == "ini-write";
        if (!section && !(event.event == "file-call" && event.Field("name") == "WriteFile")) {
            continue;
        }
        // A point file's lines end in CR LF; its header stays a line of it.
        std::string lines = section ? event.Field("lines") : event.Field("text");
        // "a\r\nb" becomes "a\nb", so both kinds of write can be compared as the same text.
        lines.erase(std::remove(lines.begin(), lines.end(), '\r'), lines.end());
        // The two kinds of event name the writing thread in different fields.
        const bool worker = event.Field(section ? "from" : "thread") == "other";
        saved.push_back(SavedSection{i, worker, lines});
    }
    return saved;
}
