// The startup restore's conversation with the player, checked inside the test
// process: a window of this thread stands in for the player's main window,
// answers the queries and buttons by the player's rules, and records every
// message it gets; the refusal's box is read and closed by a hook on this
// thread. Each case compares the whole recorded sequence with its table
// entry. Threads, the real descriptor, quit and unload stay with the runs in
// the simulated player.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "restore/restore_playback.h"
#include "settings/settings.h"
#include "host/host_player.h"

namespace {

// The player's numbers, written down here on their own so that a wrong number
// in the plug-in shows as a message this window does not know.
const LPARAM kSelectEntry = 121;
const LPARAM kPlayState = 104;
const LPARAM kPosition = 105;
const LPARAM kJumpToTime = 106;
const LPARAM kPlaylistIndex = 125;
const LPARAM kShuffle = 250;
const WPARAM kButtonPlay = 40045;
const WPARAM kButtonPause = 40046;
const WPARAM kButtonStop = 40047;

const int kStopped = 0;
const int kPlaying = 1;
const int kPaused = 3;

const char* const kPlaylist[] = {"Some Artist - Alpha", "Some Artist - Beta", "Some Artist - Gamma",
                                 "Some Artist - Delta", "Some Artist - Epsilon"};
const int kEntries = sizeof(kPlaylist) / sizeof(kPlaylist[0]);

struct FakePlayer {
    HWND window;
    int current;
    int state;
    int loaded; // the entry Play last started
    int position;
    int shuffle;
    std::vector<std::string> seen;
};

FakePlayer g_player;

void ShowTitle() {
    const FakePlayer& p = g_player;
    std::string title = "Winamp";
    if (p.current >= 0 && p.current < kEntries) {
        title = std::to_string(p.current + 1) + ". " + kPlaylist[p.current] + " - Winamp";
        if (p.state == kPaused) {
            title += " [Paused]";
        } else if (p.state != kPlaying) {
            title += " [Stopped]";
        }
    }
    SetWindowTextA(p.window, title.c_str());
}

LRESULT AnswerUserCall(WPARAM argument, LPARAM call) {
    FakePlayer& p = g_player;
    switch (call) {
    case kPlaylistIndex:
        return p.current;
    case kPlayState:
        return p.state;
    case kPosition:
        return p.state == kStopped ? -1 : p.position;
    case kShuffle:
        return p.shuffle;
    case kSelectEntry:
        if ((int)argument >= 0 && (int)argument < kEntries) {
            p.current = (int)argument;
        }
        return 0;
    case kJumpToTime:
        if (p.state == kStopped) {
            return -1;
        }
        p.position = (int)argument < 0 ? 0 : (int)argument;
        return 0;
    default:
        return 0;
    }
}

// Play resumes a pause on the entry it started and otherwise starts the
// selected entry from its beginning.
void PressButton(WPARAM button) {
    FakePlayer& p = g_player;
    if (button == kButtonPlay) {
        if (p.state == kPaused && p.loaded == p.current) {
            p.state = kPlaying;
        } else {
            p.state = kPlaying;
            p.loaded = p.current;
            p.position = 0;
        }
    } else if (button == kButtonPause) {
        if (p.state == kPlaying) {
            p.state = kPaused;
        } else if (p.state == kPaused) {
            p.state = kPlaying;
        }
    } else if (button == kButtonStop) {
        p.state = kStopped;
        p.position = 0;
    }
}

// "U121:2" for a call with an argument, "U125" for a bare query, "C40045" for
// a button; anything else from WM_USER up as its number.
std::string Describe(UINT message, WPARAM w, LPARAM l) {
    if (message == WM_COMMAND) {
        std::string item = "C" + std::to_string(w);
        return l == 0 ? item : item + "/" + std::to_string(l);
    }
    if (message == WM_USER) {
        std::string item = "U" + std::to_string(l);
        if (w != 0 || l == kSelectEntry || l == kJumpToTime) {
            item += ":" + std::to_string((int)w);
        }
        return item;
    }
    return "M" + std::to_string(message) + ":" + std::to_string(w) + ":" + std::to_string(l);
}

LRESULT CALLBACK FakePlayerProc(HWND window, UINT message, WPARAM w, LPARAM l) {
    // Registered messages (0xC000 up) belong to the system, not to the plug-in.
    if (message == WM_COMMAND || (message >= WM_USER && message < 0xC000)) {
        g_player.seen.push_back(Describe(message, w, l));
    }
    if (message == WM_USER) {
        LRESULT answer = AnswerUserCall(w, l);
        ShowTitle();
        return answer;
    }
    if (message == WM_COMMAND) {
        PressButton(w);
        ShowTitle();
        return 0;
    }
    return DefWindowProcA(window, message, w, l);
}

// The message box being shown, as this thread's hook saw it created, and
// whether its activation has been recorded. As the box goes away, Wine may
// report the activation of no window at all (a null handle, on a busy
// machine), so a null box must never match it.
HWND g_box;
bool g_boxRecorded;

std::string TextOf(HWND window) {
    char text[512];
    text[0] = '\0';
    GetWindowTextA(window, text, sizeof(text));
    return text;
}

bool IsDialog(HWND window) {
    char name[16];
    name[0] = '\0';
    GetClassNameA(window, name, sizeof(name));
    return strcmp(name, "#32770") == 0;
}

// The buttons a box offers, by their visible controls (Wine creates every
// button and hides those the type does not ask for).
std::string VisibleButtons(HWND box) {
    static const struct {
        int id;
        const char* name;
    } kButtons[] = {{IDOK, "OK"},       {IDCANCEL, "Cancel"}, {IDYES, "Yes"},      {IDNO, "No"},
                    {IDABORT, "Abort"}, {IDRETRY, "Retry"},   {IDIGNORE, "Ignore"}};
    std::string names;
    for (const auto& b : kButtons) {
        HWND button = GetDlgItem(box, b.id);
        if (button && (GetWindowLongA(button, GWL_STYLE) & WS_VISIBLE)) {
            names += names.empty() ? b.name : std::string(",") + b.name;
        }
    }
    return names;
}

// The icon a box shows: the system's information icon is shared, so the
// handle the box's icon control holds is the one LoadIcon hands out.
BOOL CALLBACK FindInformationIcon(HWND child, LPARAM found) {
    if ((GetWindowLongA(child, GWL_STYLE) & SS_TYPEMASK) != SS_ICON) {
        return TRUE;
    }
    HICON icon = (HICON)SendMessageA(child, STM_GETICON, 0, 0);
    if (icon != nullptr && icon == LoadIconA(nullptr, (LPCSTR)IDI_INFORMATION)) {
        *(bool*)found = true;
    }
    return TRUE;
}

std::string IconName(HWND box) {
    bool information = false;
    EnumChildWindows(box, FindInformationIcon, (LPARAM)&information);
    return information ? "information" : "other";
}

std::string OwnerName(HWND owner) {
    if (owner == nullptr) {
        return "none";
    }
    return owner == g_player.window ? "player" : "other";
}

LRESULT CALLBACK CloseBoxHook(int code, WPARAM wParam, LPARAM lParam) {
    HWND window = (HWND)wParam;
    if (code == HCBT_CREATEWND && IsDialog(window)) {
        g_box = window;
        g_boxRecorded = false;
    }
    if (code == HCBT_ACTIVATE && window != nullptr && window == g_box && !g_boxRecorded) {
        HWND owner = GetWindow(window, GW_OWNER);
        g_player.seen.push_back("box caption=" + TextOf(window) + " text=" +
                                TextOf(GetDlgItem(window, 0xFFFF)) + " owner=" + OwnerName(owner) +
                                " buttons=" + VisibleButtons(window) + " icon=" + IconName(window));
        g_boxRecorded = true;
        PostMessageA(window, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

const char kRefusalBox[] = "box caption=Vorlap text=Playlist changed, plugin disabled. "
                           "owner=player buttons=OK icon=information";

struct Stored {
    uint8_t justStartPlay;
    uint8_t checkSongName;
    int32_t status;
    int32_t position;
    const char* songName;
};

struct Player {
    int current, state, position, shuffle;
};

struct InprocCase {
    std::string name;
    Stored stored;
    Player before;
    std::vector<std::string> sequence;
    Player after; // shuffle unused
    bool enabledAfter;
};

std::ostream& operator<<(std::ostream& out, const InprocCase& c) {
    return out << c.name;
}

// The entry found playing 30 s into "3. Some Artist - Gamma", with the name
// check on.
Stored Mark(int32_t status = kPlaying, int32_t position = 2,
            const char* songName = "3. Some Artist - Gamma") {
    return Stored{0, 1, status, position, songName};
}

Stored WithoutNameCheck(Stored s) {
    s.checkSongName = 0;
    return s;
}

Stored JustStartPlay(Stored s) {
    s.justStartPlay = 1;
    return s;
}

// The player's state, then the stored entry selected, played and paused, then
// the index really selected.
std::vector<std::string> Probe(int storedIndex) {
    return {"U125",   "U104",   "U250", "U121:" + std::to_string(storedIndex),
            "C40045", "C40046", "U125"};
}

std::vector<std::string> Then(std::vector<std::string> head, const std::vector<std::string>& tail) {
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
}

// The previous entry selected again, its state pressed back, then the box.
std::vector<std::string> PutBack(int previous, int state) {
    std::vector<std::string> tail = {"U121:" + std::to_string(previous)};
    if (state == kPlaying) {
        tail.push_back("C40045");
    } else if (state == kPaused) {
        tail.insert(tail.end(), {"C40045", "C40046"});
    } else {
        tail.push_back("C40047");
    }
    tail.push_back(kRefusalBox);
    return tail;
}

std::vector<InprocCase> Cases() {
    const Player fresh = {0, kStopped, 0, 0};
    const std::vector<std::string> play = {"U106:30000", "C40045"};
    const std::vector<std::string> pause = {"U106:30000"};
    const std::vector<std::string> stop = {"U106:30000", "C40047"};
    // Another song at the stored index; 7 is past the end of five entries, so
    // the player stays on entry 4, whose name this is.
    const char* const otherSong = "3. Some Artist - Old Song";
    const char* const entryFour = "5. Some Artist - Epsilon";
    std::vector<InprocCase> cases = {
        {"AcceptedPlaying", Mark(), fresh, Then(Probe(2), play), {2, kPlaying, 30000}, true},
        {"AcceptedPaused", Mark(kPaused), fresh, Then(Probe(2), pause), {2, kPaused, 30000}, true},
        {"AcceptedStopped", Mark(kStopped), fresh, Then(Probe(2), stop), {2, kStopped, 0}, true},
        {"OtherStatusCountsAsStopped",
         Mark(2),
         {4, kPlaying, 12345, 0},
         Then(Probe(2), stop),
         {2, kStopped, 0},
         true},
        {"StoredNameTrimmedBeforeComparing",
         Mark(kPlaying, 2, " \t3. Some Artist - Gamma  "),
         fresh,
         Then(Probe(2), play),
         {2, kPlaying, 30000},
         true},
        // No check at all: the player cannot select entry 9 and the restore
        // goes on with entry 1.
        {"JustStartPlayGoesOnWhateverWasSelected",
         JustStartPlay(Mark(kPlaying, 9, "10. Gone - Song")),
         {1, kStopped, 0, 0},
         Then(Probe(9), play),
         {1, kPlaying, 30000},
         true},
        {"ShuffleIgnoresTheName",
         Mark(kPlaying, 2, otherSong),
         {0, kStopped, 0, 1},
         Then(Probe(2), play),
         {2, kPlaying, 30000},
         true},
        {"WithoutTheNameCheckOnlyTheIndexCounts",
         WithoutNameCheck(Mark(kPlaying, 2, otherSong)),
         fresh,
         Then(Probe(2), play),
         {2, kPlaying, 30000},
         true},
        {"ShuffleStillComparesTheIndex",
         Mark(kPlaying, 7, entryFour),
         {4, kPlaying, 12345, 1},
         Then(Probe(7), PutBack(4, kPlaying)),
         {4, kPlaying, 0},
         false},
        {"WithoutTheNameCheckTheIndexStillCounts",
         WithoutNameCheck(Mark(kPlaying, 7, otherSong)),
         {4, kStopped, 0, 0},
         Then(Probe(7), PutBack(4, kStopped)),
         {4, kStopped, 0},
         false},
        {"NameComparedWithCase",
         Mark(kPlaying, 2, "3. some artist - gamma"),
         {4, kStopped, 0, 0},
         Then(Probe(2), PutBack(4, kStopped)),
         {4, kStopped, 0},
         false},
        // A state number the player does not use is put back as stopped.
        {"OtherStateCountsAsStoppedOnRefusal",
         Mark(kPlaying, 2, otherSong),
         {4, 2, 0, 0},
         Then(Probe(2), PutBack(4, kStopped)),
         {4, kStopped, 0},
         false},
    };
    // Refused by the name and by a playlist too short for the stored index,
    // from each state the player may have been in. Entry 4's position inside
    // it is not put back.
    const struct {
        const char* name;
        int state;
        int positionAfterName;  // Play restarts entry 4 once entry 2 was loaded
        int positionAfterIndex; // entry 4 never left, so Play resumes its pause
    } states[] = {
        {"Playing", kPlaying, 0, 0}, {"Paused", kPaused, 0, 12345}, {"Stopped", kStopped, 0, 0}};
    for (const auto& s : states) {
        const Player before = {4, s.state, s.state == kStopped ? 0 : 12345, 0};
        cases.push_back({std::string("NameDiffersWhile") + s.name,
                         Mark(kPlaying, 2, otherSong),
                         before,
                         Then(Probe(2), PutBack(4, s.state)),
                         {4, s.state, s.positionAfterName},
                         false});
        cases.push_back({std::string("ShortPlaylistWhile") + s.name,
                         Mark(kPlaying, 7, entryFour),
                         before,
                         Then(Probe(7), PutBack(4, s.state)),
                         {4, s.state, s.positionAfterIndex},
                         false});
    }
    return cases;
}

std::string Joined(const std::vector<std::string>& items) {
    std::string text;
    for (const std::string& item : items) {
        text += "\n  " + item;
    }
    return text;
}

const char kWindowClass[] = "VorlapFakePlayer";

class RestoreInProcess : public testing::TestWithParam<InprocCase> {
  protected:
    static void SetUpTestSuite() {
        WNDCLASSA wc = {};
        wc.lpfnWndProc = FakePlayerProc;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = kWindowClass;
        RegisterClassA(&wc);
    }

    void SetUp() override {
        const InprocCase& c = GetParam();
        g_player = FakePlayer{};
        g_player.current = c.before.current;
        g_player.state = c.before.state;
        g_player.loaded = c.before.current;
        g_player.position = c.before.position;
        g_player.shuffle = c.before.shuffle;
        g_player.window = CreateWindowA(kWindowClass, "", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100,
                                        nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
        ASSERT_NE(g_player.window, nullptr);
        ShowTitle();
        BindHostWindow(g_player.window);
        g_box = nullptr;
        g_boxRecorded = false;
        hook_ = SetWindowsHookExA(WH_CBT, CloseBoxHook, nullptr, GetCurrentThreadId());
        ASSERT_NE(hook_, nullptr);

        g_pluginSettings =
            PluginSettings{1, c.stored.justStartPlay, c.stored.checkSongName, 1, SaveOnExit, 20};
        g_playbackMark = PlaybackMark{};
        g_playbackMark.Status = c.stored.status;
        g_playbackMark.PlaylistPosition = c.stored.position;
        g_playbackMark.SeekOfFile = 30000;
        strcpy(g_playbackMark.LastSongName, c.stored.songName);
    }

    void TearDown() override {
        if (hook_ != nullptr) {
            UnhookWindowsHookEx(hook_);
        }
        BindHostWindow(nullptr);
        DestroyWindow(g_player.window);
    }

    HHOOK hook_ = nullptr;
};

TEST_P(RestoreInProcess, SendsTheTablesSequence) {
    const InprocCase& c = GetParam();
    bool restored = RestorePlayback();

    EXPECT_EQ(restored, c.enabledAfter) << "what the restore said";
    EXPECT_EQ(Joined(g_player.seen), Joined(c.sequence)) << "messages the player received";
    EXPECT_EQ(g_player.current, c.after.current) << "entry after the restore";
    EXPECT_EQ(g_player.state, c.after.state) << "play state after the restore";
    EXPECT_EQ(g_player.position, c.after.position) << "position after the restore";
    EXPECT_EQ(g_pluginSettings.Enabled != 0, c.enabledAfter) << "Enabled after the restore";
}

std::string CaseName(const testing::TestParamInfo<InprocCase>& info) {
    return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(Startup, RestoreInProcess, testing::ValuesIn(Cases()), CaseName);

} // namespace
