// Runs the simulated player with the shipped DLL in a folder of its own and
// reads back what happened: the log, the messages the plug-in sent, the
// message boxes it showed, the speakers volume over time and the INI file.
#pragma once

#include <string>
#include <utility>
#include <vector>

struct HostMessage {
    unsigned time;
    unsigned message;
    int wParam;
    int lParam;
    int result;
    bool fromHostThread;
};

struct BoxSeen {
    unsigned time; // when the plug-in called MessageBoxA
    std::string caption, text;
    bool ownedByPlayer;
    unsigned type;
    long volume; // speakers volume at the call, -1 without speakers
    bool shown;  // the box really came up (and was closed by the player)
    bool fromHostThread;
};

struct VolumeSample {
    unsigned time;
    long volume;
};

// One line of player.log: "<ms> <event> key=value ...", quoted values unescaped.
struct PlayerEvent {
    unsigned time = 0;
    std::string event;
    std::vector<std::pair<std::string, std::string>> fields;
    std::string flag; // a bare word after the event ("changed", "unchanged")
    std::string Field(const std::string& key) const; // "" when absent
    long Number(const std::string& key) const;       // hex (0x...) or decimal; 0 when absent
};

struct PlayerSetup {
    std::string name;              // folder under the build tree's "scenarios", wiped first
    bool writeIni = true;          // false: no Plugins\plugin.ini at all
    std::string ini;               // content of Plugins\plugin.ini
    bool makePluginsFolder = true; // false: no Plugins folder; the DLL then loads from Loader\ .
    std::vector<std::string> script;
    // The file of the build's bin folder that goes in as Plugins\gen_vorlap.dll
    // (a test plug-in instead of the shipped one).
    std::string dllFile = "gen_vorlap.dll";
    // Folders to make in the player's folder, parents first (relative paths).
    std::vector<std::string> folders;
    // More files for the player's folder: relative path, content.
    std::vector<std::pair<std::string, std::string>> files;
    // A later start in the folder the last run of this name left, files and
    // all (a crash's leftovers too): only the script is written anew.
    bool nextStart = false;
    // The player is killed when it runs longer (the benchmark runs a minute).
    unsigned timeoutMs = 60000;
};

struct PlayerRun {
    int exitCode = -1; // -1 when the player had to be killed (setup.timeoutMs)
    std::vector<std::string> log;
    std::vector<PlayerEvent> events;
    std::vector<HostMessage> messages;
    std::vector<BoxSeen> boxes;
    std::vector<VolumeSample> volumes; // the first sample is the volume when the player started
    std::string ini;                   // Plugins\plugin.ini at exit ("" when missing)
    std::string folder; // the player's folder (Wine path in UTF-8, no trailing backslash)

    // Time of the first line with that event; ~0u when there is none.
    unsigned TimeOf(const std::string& event) const;
    const PlayerEvent* First(const std::string& event) const;
    std::vector<PlayerEvent> All(const std::string& event) const;
    // The log as one text, for failure messages.
    std::string LogText() const;
};

// The folder the test program runs from, the build's bin folder with the DLL
// and the player: a Wine path in UTF-8, found at run time, so a build tree
// may lie under any path.
std::string BinFolder();
// A UTF-8 path for the wide-character file functions (in the "\\?\" form
// from MAX_PATH characters on). The ANSI ones read their bytes in the
// Windows code page, which a path with a non-ASCII letter in UTF-8 does not
// survive.
std::wstring WidePath(const std::string& path);
// A UTF-8 path as the player and the plug-in see it through the ANSI
// functions, and as player.log holds it: in the Windows code page.
std::string AnsiPath(const std::string& path);

// The folder a run of that setup name uses (UTF-8, no trailing backslash).
std::string RunFolder(const std::string& name);

// Copies player.exe and the DLL into the setup's folder, runs the player
// there (killed after setup.timeoutMs) and parses what it left. Safe to call from
// several threads with different names.
PlayerRun RunPlayer(const PlayerSetup& setup);

// A file of the run's folder as it was when the player had ended (a path
// relative to it); "" when there is none.
std::string RunFile(const PlayerRun& run, const std::string& relative);
bool RunFileThere(const PlayerRun& run, const std::string& relative);

// Whether this test process (and the players it starts) has a speakers
// volume; run folders get a "-speakers" suffix then, so the same test program
// can run with and without speakers at the same time.
bool HasSpeakers();

// The point the restore jumped to at init (the 106 the player's thread
// sent); -1 when it jumped nowhere.
int RestoredSeek(const PlayerRun& run);

// Compact message trace: WM_USER call 125 is "U125", with its argument for
// the calls that take one ("U121:6", "U106:83000", "U211:0") or any non-zero wParam;
// WM_COMMAND 40045 is "C40045"; other messages "M0x...".
std::vector<std::string> MessageTrace(const PlayerRun& run, unsigned fromTime = 0,
                                      unsigned toTime = ~0u);
std::string JoinTrace(const std::vector<std::string>& trace);

// The keys of a section (name compared without case) in file order, values as
// the file holds them after the '='. For "Vorlap" without the lines every save
// adds after the eleven keys (IsAddedKey), which IniSectionWithMarks keeps.
std::vector<std::pair<std::string, std::string>> IniSection(const std::string& iniText,
                                                            const std::string& section);
std::vector<std::pair<std::string, std::string>> IniSectionWithMarks(const std::string& iniText,
                                                                     const std::string& section);
// "Save Mark", "Fade Volume", "Restore Crashes" and "Writer": the order mark,
// what the session had under way, and the point file's writer.
bool IsAddedKey(const std::string& key);

// What an "ini" line of the log says the plug-in has saved: its point file
// while there is one (the worker's saves go there until quit), else the
// settings file.
std::string SavedText(const PlayerEvent& ini);

// Keys of an INI section in file order.
using IniKeys = std::vector<std::pair<std::string, std::string>>;
// keys with each change applied: a key already there gets the new value,
// any other is added at the end.
IniKeys Changed(IniKeys keys, const IniKeys& changes);
// A "[Vorlap]" section holding the keys in the given order.
std::string VorlapIni(const IniKeys& keys);
// The value of a key of the "Vorlap" section as the file holds it; "<none>"
// when the key is missing.
std::string IniValue(const std::string& iniText, const std::string& key);
