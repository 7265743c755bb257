/*
 * Sets up a folder for one simulated player, starts the player there, waits for it to end and
 * turns what it left into records that tests can query. RunPlayer drives this: it fills the
 * folder, StartAndWait runs the process, and FinishRun reads player.log and the INI file and has
 * ReadEvents sort the lines by event. Paths stay UTF-8 strings and become wide only at the system
 * call that takes them. Failures on the way are written as log lines of the same form, so they end
 * up among the run's events too. The trace and INI helpers at the end work only on a finished run
 * or on plain text.
 */
#include "player_run.h"

#include "player/text_file.h"

#include <windows.h>
#include <algorithm>
#include <errno.h>
#include <mmsystem.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

// One wide unit per input byte is always enough room, because UTF-8 never needs fewer bytes than
// UTF-16 needs units. The length is passed explicitly, so no terminator is counted. An empty path
// or a failed conversion gives an empty string.
static std::wstring WideText(const std::string& path) {
    std::wstring wide(path.size() + 1, L'\0');
    int length =
        MultiByteToWideChar(CP_UTF8, 0, path.data(), (int)path.size(), &wide[0], (int)wide.size());
    wide.resize(length > 0 ? length : 0);
    return wide;
}

// MAX_PATH counts the terminator, so a drive path of 259 characters goes through unchanged and one
// of 260 gets the prefix. Relative and network paths are returned as they are. The prefixed form
// turns off path clean-up, so callers must build paths with backslashes and without "." or ".."
// parts.
std::wstring WidePath(const std::string& path) {
    const std::wstring wide = WideText(path);
    // The wide functions take a longer drive path only in the "\\?\" form.
    if (wide.size() >= MAX_PATH && wide.size() > 2 && wide[1] == L':') {
        return L"\\\\?\\" + wide;
    }
    return wide;
}

// Characters the code page lacks come out as its default character, so the result may not lead
// back to the same file.
std::string AnsiPath(const std::string& path) {
    const std::wstring wide = WideText(path);
    int size = WideCharToMultiByte(CP_ACP, 0, wide.c_str(), -1, nullptr, 0, nullptr, nullptr);
    // The size includes the terminator because the input length is -1: 1 means an empty text and 0
    // a failed conversion.
    if (size <= 1) {
        return std::string();
    }
    std::string text(size, '\0');
    WideCharToMultiByte(CP_ACP, 0, wide.c_str(), -1, &text[0], size, nullptr, nullptr);
    text.resize(size - 1);
    return text;
}

// Counterpart of WideText for terminated names from the system. The first call measures, the
// second converts, and the final resize drops the terminator that the size included.
static std::string Utf8Path(const wchar_t* path) {
    int size = WideCharToMultiByte(CP_UTF8, 0, path, -1, nullptr, 0, nullptr, nullptr);
    if (size <= 1) {
        return std::string();
    }
    std::string text(size, '\0');
    WideCharToMultiByte(CP_UTF8, 0, path, -1, &text[0], size, nullptr, nullptr);
    text.resize(size - 1);
    return text;
}

// Cuts at the last backslash and drops it: "D:\build\bin" gives "D:\build". A path without a
// backslash gives an empty string; forward slashes do not count.
static std::string ParentFolder(const std::string& path) {
    size_t slash = path.find_last_of('\\');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

std::string BinFolder() {
    static wchar_t self[32768];
    if (self[0] == L'\0') {
        // The size is given in characters, not bytes, hence the division.
        GetModuleFileNameW(nullptr, self, sizeof(self) / sizeof(self[0]));
    }
    return ParentFolder(Utf8Path(self));
}

// The players' folders lie beside bin, in the build tree's "scenarios".
static std::string WorkFolder() {
    // With the program in D:\build\bin this gives D:\build\scenarios.
    return ParentFolder(BinFolder()) + "\\scenarios";
}

// What went wrong in a run's setup or start, as lines for its log: a player
// that never started leaves no player.log, and its run must still say why.
typedef std::vector<std::string> SetupNotes;

// Escapes what ReadQuoted unescapes. Without the doubled backslash, C:\temp would be read back
// with a tab in place of "\t".
static std::string QuotedPath(const std::string& path) {
    std::string quoted = "\"";
    for (char c : path) {
        if (c == '\\' || c == '"') {
            quoted += '\\';
        }
        quoted += c;
    }
    return quoted + "\"";
}

// A failed step, with the system's error code (GetLastError right after it).
static void NoteFailure(SetupNotes* notes, const char* step, DWORD error, const std::string& path) {
    // Takes the shape of a player's line with time 0 and event "harness", so ParseLogLine splits
    // it into fields and a test can look it up with First("harness"). The step must not contain a
    // space, since it is written without quotes.
    notes->push_back("0 harness step=" + std::string(step) + " error=" + std::to_string(error) +
                     " path=" + QuotedPath(path));
}

// Binary mode writes the text byte for byte, so line ends stay as the caller chose them. The
// folder must already exist. An empty text still creates the file and counts as written.
static void WriteWholeFile(const std::string& path, const std::string& text,
                           SetupNotes* notes = nullptr) {
    FILE* file = _wfopen(WidePath(path).c_str(), L"wb");
    const bool written = file && fwrite(text.data(), 1, text.size(), file) == text.size();
    // Buffered data may reach the disk only at the close, so a failed close counts as a failed
    // write. Clearing the pointer carries that to the check below.
    if (file && fclose(file) != 0) {
        file = nullptr;
    }
    if (notes && (!written || !file)) {
        notes->push_back("0 harness step=write errno=" + std::to_string(errno) +
                         " path=" + QuotedPath(path));
    }
}

// Empties the folder depth first, because RemoveDirectoryW removes only an empty one. A folder
// that does not exist is no error: the search fails and the last call does nothing.
static void RemoveTree(const std::string& folder) {
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW(WidePath(folder + "\\*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            std::string name = Utf8Path(found.cFileName);
            if (name == "." || name == "..") {
                // In a do-while loop, continue goes on to the condition, so FindNextFileW still
                // moves to the next entry.
                continue;
            }
            std::string path = folder + "\\" + name;
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                RemoveTree(path);
            } else {
                // DeleteFileW refuses a read-only file, so the attribute is cleared first.
                SetFileAttributesW(WidePath(path).c_str(), FILE_ATTRIBUTE_NORMAL);
                DeleteFileW(WidePath(path).c_str());
            }
        } while (FindNextFileW(search, &found));
        // An open search keeps the folder in use, so it has to be closed before the folder is
        // removed.
        FindClose(search);
    }
    RemoveDirectoryW(WidePath(folder).c_str());
}

// Makes one level only, so the parent must exist. A folder that is already there is left as it is.
static void MakeFolder(const std::string& folder) {
    CreateDirectoryW(WidePath(folder).c_str(), nullptr);
}

// Reads a quoted value starting at text[at] == '"'; returns the index after it.
static size_t ReadQuoted(const std::string& text, size_t at, std::string* value) {
    size_t i = at + 1;
    while (i < text.size() && text[i] != '"') {
        // A backslash as the very last character has nothing to escape and is taken literally.
        if (text[i] != '\\' || i + 1 >= text.size()) {
            *value += text[i++];
            continue;
        }
        char next = text[i + 1];
        if (next == 't') {
            *value += '\t';
        } else if (next == 'n') {
            *value += '\n';
        } else if (next == 'r') {
            *value += '\r';
        } else if (next == 'x' && i + 3 < text.size()) {
            *value += (char)(HexDigitValue(text[i + 2]) * 16 + HexDigitValue(text[i + 3]));
            // This escape is four characters long: two are skipped here and two below. With the
            // backslash at 10, the digits are at 12 and 13 and reading goes on at 14.
            i += 2;
        } else {
            *value += next;
        }
        i += 2;
    }
    // Without a closing quote this is one past the end of the text, which ends the caller's loop
    // as well.
    return i + 1;
}

// Splits a line such as: 120 box caption="A b" shown=1. That gives time 120, event "box" and the
// fields caption and shown in their order. A line without a space yields only its time.
static PlayerEvent ParseLogLine(const std::string& line) {
    PlayerEvent event;
    size_t space = line.find(' ');
    // The conversion stops at the first character that is not a digit, so the whole line can be
    // passed; a line that starts with no number gets time 0.
    event.time = (unsigned)strtoul(line.c_str(), nullptr, 10);
    if (space == std::string::npos) {
        return event;
    }
    size_t at = space + 1;
    size_t end = line.find(' ', at);
    event.event = line.substr(at, end == std::string::npos ? std::string::npos : end - at);
    at = end == std::string::npos ? line.size() : end + 1;
    while (at < line.size()) {
        size_t equals = line.find('=', at);
        size_t nextSpace = line.find(' ', at);
        // A word is bare when the next space comes before the next '=', or when no '=' is left. If
        // a line has several such words, the last one stays in flag.
        if (equals == std::string::npos || (nextSpace != std::string::npos && nextSpace < equals)) {
            size_t stop = nextSpace == std::string::npos ? line.size() : nextSpace;
            event.flag = line.substr(at, stop - at);
            at = stop + 1;
            continue;
        }
        std::string key = line.substr(at, equals - at);
        std::string value;
        if (equals + 1 < line.size() && line[equals + 1] == '"') {
            // ReadQuoted stops just after the closing quote; one more step passes the space before
            // the next key.
            at = ReadQuoted(line, equals + 1, &value) + 1;
        } else {
            size_t stop = line.find(' ', equals);
            // Without this, npos + 1 would wrap to 0 and the loop would start again at the head of
            // the line.
            stop = stop == std::string::npos ? line.size() : stop;
            value = line.substr(equals + 1, stop - equals - 1);
            at = stop + 1;
        }
        event.fields.emplace_back(key, value);
    }
    return event;
}

// The first field wins when a key is repeated. An absent field and one with an empty value look
// the same here; only the fields list tells them apart.
std::string PlayerEvent::Field(const std::string& key) const {
    for (const auto& field : fields) {
        if (field.first == key) {
            return field.second;
        }
    }
    return std::string();
}

// Base 0 lets the prefix decide: "0x10" is 16 and "16" is 16, but a leading zero means octal, so
// "010" is 8. Values beyond a 32-bit long are clamped.
long PlayerEvent::Number(const std::string& key) const {
    return strtol(Field(key).c_str(), nullptr, 0);
}

// The value for a missing event is the largest unsigned, so it compares as later than any real
// stamp. Check for it before using the result as a time limit.
unsigned PlayerRun::TimeOf(const std::string& event) const {
    const PlayerEvent* found = First(event);
    return found ? found->time : ~0u;
}

// The pointer leads into run.events, so it lasts only as long as the run does and that vector is
// not changed.
const PlayerEvent* PlayerRun::First(const std::string& event) const {
    for (const PlayerEvent& line : events) {
        if (line.event == event) {
            return &line;
        }
    }
    return nullptr;
}

// Returns copies, which stay valid after the run is gone.
std::vector<PlayerEvent> PlayerRun::All(const std::string& event) const {
    std::vector<PlayerEvent> found;
    for (const PlayerEvent& line : events) {
        if (line.event == event) {
            found.push_back(line);
        }
    }
    return found;
}

std::string PlayerRun::LogText() const {
    std::string text;
    for (const std::string& line : log) {
        text += line + "\n";
    }
    return text;
}

// Every line goes into events, so an index there equals the index in log; messages, boxes and
// volumes are extra typed views of three event names. It appends, so it must run once on a fresh
// run.
static void ReadEvents(PlayerRun* run) {
    for (const std::string& line : run->log) {
        PlayerEvent event = ParseLogLine(line);
        run->events.push_back(event);
        if (event.event == "msg") {
            // The values are matched by position, so their order must follow the members of
            // HostMessage; the same holds for BoxSeen and VolumeSample below.
            run->messages.push_back(
                HostMessage{event.time, (unsigned)strtoul(event.Field("id").c_str(), nullptr, 0),
                            (int)event.Number("w"), (int)event.Number("l"), (int)event.Number("r"),
                            event.Field("from") == "host"});
        } else if (event.event == "box") {
            // The time comes from the "called" field, not from the line's own stamp.
            run->boxes.push_back(BoxSeen{(unsigned)event.Number("called"), event.Field("caption"),
                                         event.Field("text"), event.Field("owner") == "player",
                                         (unsigned)event.Number("type"), event.Number("volume"),
                                         event.Field("shown") == "1",
                                         event.Field("thread") == "host"});
        } else if (event.event == "volume") {
            run->volumes.push_back(VolumeSample{event.time, event.Number("value")});
        }
    }
}

// Accepts "\n" and "\r\n" ends and keeps blank lines: "a\r\n\r\nb\n" gives "a", "" and "b". The
// final line end adds no empty line.
static std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

static bool CopyInto(const std::string& from, const std::string& to) {
    // FALSE lets the copy replace a file that is already there.
    return CopyFileW(WidePath(from).c_str(), WidePath(to).c_str(), FALSE) != 0;
}

// Returns the player's exit code, -2 when it could not be started, or -1 when the wait failed or
// timed out. The code is cast to int, so an access violation (0xC0000005) shows up as -1073741819.
// A note in the log tells a timeout from a player that itself ended with -1.
static int StartAndWait(const std::string& folder, DWORD timeoutMs, SetupNotes* notes) {
    // The quotes keep a folder name with spaces in one piece. The script name is relative because
    // the process starts with the run's folder as its current directory.
    std::wstring command = L"\"" + WidePath(folder) + L"\\player.exe\" script.txt";
    STARTUPINFOW startup;
    memset(&startup, 0, sizeof(startup));
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process;
    memset(&process, 0, sizeof(process));
    // CreateProcessW may write into the command line, so it gets a writable, terminated copy.
    std::vector<wchar_t> line(command.begin(), command.end());
    line.push_back(L'\0');
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        WidePath(folder).c_str(), &startup, &process)) {
        // The code is fetched before the note is built, since later calls may overwrite it.
        const DWORD error = GetLastError();
        NoteFailure(notes, "CreateProcessW", error, folder + "\\player.exe");
        return -2;
    }
    int exitCode = -1;
    const DWORD waited = WaitForSingleObject(process.hProcess, timeoutMs);
    if (waited == WAIT_OBJECT_0) {
        DWORD code = 0;
        if (!GetExitCodeProcess(process.hProcess, &code)) {
            const DWORD error = GetLastError();
            NoteFailure(notes, "GetExitCodeProcess", error, folder + "\\player.exe");
        }
        exitCode = (int)code;
    } else {
        if (waited == WAIT_FAILED) {
            const DWORD error = GetLastError();
            NoteFailure(notes, "WaitForSingleObject", error, folder + "\\player.exe");
        } else {
            notes->push_back("0 harness step=timeout ms=" + std::to_string(timeoutMs) +
                             " path=" + QuotedPath(folder + "\\player.exe"));
        }
        if (!TerminateProcess(process.hProcess, 1)) {
            const DWORD error = GetLastError();
            NoteFailure(notes, "TerminateProcess", error, folder + "\\player.exe");
        }
        // TerminateProcess returns before the process is gone. This wait gives it up to five
        // seconds to end and release its files before the log is read.
        WaitForSingleObject(process.hProcess, 5000);
    }
    // Both handles belong to this function. Closing them does not end a process; it only lets the
    // system drop its record of one.
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return exitCode;
}

// Looks only at the first mixer device and asks each of its destinations for its type. No device,
// or one that cannot be opened, counts as no speakers.
bool HasSpeakers() {
    MIXERCAPSA caps;
    memset(&caps, 0, sizeof(caps));
    if (mixerGetDevCapsA(0, &caps, sizeof(caps)) != MMSYSERR_NOERROR) {
        return false;
    }
    HMIXER mixer = nullptr;
    if (mixerOpen(&mixer, 0, 0, 0, 0) != MMSYSERR_NOERROR) {
        return false;
    }
    bool found = false;
    for (DWORD destination = 0; destination < caps.cDestinations && !found; ++destination) {
        MIXERLINEA line;
        memset(&line, 0, sizeof(line));
        line.cbStruct = sizeof(line);
        line.dwDestination = destination;
        // The component type is read only when the query succeeded, because of the short-circuit.
        // The first speakers line ends the loop.
        found = mixerGetLineInfoA((HMIXEROBJ)mixer, &line, MIXER_GETLINEINFOF_DESTINATION) ==
                    MMSYSERR_NOERROR &&
                line.dwComponentType == MIXERLINE_COMPONENTTYPE_DST_SPEAKERS;
    }
    mixerClose(mixer);
    return found;
}

// The setup's notes go after the player's own lines, so the log's indexes
// stay the player's.
static PlayerRun FinishRun(PlayerRun run, int exitCode, const SetupNotes& notes) {
    run.exitCode = exitCode;
    run.log = SplitLines(ReadWholeFile(WidePath(run.folder + "\\player.log")));
    run.log.insert(run.log.end(), notes.begin(), notes.end());
    run.ini = ReadWholeFile(WidePath(run.folder + "\\Plugins\\plugin.ini"));
    // Comes after the notes are added, so that they become events as well.
    ReadEvents(&run);
    return run;
}

std::string RunFolder(const std::string& name) {
    // Asked once per process, so a name leads to the same folder for the whole test program, even
    // if the audio devices change meanwhile. A nextStart run relies on that to find its folder.
    static const bool speakers = HasSpeakers();
    return WorkFolder() + "\\" + name + (speakers ? "-speakers" : "");
}

PlayerRun RunPlayer(const PlayerSetup& setup) {
    PlayerRun run;
    run.folder = RunFolder(setup.name);
    SetupNotes notes;
    // A later start uses only the name, script and timeout of the setup. The INI text, files,
    // folders and DLL choice are ignored, and no "dll" line is put before the script.
    if (setup.nextStart) {
        std::string script;
        for (const std::string& line : setup.script) {
            script += line + "\n";
        }
        WriteWholeFile(run.folder + "\\script.txt", script, &notes);
        const int exitCode = StartAndWait(run.folder, setup.timeoutMs, &notes);
        return FinishRun(run, exitCode, notes);
    }
    // The wipe comes first, so nothing from an earlier run can pass for a result of this one. Then
    // both levels are made in turn, as MakeFolder makes only one.
    RemoveTree(run.folder);
    MakeFolder(WorkFolder());
    MakeFolder(run.folder);
    std::string bin = BinFolder();
    // A failed copy is noted and the run goes on, so one log can show both the copy that failed
    // and the start that failed because of it.
    const auto copy = [&](const std::string& from, const std::string& to) {
        if (!CopyInto(from, to)) {
            const DWORD error = GetLastError();
            NoteFailure(&notes, "CopyFileW", error, to);
        }
    };
    copy(bin + "\\player.exe", run.folder + "\\player.exe");
    std::string script;
    if (setup.makePluginsFolder) {
        MakeFolder(run.folder + "\\Plugins");
        // The copy has the same name whatever dllFile says, so a test plug-in stands in the
        // shipped one's place.
        copy(bin + "\\" + setup.dllFile, run.folder + "\\Plugins\\gen_vorlap.dll");
    } else {
        MakeFolder(run.folder + "\\Loader");
        copy(bin + "\\" + setup.dllFile, run.folder + "\\Loader\\gen_vorlap.dll");
        // Goes ahead of the setup's own lines, which are appended to the same script further down.
        script += "dll Loader\\gen_vorlap.dll\n";
    }
    if (setup.makePluginsFolder && setup.writeIni) {
        WriteWholeFile(run.folder + "\\Plugins\\plugin.ini", setup.ini);
    }
    // Made before the files, because writing a file does not create its folder.
    for (const std::string& folder : setup.folders) {
        MakeFolder(run.folder + "\\" + folder);
    }
    for (const auto& file : setup.files) {
        WriteWholeFile(run.folder + "\\" + file.first, file.second);
    }
    for (const std::string& line : setup.script) {
        script += line + "\n";
    }
    WriteWholeFile(run.folder + "\\script.txt", script, &notes);
    const int exitCode = StartAndWait(run.folder, setup.timeoutMs, &notes);
    return FinishRun(run, exitCode, notes);
}

// Reads the disk at the time of the call, so use it before another run of the same name wipes or
// changes the folder.
std::string RunFile(const PlayerRun& run, const std::string& relative) {
    return ReadWholeFile(WidePath(run.folder + "\\" + relative));
}

// A folder counts as there too, since only the attributes are asked for.
bool RunFileThere(const PlayerRun& run, const std::string& relative) {
    return GetFileAttributesW(WidePath(run.folder + "\\" + relative).c_str()) !=
           INVALID_FILE_ATTRIBUTES;
}

// Calls whose argument is shown even when it is 0: call 211 with 0 becomes "U211:0", while call
// 125 with 0 is just "U125".
static bool TakesArgument(int call) {
    return call == 121 || call == 106 || call == 211;
}

// Takes the first match only; later seeks from the same thread do not change the answer.
int RestoredSeek(const PlayerRun& run) {
    for (const HostMessage& m : run.messages) {
        if (m.fromHostThread && m.message == WM_USER && m.lParam == 106) {
            return m.wParam;
        }
    }
    return -1;
}

// Both time limits are inclusive, and the defaults take in the whole run.
std::vector<std::string> MessageTrace(const PlayerRun& run, unsigned fromTime, unsigned toTime) {
    std::vector<std::string> trace;
    for (const HostMessage& m : run.messages) {
        if (m.time < fromTime || m.time > toTime) {
            continue;
        }
        std::string item;
        if (m.message == WM_USER) {
            item = "U" + std::to_string(m.lParam);
            if (TakesArgument(m.lParam) || m.wParam != 0) {
                item += ":" + std::to_string(m.wParam);
            }
        } else if (m.message == WM_COMMAND) {
            // The low word is the command's id; the high word says where it came from and is
            // dropped. A wParam of 0x19C6D gives "C40045".
            item = "C" + std::to_string(m.wParam & 0xFFFF);
        } else {
            // The longest text is "M0x" with eight digits and the terminator, 12 characters.
            char hex[16];
            snprintf(hex, sizeof(hex), "M0x%X", m.message);
            item = hex;
        }
        trace.push_back(item);
    }
    return trace;
}

std::string JoinTrace(const std::vector<std::string>& trace) {
    std::string text;
    for (const std::string& item : trace) {
        text += (text.empty() ? "" : " ") + item;
    }
    return text;
}

// Strips spaces and tabs only; a text of nothing else gives an empty string.
static std::string TrimmedCopy(const std::string& text) {
    size_t start = text.find_first_not_of(" \t");
    if (start == std::string::npos) {
        return std::string();
    }
    size_t end = text.find_last_not_of(" \t");
    return text.substr(start, end - start + 1);
}

// The comparison minds case, unlike the one for section names.
bool IsAddedKey(const std::string& key) {
    for (const char* added : {"Save Mark", "Fade Volume", "Restore Crashes", "Writer"}) {
        if (key == added) {
            return true;
        }
    }
    return false;
}

std::vector<std::pair<std::string, std::string>> IniSection(const std::string& iniText,
                                                            const std::string& section) {
    std::vector<std::pair<std::string, std::string>> keys;
    for (const auto& key : IniSectionWithMarks(iniText, section)) {
        // The filter applies only to "Vorlap"; in other sections, keys with these names are kept.
        if (lstrcmpiA(section.c_str(), "Vorlap") != 0 || !IsAddedKey(key.first)) {
            keys.push_back(key);
        }
    }
    return keys;
}

// Keys before the first section header are skipped. If a section appears twice, the keys of both
// parts are returned, and repeated keys are all kept.
std::vector<std::pair<std::string, std::string>> IniSectionWithMarks(const std::string& iniText,
                                                                     const std::string& section) {
    std::vector<std::pair<std::string, std::string>> keys;
    bool inside = false;
    for (const std::string& line : SplitLines(iniText)) {
        std::string trimmed = TrimmedCopy(line);
        if (!trimmed.empty() && trimmed[0] == '[') {
            size_t close = trimmed.find(']');
            // A header without its closing bracket takes the rest of the line as its name. For "[
            // Vorlap ]" the bracket is at 9, so 8 characters are taken and then trimmed.
            std::string name =
                trimmed.substr(1, close == std::string::npos ? std::string::npos : close - 1);
            inside = lstrcmpiA(TrimmedCopy(name).c_str(), section.c_str()) == 0;
            continue;
        }
        size_t equals = line.find('=');
        if (!inside || equals == std::string::npos) {
            continue;
        }
        // Splits at the first '=', so "a=b=c" gives the key "a" and the value "b=c". Only the key
        // is trimmed; spaces in the value are kept so a test can see them.
        keys.emplace_back(TrimmedCopy(line.substr(0, equals)), line.substr(equals + 1));
    }
    return keys;
}

// Works on its own copy of keys, so the caller's list is unchanged. If changes names a key twice,
// the later value wins.
IniKeys Changed(IniKeys keys, const IniKeys& changes) {
    for (const auto& change : changes) {
        auto same = std::find_if(keys.begin(), keys.end(),
                                 [&](const auto& key) { return key.first == change.first; });
        if (same == keys.end()) {
            keys.push_back(change);
        } else {
            same->second = change.second;
        }
    }
    return keys;
}

std::string VorlapIni(const IniKeys& keys) {
    std::string text = "[Vorlap]\r\n";
    for (const auto& key : keys) {
        text += key.first + "=" + key.second + "\r\n";
    }
    return text;
}

std::string IniValue(const std::string& iniText, const std::string& key) {
    for (const auto& entry : IniSectionWithMarks(iniText, "Vorlap")) {
        if (entry.first == key) {
            return entry.second;
        }
    }
    return "<none>";
}

std::string SavedText(const PlayerEvent& ini) {
    const std::string point = ini.Field("point");
    // An empty point field counts the same as none, so the settings text is used then.
    return point.empty() ? ini.Field("text") : point;
}
