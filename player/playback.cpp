#include "player/playback.h"

#include <string.h>

#include "player/host_messages.h"
#include "player/log.h"
#include "player/wide_text.h"

Playback g_playback;

// While playing, the ticks since the mark are added: a mark of 5000 taken at tick 1000 gives 5250
// at tick 1250. In the other states the clock is left out, so a paused position stands still.
int PositionNow() {
    const Playback& p = g_playback;
    if (p.state == kPlaying) {
        return p.positionAtMark + (int)(Now() - p.markTick);
    }
    return p.positionAtMark;
}

// Position and tick are taken together, because PositionNow adds the time since the one to the
// other; an old tick would count elapsed time twice.
static void SetPosition(int position) {
    g_playback.positionAtMark = position;
    g_playback.markTick = Now();
}

// The position is read before the state changes, since PositionNow depends on the state. Pausing
// 300 ticks after a mark of 1000 stores 1300; read after the switch it would fall back to 1000.
static void SetState(int state) {
    int position = PositionNow();
    g_playback.state = state;
    SetPosition(position);
}

static bool HasFile(int index) {
    const Playback& p = g_playback;
    return p.fileMessages && index >= 0 && index < (int)p.files.size() && !p.files[index].empty();
}

// The real player answers with its own buffer, which its next answer
// overwrites: the plug-in must copy the text at once. A Unicode player keeps
// its names in UTF-16 and converts them for the ANSI answer, in which every
// letter the code page lacks comes as '?'.
static LRESULT EntryFileAnswer(int index) {
    static char answer[4096];
    if (!HasFile(index)) {
        return 0;
    }
    lstrcpynA(answer, AnsiOf(WideOf(g_playback.files[index])).c_str(), sizeof(answer));
    return (LRESULT)answer;
}

static LRESULT EntryFileWideAnswer(int index) {
    static wchar_t answer[4096];
    if (!g_playback.fileMessagesWide || !HasFile(index)) {
        return 0;
    }
    lstrcpynW(answer, WideOf(g_playback.files[index]).c_str(), 4096);
    return (LRESULT)answer;
}

LRESULT AnswerUserCall(WPARAM argument, LPARAM call) {
    Playback& p = g_playback;
    switch (call) {
    case kPlaylistLengthQuery:
        return p.fileMessages ? (LRESULT)p.playlist.size() : 0;
    case kEntryFileQuery:
        return EntryFileAnswer((int)argument);
    case kEntryFileWideQuery:
        return EntryFileWideAnswer((int)argument);
    case kPlaylistIndexQuery:
        return p.current;
    case kPositionQuery:
        return p.state == kStopped ? -1 : PositionNow();
    case kPlayStateQuery:
        return p.state;
    case kShuffleQuery:
        return p.shuffle;
    case kSettingsFolderQuery:
        return p.settingsFolder;
    case kSelectEntryCall: {
        int index = (int)argument;
        if (index >= 0 && index < (int)p.playlist.size()) {
            p.current = index;
        }
        return 0;
    }
    case kJumpToTimeCall: {
        if (p.state == kStopped) {
            return -1;
        }
        int position = (int)argument;
        SetPosition(position < 0 ? 0 : position);
        return 0;
    }
    default:
        return 0;
    }
}

// Two pages: the first readable and full of letters without a NUL, the
// second not readable at all. Returns the first page.
static char* TextRunningIntoNoAccess() {
    SYSTEM_INFO system;
    GetSystemInfo(&system);
    const DWORD page = system.dwPageSize;
    char* pages = (char*)VirtualAlloc(nullptr, 2 * page, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
    if (!pages) {
        return nullptr;
    }
    memset(pages, 'A', page);
    DWORD old = 0;
    VirtualProtect(pages + page, page, PAGE_NOACCESS, &old);
    return pages;
}

void SetSettingsFolderAnswer(const std::string& mode, const std::string& path) {
    // The text lives as long as the player: the plug-in reads it in place.
    static std::string text;
    Playback& p = g_playback;
    // Cleared first, so an unknown mode or a failed allocation leaves the answer at 0.
    p.settingsFolder = 0;
    if (mode == "in" || mode == "missing") {
        text = path;
        p.settingsFolder = (LRESULT)text.c_str();
    } else if (mode == "bad-pointer") {
        p.settingsFolder =
            (LRESULT)VirtualAlloc(nullptr, 1, MEM_RESERVE | MEM_COMMIT, PAGE_NOACCESS);
    } else if (mode == "unterminated") {
        p.settingsFolder = (LRESULT)TextRunningIntoNoAccess();
    } else if (mode == "unterminated-at-edge") {
        SYSTEM_INFO system;
        GetSystemInfo(&system);
        char* pages = TextRunningIntoNoAccess();
        // The text starts 100 bytes before the unreadable page: with 4096-byte pages at offset
        // 3996, so a reader meets 100 letters and then faults.
        p.settingsFolder = pages ? (LRESULT)(pages + system.dwPageSize - 100) : 0;
    }
}

// Where an entry at place at stands once from has moved to to.
static int AfterMove(int at, int from, int to) {
    if (at == from) {
        return to;
    }
    // Moving 1 to 3 brings the entries at 2 and 3 down to 1 and 2; moving 3 to 1 takes those at 1
    // and 2 up to 2 and 3.
    if (from < at && at <= to) {
        return at - 1;
    }
    if (to <= at && at < from) {
        return at + 1;
    }
    return at;
}

void MovePlaylistEntry(int from, int to) {
    Playback& p = g_playback;
    const int size = (int)p.playlist.size();
    if (from < 0 || from >= size || to < 0 || to >= size) {
        return;
    }
    // Both lists get the same move so that one index keeps naming an entry and its file. The place
    // counts in the finished list: A B C D with 0 moved to 2 becomes B C D, then B C A D.
    for (std::vector<std::string>* list : {&p.playlist, &p.files}) {
        std::string moved = (*list)[from];
        list->erase(list->begin() + from);
        list->insert(list->begin() + to, moved);
    }
    p.current = AfterMove(p.current, from, to);
    p.loaded = AfterMove(p.loaded, from, to);
}

bool PressPlayerButton(WPARAM id) {
    Playback& p = g_playback;
    if (id == kPlayButton) {
        if (p.state == kPaused && p.loaded == p.current) {
            SetState(kPlaying);
        } else if (!p.playlist.empty()) {
            // A fresh start sets the state directly, as SetState would carry the old position over
            // only for it to be dropped.
            p.state = kPlaying;
            p.loaded = p.current;
            SetPosition(0);
        }
        return true;
    }
    if (id == kPauseButton) {
        if (p.state == kPlaying) {
            SetState(kPaused);
        } else if (p.state == kPaused) {
            SetState(kPlaying);
        }
        return true;
    }
    if (id == kStopButton) {
        p.state = kStopped;
        SetPosition(0);
        return true;
    }
    return false;
}

std::string PlayerTitle() {
    const Playback& p = g_playback;
    if (p.current < 0 || p.current >= (int)p.playlist.size()) {
        return "Winamp";
    }
    std::string title = std::to_string(p.current + 1) + ". " + p.playlist[p.current] + " - Winamp";
    if (p.state == kPaused) {
        title += " [Paused]";
    } else if (p.state != kPlaying) {
        title += " [Stopped]";
    }
    return title;
}

// Turned by letters (UTF-16 units), as a Unicode player turns its title.
std::string ShownTitle() {
    const Playback& p = g_playback;
    if (!p.scrolling) {
        return PlayerTitle();
    }
    const std::wstring ring = WideOf(PlayerTitle() + " *** ");
    const size_t by = p.scrollSteps % ring.size();
    return Utf8Of(ring.substr(by) + ring.substr(0, by));
}

// The window is a Unicode one, so Windows gives the plug-in's GetWindowTextA
// the title in the code page, with '?' for each letter it lacks.
void ShowPlayerTitle(HWND window) {
    static std::string shown;
    std::string title = ShownTitle();
    if (window == nullptr || title == shown) {
        return;
    }
    shown = title;
    SetWindowTextW(window, WideOf(title).c_str());
    LogEvent("title", "text=" + Quote(title));
}
