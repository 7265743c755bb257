/*
 * Turns a script's text into a filled Script. ParseScript cuts the text into lines and gives each
 * one that is neither blank nor a # comment to ParseLine, which takes the first word as the
 * directive and either sets a field or passes the remainder to that directive's parser. The
 * parsers peel words off the front with FirstWordOf and answer false for input they refuse, which
 * ends the parse with the line named in the error. Lines act in script order, so some depend on
 * earlier ones. Timed actions and counter steps are sorted once the last line is read.
 */
#include "player/script.h"

#include "player/text_file.h"

#include <algorithm>
#include <stdlib.h>

std::string Unescape(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\' || i + 1 >= text.size()) {
            out += text[i];
            continue;
        }
        char next = text[i + 1];
        if (next == 't') {
            out += '\t';
            ++i;
        } else if (next == '\\') {
            // Both backslashes are consumed here, so \\t comes out as a backslash and a t, not as
            // a tab.
            out += '\\';
            ++i;
        } else if (next == 'x' && i + 3 < text.size() && HexDigitValue(text[i + 2]) >= 0 &&
                   HexDigitValue(text[i + 3]) >= 0) {
            out += (char)(HexDigitValue(text[i + 2]) * 16 + HexDigitValue(text[i + 3]));
            i += 3;
        } else {
            out += text[i];
        }
    }
    return out;
}

// Cuts at spaces only; a tab counts as part of a word. Just one space after the word is dropped,
// so further spaces stay at the front of rest. Text without a word gives an empty string and an
// empty rest. rest must not point at text itself, because it is written before the word is copied
// out.
std::string FirstWordOf(const std::string& text, std::string* rest) {
    size_t start = text.find_first_not_of(' ');
    if (start == std::string::npos) {
        rest->clear();
        return std::string();
    }
    size_t end = text.find(' ', start);
    if (end == std::string::npos) {
        rest->clear();
        return text.substr(start);
    }
    *rest = text.substr(end + 1);
    return text.substr(start, end - start);
}

// Accepts one decimal number, signed or not, with spaces around it; "12x" and "1 2" are refused. A
// number beyond the range of long is clamped by strtol, not refused. Callers check the sign and
// range themselves.
static bool ReadNumber(const std::string& text, long* value) {
    std::string rest;
    std::string word = FirstWordOf(text, &rest);
    // The empty word has to be caught here: strtol would read it as 0 and leave end on the
    // terminator, which looks like success.
    if (word.empty() || rest.find_first_not_of(' ') != std::string::npos) {
        return false;
    }
    char* end = nullptr;
    *value = strtol(word.c_str(), &end, 10);
    return *end == '\0';
}

// Two signed 64-bit numbers and nothing else.
static bool ReadTwoLongNumbers(const std::string& text, long long* first, long long* second) {
    std::string rest;
    const std::string one = FirstWordOf(text, &rest);
    std::string tail;
    const std::string two = FirstWordOf(rest, &tail);
    // As in ReadNumber, an empty word would otherwise pass as 0.
    if (one.empty() || two.empty() || tail.find_first_not_of(' ') != std::string::npos) {
        return false;
    }
    char* end = nullptr;
    *first = strtoll(one.c_str(), &end, 10);
    if (*end != '\0') {
        return false;
    }
    *second = strtoll(two.c_str(), &end, 10);
    return *end == '\0';
}

// No mode at all means window-first, so "quit 500" and "quit 500 window-first" have the same
// effect. Either way windowAlive is written, replacing what an earlier line set.
static bool ParseShutdownMode(const std::string& mode, Script* script) {
    std::string tail;
    std::string word = FirstWordOf(mode, &tail);
    if (word.empty() || word == "window-first") {
        script->windowAlive = false;
        return true;
    }
    if (word == "window-alive") {
        script->windowAlive = true;
        return true;
    }
    return false;
}

static bool ParseQuit(const std::string& rest, Script* script) {
    std::string mode;
    std::string time = FirstWordOf(rest, &mode);
    long value = 0;
    if (!ReadNumber(time, &value) || value < 0) {
        return false;
    }
    // The scheduler compares quitAt with the time since init returned. The field is shared by
    // quit, quit-on, hang-on, quit-queued and quit-when, so the last of these in the script
    // decides it.
    script->quitAt = (unsigned)value;
    return ParseShutdownMode(mode, script);
}

// quit-on CALL N [mode]: the shutdown follows the N-th answer to CALL from
// another thread, so a test can quit at a chosen point of the worker's poll.
static bool ParseQuitOn(const std::string& rest, Script* script) {
    std::string tail;
    std::string call = FirstWordOf(rest, &tail);
    std::string mode;
    std::string count = FirstWordOf(tail, &mode);
    long value = 0;
    // N counts from 1; the time has already been split from the mode, so ReadNumber sees the count
    // alone.
    if (call.empty() || !ReadNumber(count, &value) || value < 1) {
        return false;
    }
    script->quitOnCall = call;
    script->quitOnCount = (int)value;
    script->quitAt = 20000; // in case the call never comes
    return ParseShutdownMode(mode, script);
}

// CALL N, as quit-on, hang-on and quit-queued take them.
static bool ParseCallCount(const std::string& rest, std::string* call, int* count) {
    std::string tail;
    *call = FirstWordOf(rest, &tail);
    long value = 0;
    // The whole tail goes to ReadNumber, so anything after N refuses the line; quit-on splits its
    // count off first because a mode may follow.
    if (call->empty() || !ReadNumber(tail, &value) || value < 1) {
        return false;
    }
    *count = (int)value;
    return true;
}

// Splits off the verb and keeps the remainder as arg, unchecked and not unescaped; RunAction
// interprets it when the action runs. On refusal *action is left untouched, so an empty verb in a
// Script slot goes on meaning that nothing is set.
static bool ParseAction(const std::string& text, unsigned at, int line, ScriptAction* action) {
    std::string arg;
    std::string verb = FirstWordOf(text, &arg);
    // Must match the verbs RunAction tests for: it logs a verb it doesn't know and then does
    // nothing, so this list is where a misspelled one is caught.
    static const char* const kVerbs[] = {"config", "play",    "pause",  "stop",      "select",
                                         "seek",   "dialog",  "mark",   "stats",     "ini",
                                         "init",   "quit",    "volume", "prefs",     "release",
                                         "move",   "ini-set", "crash",  "hold-file", "read-only"};
    if (std::find(std::begin(kVerbs), std::end(kVerbs), verb) == std::end(kVerbs)) {
        return false;
    }
    *action = ScriptAction{at, verb, arg, line};
    return true;
}

static bool ParseAt(const std::string& rest, int line, Script* script) {
    std::string text;
    std::string time = FirstWordOf(rest, &text);
    long value = 0;
    ScriptAction action;
    if (!ReadNumber(time, &value) || value < 0 ||
        !ParseAction(text, (unsigned)value, line, &action)) {
        return false;
    }
    // Appended in script order; ParseScript sorts by time at the end.
    script->actions.push_back(action);
    return true;
}

// after-answer CALL N VERB [ARG]
static bool ParseAfterAnswer(const std::string& rest, int line, Script* script) {
    std::string tail;
    AnswerAction answer;
    answer.call = FirstWordOf(rest, &tail);
    std::string text;
    std::string count = FirstWordOf(tail, &text);
    long value = 0;
    if (answer.call.empty() || !ReadNumber(count, &value) || value < 1 ||
        !ParseAction(text, 0, line, &answer.action)) {
        return false;
    }
    answer.count = (int)value;
    script->answerActions.push_back(answer);
    return true;
}

// Two entry numbers, both within the playlist.
static bool ReadTwoEntries(const std::string& text, size_t entries, long* first, long* second) {
    std::string tail;
    std::string word = FirstWordOf(text, &tail);
    // The range tests rely on both reads having succeeded, which the order of the && terms
    // ensures. With three entries 0 to 2 pass; with an empty playlist nothing does.
    return ReadNumber(word, first) && ReadNumber(tail, second) && *first >= 0 &&
           *first < (long)entries && *second >= 0 && *second < (long)entries;
}

// file N PATH: entry N (from 0, listed already) has the file PATH.
static bool ParseFile(const std::string& rest, Script* script) {
    std::string path;
    std::string number = FirstWordOf(rest, &path);
    long index = 0;
    // The bound is the number of entries read so far, so a file line has to come after the entry
    // it names.
    if (!ReadNumber(number, &index) || index < 0 || index >= (long)script->files.size() ||
        path.empty()) {
        return false;
    }
    // Unescaping applies to paths too: a folder name starting with t needs its backslash doubled,
    // as in C:\\tmp, or the path gets a tab.
    script->files[index] = Unescape(path);
    return true;
}

// move FROM TO before the plug-in loads: the entry and its file.
static bool ParseMove(const std::string& rest, Script* script) {
    long from = 0, to = 0;
    if (!ReadTwoEntries(rest, script->playlist.size(), &from, &to)) {
        return false;
    }
    // Both lists get the same move, so files[i] still belongs to playlist[i]. The target is the
    // index after removal: moving 0 to 2 in A B C leaves B C, then inserts at 2 for B C A. With to
    // below the old size, the insert position is at most the end of the shortened list.
    for (std::vector<std::string>* list : {&script->playlist, &script->files}) {
        std::string moved = (*list)[from];
        list->erase(list->begin() + from);
        list->insert(list->begin() + to, moved);
    }
    return true;
}

// after-config ACTION: a config action would otherwise hand the next action
// a fixed moment, which a slow dialog may not have reached.
static bool ParseAfterConfig(const std::string& rest, int line, Script* script) {
    // There is one slot, so a second after-config line is refused; RunConfig reads an empty verb
    // as no follow-up.
    if (!script->afterConfig.verb.empty() || !ParseAction(rest, 0, line, &script->afterConfig)) {
        return false;
    }
    // ParseAction accepts config as a verb, but it may not be its own follow-up.
    return script->afterConfig.verb != "config";
}

static bool ParseMixer(const std::string& rest, Script* script) {
    std::string tail;
    std::string mode = FirstWordOf(rest, &tail);
    if (tail.find_first_not_of(' ') != std::string::npos) {
        return false;
    }
    if (mode == "watch") {
        script->mixer = MixerWatch::Log;
        return true;
    }
    if (mode == "no-volume-control") {
        script->mixer = MixerWatch::NoVolumeControl;
        return true;
    }
    return false;
}

static bool ParseSettingsFolder(const std::string& rest, Script* script) {
    std::string name;
    std::string mode = FirstWordOf(rest, &name);
    static const char* const kModes[] = {"none",        "in",           "missing",
                                         "bad-pointer", "unterminated", "unterminated-at-edge"};
    if (std::find(std::begin(kModes), std::end(kModes), mode) == std::end(kModes)) {
        return false;
    }
    // Only "in" takes a folder name, which may contain spaces; the other modes refuse any further
    // word.
    if (mode != "in" && name.find_first_not_of(' ') != std::string::npos) {
        return false;
    }
    script->settingsFolder = mode;
    script->settingsFolderName = Unescape(name);
    return true;
}

// Directives with a form of their own return from their own branch. What is left at the bottom
// takes exactly one number, and an unknown word is refused there.
static bool ParseLine(const std::string& text, int line, Script* script) {
    std::string rest;
    std::string word = FirstWordOf(text, &rest);
    long value = 0;
    if (word == "entry") {
        script->playlist.push_back(Unescape(rest));
        // An empty file keeps files as long as playlist, which ParseFile and ParseMove count on.
        script->files.push_back(std::string());
        return true;
    }
    if (word == "file") {
        return ParseFile(rest, script);
    }
    if (word == "move") {
        return ParseMove(rest, script);
    }
    if (word == "file-messages") {
        // The remainder is compared whole, so even a trailing space after "on" refuses the line.
        script->fileMessages = rest == "on";
        return rest == "on" || rest == "off";
    }
    if (word == "file-messages-wide") {
        script->fileMessagesWide = rest == "on";
        return rest == "on" || rest == "off";
    }
    if (word == "quiet") {
        script->quietCalls.push_back(rest);
        // One call to a line; further quiet lines add to the list.
        return !rest.empty() && rest.find(' ') == std::string::npos;
    }
    if (word == "after-answer") {
        return ParseAfterAnswer(rest, line, script);
    }
    if (word == "at") {
        return ParseAt(rest, line, script);
    }
    if (word == "quit") {
        return ParseQuit(rest, script);
    }
    if (word == "counter") {
        // The frequency has to be positive because ParseScript takes 0 to mean that there was no
        // counter line.
        return ReadTwoLongNumbers(rest, &script->counterFrequency, &script->counterStart) &&
               script->counterFrequency > 0 && script->counterStart >= 0;
    }
    if (word == "counter-step") {
        long long at = 0;
        long long offset = 0;
        // Only the time must not be negative; the offset may be, so "counter-step 500 -200" is
        // accepted.
        if (!ReadTwoLongNumbers(rest, &at, &offset) || at < 0) {
            return false;
        }
        script->counterSteps.push_back(CounterStep{(unsigned)at, offset});
        return true;
    }
    if (word == "after-config") {
        return ParseAfterConfig(rest, line, script);
    }
    if (word == "quit-on") {
        return ParseQuitOn(rest, script);
    }
    if (word == "noplugin") {
        script->noPlugin = rest.find_first_not_of(' ') == std::string::npos;
        return script->noPlugin;
    }
    if (word == "mixer") {
        return ParseMixer(rest, script);
    }
    if (word == "settings-folder") {
        return ParseSettingsFolder(rest, script);
    }
    if (word == "profile") {
        script->profileWatch = rest == "watch";
        return script->profileWatch;
    }
    if (word == "hang-on") {
        script->quitAt = 20000; // in case the call never comes
        // window-thread has to stand earlier in the script, since the flag is tested as this line
        // is read.
        return script->windowThread &&
               ParseCallCount(rest, &script->hangOnCall, &script->hangOnCount);
    }
    if (word == "hold-answer") {
        return ParseCallCount(rest, &script->holdCall, &script->holdCount);
    }
    if (word == "release-on-close") {
        script->releaseOnClose = true;
        return rest.find_first_not_of(' ') == std::string::npos;
    }
    if (word == "quit-queued") {
        script->quitAt = 20000;
        // quit-queued takes no mode and sets windowAlive itself; a quit or quit-on line further
        // down would set it again by its own mode.
        script->windowAlive = true;
        return ParseCallCount(rest, &script->queuedCall, &script->queuedCount);
    }
    if (word == "noinit" || word == "window-thread") {
        if (rest.find_first_not_of(' ') != std::string::npos) {
            return false;
        }
        (word == "noinit" ? script->noInit : script->windowThread) = true;
        return true;
    }
    if (word == "files") {
        script->fileWatch.log = rest == "watch";
        return script->fileWatch.log;
    }
    if (word == "crash-at") {
        std::string tail, thread;
        const std::string count = FirstWordOf(rest, &tail);
        const std::string moment = FirstWordOf(tail, &thread);
        // 0 stands for no crash planned, so a missing, malformed or zero count is stored as 0 and
        // refused by the test below.
        script->fileWatch.crashAt = ReadNumber(count, &value) && value >= 1 ? (int)value : 0;
        return script->fileWatch.crashAt != 0 &&
               ReadCrashMoment(moment, &script->fileWatch.moment) &&
               ReadCallPick(thread, &script->fileWatch.crashThread, &script->fileWatch.crashName);
    }
    if (word == "file-fail") {
        std::string thread;
        const std::string count = FirstWordOf(rest, &thread);
        script->fileWatch.failAt = ReadNumber(count, &value) && value >= 1 ? (int)value : 0;
        return script->fileWatch.failAt != 0 &&
               ReadCallPick(thread, &script->fileWatch.failThread, &script->fileWatch.failName);
    }
    if (word == "file-cut" || word == "file-slow") {
        // N AMOUNT [host|other]: the cut's bytes, or the wait's ms.
        std::string tail, thread;
        const std::string count = FirstWordOf(rest, &tail);
        const std::string amount = FirstWordOf(tail, &thread);
        long number = 0;
        // The call number starts at 1, but an amount of 0 is accepted.
        if (!ReadNumber(count, &number) || number < 1 || !ReadNumber(amount, &value) || value < 0) {
            return false;
        }
        FileWatchPlan& plan = script->fileWatch;
        if (word == "file-cut") {
            plan.cutAt = (int)number;
            plan.cutBytes = value;
            return ReadCallThread(thread, &plan.cutThread);
        }
        plan.slowAt = (int)number;
        plan.slowMs = (unsigned)value;
        return ReadCallThread(thread, &plan.slowThread);
    }
    if (word == "during-held") {
        ScriptAction action;
        if (!ParseAction(rest, 0, line, &action)) {
            return false;
        }
        script->duringHeld.push_back(action);
        return true;
    }
    if (word == "during-slow") {
        // Holds one action, unlike during-held, which collects a list; a second line is refused.
        return script->duringSlow.verb.empty() && ParseAction(rest, 0, line, &script->duringSlow);
    }
    if (word == "calls") {
        script->callsWatch = rest == "watch";
        return script->callsWatch;
    }
    if (word == "clock") {
        if (rest != "windows" && rest != "windows-early" && rest != "wine") {
            return false;
        }
        // "windows" sets windowsClock alone, "windows-early" sets both flags and "wine" clears
        // both.
        script->windowsClock = rest != "wine";
        script->earlyWaits = rest == "windows-early";
        return true;
    }
    if (word == "quit-when") {
        // Taken whole, spaces included; the scheduler appends it to the session's folder and quits
        // once that path exists.
        script->quitWhen = rest;
        script->quitAt = 50000; // in case the file never comes
        return !rest.empty();
    }
    if (word == "dll") {
        script->dllPath = rest;
        return !rest.empty();
    }
    // The directives below need one number. Where a range applies it is part of the condition, so
    // "scroll 0" matches no branch and ends in the final else as refused.
    if (!ReadNumber(rest, &value)) {
        return false;
    }
    if (word == "current") {
        script->current = (int)value;
    } else if (word == "state") {
        script->state = (int)value;
    } else if (word == "position") {
        script->position = (int)value;
    } else if (word == "shuffle") {
        script->shuffle = (int)value;
    } else if (word == "volume") {
        // Any number is accepted as a volume, so a separate flag records that the script gave one.
        script->setVolume = true;
        script->volume = value;
    } else if (word == "kill-at-volume" && value >= 1) {
        script->killAtVolume = (int)value;
        // Turns the mixer watch on only if it is still off, so an earlier "mixer
        // no-volume-control" is kept.
        if (script->mixer == MixerWatch::Off) {
            script->mixer = MixerWatch::Log;
        }
    } else if (word == "hold-volume-step" && value >= 1) {
        script->holdVolumeStep = (int)value;
    } else if (word == "scroll" && value >= 1) {
        script->scrollMs = (unsigned)value;
    } else if (word == "scroll-at" && value >= 0) {
        script->scrollAt = (int)value;
    } else if (word == "after") {
        script->after = (unsigned)value;
    } else {
        return false;
    }
    return true;
}

bool ParseScript(const std::string& text, Script* script, std::string* error) {
    size_t start = 0;
    int line = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            // A last line without a newline ends at the text's end; start then lands past it and
            // the loop stops.
            end = text.size();
        }
        std::string content = text.substr(start, end - start);
        start = end + 1;
        // Blank and comment lines are counted too, so the number in the error and in the action
        // log is the one an editor shows.
        ++line;
        // Without this, scripts with CRLF endings would fail the exact comparisons and the number
        // checks.
        if (!content.empty() && content.back() == '\r') {
            content.pop_back();
        }
        size_t first = content.find_first_not_of(" \t");
        // # opens a comment only as the first character after the indent; later in a line it is
        // ordinary text.
        if (first == std::string::npos || content[first] == '#') {
            continue;
        }
        if (!ParseLine(content.substr(first), line, script)) {
            *error = "line " + std::to_string(line) + ": " + content;
            // The Script keeps whatever was set before the refusal, so after false it is only
            // partly filled.
            return false;
        }
    }
    // OnScheduleTick stops at the first action not yet due, so an unsorted list would hold back
    // earlier ones behind it. The sort is stable so that actions with equal times run in script
    // order.
    std::stable_sort(script->actions.begin(), script->actions.end(),
                     [](const ScriptAction& a, const ScriptAction& b) { return a.at < b.at; });
    std::stable_sort(script->counterSteps.begin(), script->counterSteps.end(),
                     [](const CounterStep& a, const CounterStep& b) { return a.at < b.at; });
    // Tested after the last line, so the counter line may come before or after its steps.
    if (!script->counterSteps.empty() && script->counterFrequency == 0) {
        *error = "counter-step without counter";
        return false;
    }
    return true;
}
