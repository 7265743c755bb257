#include "settings/session_marks.h"

#include <windows.h>
#include <string.h>

// Not in the headers for Windows XP; Vista and later grant it where the
// full query right is refused (a player run as administrator).
static const DWORD kQueryLimitedInformation = 0x1000;

// How long a session lives past its restore before a crash no longer counts
// against the point it restored.
static const DWORD kRestoreTrial = 10000;

// Room for this session's lines: "Fade Volume" and "Restore Crashes".
static const int kSessionLinesSize = 64;

struct SessionMarks {
    uint64_t newest;  // the newest mark seen or written
    StoreMarks found; // the added lines of the store loaded at init
    uint8_t fading;
    uint32_t fadeVolume;
    uint8_t restoring;
    int32_t restoreCrashes;
    DWORD restoredAt;
    char storedLines[kSessionLinesSize]; // this session's lines as the newest store holds them
    uint8_t storedLinesKnown;
    char writer[kWriterTextSize];
};

static SessionMarks g_sessionMarks;

void NoteStoreMark(uint64_t mark) {
    if (mark > g_sessionMarks.newest) {
        g_sessionMarks.newest = mark;
    }
}

static bool AppendNumberLine(char* text, size_t size, const char* key, uint64_t value) {
    char number[kMarkTextSize];
    FormatMark(value, number);
    return AppendSectionLine(text, size, key, number);
}

// The session lines for the state given, appended to a section text.
static bool AppendLinesOf(uint8_t fading, uint32_t fadeVolume, uint8_t restoring,
                          int32_t restoreCrashes, char* text, size_t size) {
    if (fading && !AppendNumberLine(text, size, kFadeVolumeKey, fadeVolume)) {
        return false;
    }
    return !restoring || AppendNumberLine(text, size, kRestoreCrashesKey, (uint32_t)restoreCrashes);
}

// The session lines for the state given, as a section text of their own.
static void FormatSessionLines(uint8_t fading, uint32_t fadeVolume, uint8_t restoring,
                               int32_t restoreCrashes, char* text, size_t size) {
    text[0] = '\0';
    text[1] = '\0';
    AppendLinesOf(fading, fadeVolume, restoring, restoreCrashes, text, size);
}

static void CurrentSessionLines(char* text, size_t size) {
    const SessionMarks& m = g_sessionMarks;
    FormatSessionLines(m.fading, m.fadeVolume, m.restoring, m.restoreCrashes, text, size);
}

void NoteLoadedMarks(const StoreMarks& marks) {
    SessionMarks& m = g_sessionMarks;
    m.found = marks;
    FormatSessionLines(marks.fading, marks.fadeVolume, marks.restoring, marks.restoreCrashes,
                       m.storedLines, sizeof(m.storedLines));
    m.storedLinesKnown = 1;
}

bool FoundFadeVolume(uint32_t* volume) {
    *volume = g_sessionMarks.found.fadeVolume;
    return g_sessionMarks.found.fading != 0;
}

int32_t CrashedRestores() {
    const StoreMarks& found = g_sessionMarks.found;
    return found.restoring ? found.restoreCrashes + 1 : 0;
}

void BeginFadeMark(uint32_t volume) {
    g_sessionMarks.fadeVolume = volume;
    g_sessionMarks.fading = 1;
}

void EndFadeMark() {
    g_sessionMarks.fading = 0;
}

void BeginRestoreMark() {
    SessionMarks& m = g_sessionMarks;
    m.restoreCrashes = CrashedRestores();
    m.restoredAt = GetTickCount();
    m.restoring = 1;
}

void EndRestoreMark() {
    g_sessionMarks.restoring = 0;
}

bool RestoreMarkExpired() {
    const SessionMarks& m = g_sessionMarks;
    return m.restoring && GetTickCount() - m.restoredAt >= kRestoreTrial;
}

bool AppendSessionLines(char* text, size_t size) {
    const SessionMarks& m = g_sessionMarks;
    return AppendLinesOf(m.fading, m.fadeVolume, m.restoring, m.restoreCrashes, text, size);
}

static uint64_t ClockNow() {
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    return (uint64_t)now.dwHighDateTime << 32 | now.dwLowDateTime;
}

bool AppendSaveMark(char* text, size_t size, bool withWriter) {
    SessionMarks& m = g_sessionMarks;
    const uint64_t mark = NextMark(m.newest, ClockNow());
    char number[kMarkTextSize];
    FormatMark(mark, number);
    if (!AppendSectionLine(text, size, kSaveMarkKey, number) ||
        (withWriter && !AppendSectionLine(text, size, kWriterKey, ThisWriter()))) {
        return false;
    }
    m.newest = mark;
    return true;
}

bool SessionLinesChanged() {
    const SessionMarks& m = g_sessionMarks;
    char lines[kSessionLinesSize];
    CurrentSessionLines(lines, sizeof(lines));
    return !m.storedLinesKnown || !SameSectionText(lines, m.storedLines);
}

void NoteSessionLinesStored(bool stored) {
    SessionMarks& m = g_sessionMarks;
    CurrentSessionLines(m.storedLines, sizeof(m.storedLines));
    m.storedLinesKnown = stored ? 1 : 0;
}

static bool ProcessStart(HANDLE process, uint64_t* start) {
    FILETIME created, exited, kernel, user;
    if (!GetProcessTimes(process, &created, &exited, &kernel, &user)) {
        return false;
    }
    *start = (uint64_t)created.dwHighDateTime << 32 | created.dwLowDateTime;
    return true;
}

// A process id alone may be given to a new process once the old one has
// ended; with its start time it names one process for good.
const char* ThisWriter() {
    SessionMarks& m = g_sessionMarks;
    if (m.writer[0] == '\0') {
        uint64_t start = 0;
        ProcessStart(GetCurrentProcess(), &start);
        FormatMark(GetCurrentProcessId(), m.writer);
        const size_t at = strlen(m.writer);
        m.writer[at] = ' ';
        FormatMark(start, m.writer + at + 1);
    }
    return m.writer;
}

bool WriterRunsElsewhere(const char* writer) {
    if (writer[0] == '\0' || strcmp(writer, ThisWriter()) == 0) {
        return false;
    }
    const char* blank = strchr(writer, ' ');
    char idText[kMarkTextSize];
    uint64_t id = 0;
    uint64_t start = 0;
    if (blank == 0 || (size_t)(blank - writer) >= sizeof(idText)) {
        return false;
    }
    memcpy(idText, writer, (size_t)(blank - writer));
    idText[blank - writer] = '\0';
    if (!ParseMark(idText, &id) || !ParseMark(blank + 1, &start) || id > 0xFFFFFFFFu) {
        return false;
    }
    HANDLE process = OpenProcess(kQueryLimitedInformation, FALSE, (DWORD)id);
    if (process == 0) {
        process = OpenProcess(PROCESS_QUERY_INFORMATION, FALSE, (DWORD)id);
    }
    // One that cannot be asked is taken for gone: a leftover of a crash is
    // worth more than the rare player of another account on this folder.
    if (process == 0) {
        return false;
    }
    DWORD code = 0;
    uint64_t started = 0;
    const bool runs = GetExitCodeProcess(process, &code) && code == STILL_ACTIVE &&
                      ProcessStart(process, &started) && started == start;
    CloseHandle(process);
    return runs;
}
