// The settings file through the real profile functions. Without a settings
// folder the INI path follows this program's folder, as it follows the
// player's: <exe folder>\Plugins\plugin.ini.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "harness/run_reading.h"
#include "host/song_name.h"
#include "settings/point_text.h"
#include "settings/save_marks.h"
#include "settings/settings.h"
#include "settings/settings_file.h"

namespace {

std::string PluginsFolder() {
    std::string path = IniPath();
    return path.substr(0, path.rfind('\\'));
}

std::string FileText() {
    std::ifstream in(IniPath(), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> FileLines() {
    std::vector<std::string> lines;
    std::istringstream in(FileText());
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (!line.empty()) {
            lines.push_back(line);
        }
    }
    return lines;
}

std::string PointPath() {
    return PluginsFolder() + "\\vorlap.point";
}

bool PointFileThere() {
    return GetFileAttributesA(PointPath().c_str()) != INVALID_FILE_ATTRIBUTES;
}

void RemovePoint() {
    DeleteFileA(PointPath().c_str());
}

void WriteFile(const std::string& text) {
    std::ofstream out(IniPath(), std::ios::binary | std::ios::trunc);
    out << text;
}

// Garbage in every field, so a key that LoadSettings skips shows.
void Scribble() {
    std::memset(&g_pluginSettings, 0xA5, sizeof(g_pluginSettings));
    std::memset(&g_playbackMark, 0xA5, sizeof(g_playbackMark));
    g_playbackMark.LastSongName[sizeof(g_playbackMark.LastSongName) - 1] = '\0';
    g_playbackMark.LastFile[sizeof(g_playbackMark.LastFile) - 1] = '\0';
}

class SettingsFile : public ::testing::Test {
  protected:
    // No answer from a player: the file beside the program.
    static void SetUpTestSuite() { LocateIniFile(nullptr); }

    void SetUp() override {
        SetFileAttributesA(IniPath(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileA(IniPath());
        RemovePoint();
        CreateDirectoryA(PluginsFolder().c_str(), 0);
        Scribble();
    }

    void TearDown() override { SetFileAttributesA(IniPath(), FILE_ATTRIBUTE_NORMAL); }
};

TEST_F(SettingsFile, PathIsPluginsFileBesideTheProgram) {
    char module[MAX_PATH];
    GetModuleFileNameA(0, module, sizeof(module));
    std::string expected = module;
    expected = expected.substr(0, expected.rfind('\\') + 1) + "Plugins\\plugin.ini";
    EXPECT_EQ(expected, std::string(IniPath()));
}

void ExpectDefaults() {
    EXPECT_EQ(1, g_pluginSettings.Enabled);
    EXPECT_EQ(0, g_pluginSettings.JustStartPlay);
    EXPECT_EQ(1, g_pluginSettings.CheckSongName);
    EXPECT_EQ(1, g_pluginSettings.FadeIn);
    EXPECT_EQ(1, g_pluginSettings.Mode);
    EXPECT_EQ(2, g_pluginSettings.FadeTime);
    EXPECT_EQ(0, g_playbackMark.Status);
    EXPECT_EQ(0, g_playbackMark.PlaylistPosition);
    EXPECT_EQ(0, g_playbackMark.SeekOfFile);
    EXPECT_STREQ("", g_playbackMark.LastSongName);
    EXPECT_STREQ("", g_playbackMark.LastFile);
}

TEST_F(SettingsFile, NoFileOrNoSectionGivesEveryDefault) {
    LoadSettings();
    ExpectDefaults();

    Scribble();
    WriteFile("[Other]\r\nEnable Plugin=0\r\nMode=0\r\nFade time=9\r\n");
    LoadSettings();
    ExpectDefaults();

    Scribble();
    WriteFile("[Vorlap]\r\nEnable Plugin=\r\nMode=\r\nLast Song Name=\r\nFade time=  \r\n");
    LoadSettings();
    ExpectDefaults();
}

TEST_F(SettingsFile, SaveWritesEveryKeyInOrder) {
    g_pluginSettings = {1, 0, 1, 0, SaveWhilePlaying, 5};
    g_playbackMark.Status = PlayStatePaused;
    g_playbackMark.PlaylistPosition = 7;
    g_playbackMark.SeekOfFile = 83000;
    std::strcpy(g_playbackMark.LastSongName, "not the name SaveSettings is given");
    std::strcpy(g_playbackMark.LastFile, "'C:\\Music\\8. Song.mp3'");
    SaveSettings("'8. Song'");
    const std::vector<std::string> expected = {
        "[Vorlap]",
        "Enable Plugin=1",
        "Just Start Play=0",
        "Check for Song Name=1",
        "FadeIn=0",
        "Mode=0",
        "Winamp Status=3",
        "Playlist Position=7",
        "Seek of File=83000",
        "Fade time=5",
        "Last Song Name=\"'8. Song'\"",
        "Last File=\"'C:\\Music\\8. Song.mp3'\"",
    };
    std::vector<std::string> lines = FileLines();
    // The order mark comes last, a new one at every write.
    ASSERT_EQ(lines.size(), expected.size() + 1) << "file:\n" << FileText();
    EXPECT_EQ(lines.back().rfind("Save Mark=", 0), 0u) << lines.back();
    EXPECT_GT(lines.back().size(), std::string("Save Mark=").size()) << lines.back();
    lines.pop_back();
    EXPECT_EQ(expected, lines) << "file:\n" << FileText();
}

TEST_F(SettingsFile, EveryKeyRoundTrips) {
    g_pluginSettings = {0, 1, 0, 0, SaveWhilePlaying, 20};
    g_playbackMark.Status = PlayStatePlaying;
    g_playbackMark.PlaylistPosition = 1234;
    g_playbackMark.SeekOfFile = -5;
    std::strcpy(g_playbackMark.LastSongName, "  12. Artist - Song \t");
    std::strcpy(g_playbackMark.LastFile, "C:\\Music\\12. Artist - Song.mp3");
    SaveSettingsAndSongName(true);

    Scribble();
    LoadSettings();
    EXPECT_EQ(0, g_pluginSettings.Enabled);
    EXPECT_EQ(1, g_pluginSettings.JustStartPlay);
    EXPECT_EQ(0, g_pluginSettings.CheckSongName);
    EXPECT_EQ(0, g_pluginSettings.FadeIn);
    EXPECT_EQ(0, g_pluginSettings.Mode);
    EXPECT_EQ(20, g_pluginSettings.FadeTime);
    EXPECT_EQ(1, g_playbackMark.Status);
    EXPECT_EQ(1234, g_playbackMark.PlaylistPosition);
    EXPECT_EQ(-5, g_playbackMark.SeekOfFile);
    EXPECT_STREQ("12. Artist - Song", g_playbackMark.LastSongName);
    EXPECT_STREQ("C:\\Music\\12. Artist - Song.mp3", g_playbackMark.LastFile);
}

// Reads one field after LoadSettings.
int32_t FieldOf(const std::string& key) {
    if (key == "Enable Plugin")
        return g_pluginSettings.Enabled;
    if (key == "Just Start Play")
        return g_pluginSettings.JustStartPlay;
    if (key == "Check for Song Name")
        return g_pluginSettings.CheckSongName;
    if (key == "FadeIn")
        return g_pluginSettings.FadeIn;
    if (key == "Mode")
        return g_pluginSettings.Mode;
    if (key == "Winamp Status")
        return g_playbackMark.Status;
    if (key == "Playlist Position")
        return g_playbackMark.PlaylistPosition;
    if (key == "Seek of File")
        return g_playbackMark.SeekOfFile;
    if (key == "Fade time")
        return g_pluginSettings.FadeTime;
    ADD_FAILURE() << "no field for " << key;
    return 0;
}

TEST_F(SettingsFile, StoredValuesReadAsTheSyntaxSays) {
    const struct {
        const char* key;
        std::string stored; // as the file holds it, after "key="
        int32_t expected;
    } cases[] = {
        {"Seek of File", "0x7D", 125},
        {"Seek of File", "$7D", 125},
        {"Seek of File", "x7D", 125},
        {"Seek of File", "$FFFFFFFF", -1},
        {"Seek of File", "-2147483648", INT32_MIN},
        {"Seek of File", "2147483648", 0},
        {"Seek of File", "$100000000", 0},
        {"Seek of File", "-0x10", 0},
        {"Seek of File", "  42  ", 42}, // the read drops the blanks around a value
        {"Seek of File", "42\t", 42},
        {"Seek of File", "4 2", 0},
        {"Seek of File", "12abc", 0},
        {"Seek of File", "010", 10},
        {"Seek of File", "1\x07", 0},
        {"Seek of File",
         "\x01"
         "5",
         0},
        {"Seek of File", "\"125\"", 125}, // the read drops a pair of quotes
        {"Seek of File", std::string(2044, '0') + "125", 125},
        {"Seek of File", std::string(2047, '0') + "125", 0}, // cut to 2047 bytes: 0
        {"Seek of File", "1" + std::string(3000, '0'), 0},
        {"Playlist Position", "-1", -1},
        {"Winamp Status", "3", 3},
        {"Winamp Status", "playing", 0},
        {"Mode", "7", 7},
        {"Mode", "-1", -1},
        {"Mode", "0", 0},
        {"Mode", "abc", 1},
        {"Enable Plugin", "256", 1}, // a flag tests the whole number
        {"Enable Plugin", "0", 0},
        {"Enable Plugin", "$FFFFFF00", 1},
        {"Enable Plugin", "no", 1},
        {"Just Start Play", "yes", 0},
        {"Just Start Play", "true", 0},
        {"Just Start Play", "-1", 1},
        {"Check for Song Name", "0", 0},
        {"FadeIn", "0", 0},
        {"Fade time", "258", 2},
        {"Fade time", "-1", 255},
        {"Fade time", "20", 20},
        {"Fade time", "0", 0},
        {"Fade time", "x", 2},
    };
    for (const auto& c : cases) {
        WriteFile("[Vorlap]\r\n" + std::string(c.key) + "=" + c.stored + "\r\n");
        Scribble();
        LoadSettings();
        EXPECT_EQ(c.expected, FieldOf(c.key)) << c.key << " stored as \"" << c.stored.substr(0, 40)
                                              << "\" (" << c.stored.size() << " bytes)";
    }
}

TEST_F(SettingsFile, FadeTimeIsSavedAsTheByteRead) {
    WriteFile("[Vorlap]\r\nFade time=-1\r\n");
    LoadSettings();
    ASSERT_EQ(255, g_pluginSettings.FadeTime);
    SaveSettings(StoredSongName());
    EXPECT_NE(std::string::npos, FileText().find("\r\nFade time=255\r\n"))
        << "expected \"Fade time=255\", got the file:\n"
        << FileText();
}

// Write then read back exactly, whatever the value looks like.
TEST_F(SettingsFile, StringValuesReadBackAsWritten) {
    const std::string values[] = {
        "'Round Midnight'",
        "\"Heroes\"",
        "\"",
        "'",
        "\"\"",
        "''",
        "\"Heroes'",
        "Rock 'n' Roll",
        "The \"Best\" Of",
        "'a' and 'b'",
        "Caf\xE9 \xC0 \xFF",
        "a=b ; c [d]",
        std::string(2047, 's'),
        // Wine drops the last byte of a quoted value that fills the whole
        // 2048-byte buffer, so the longest quoted name that comes back whole
        // is one byte shorter.
        "'" + std::string(2044, 's') + "'",
        "\"" + std::string(2044, 's') + "\"",
    };
    for (const std::string& value : values) {
        WriteIniString(kSettingsSection, "Last Song Name", value.c_str());
        char back[kIniValueSize];
        std::memset(back, 'z', sizeof(back));
        ReadIniString(kSettingsSection, "Last Song Name", "default", back);
        EXPECT_EQ(value, std::string(back))
            << "value \"" << value.substr(0, 40) << "\" (" << value.size()
            << " bytes), file: " << FileText().substr(0, 80);
    }
}

TEST_F(SettingsFile, LongValuesReadAsTheirFirst2047Bytes) {
    std::string value;
    for (int i = 0; i < 3000; ++i) {
        value += char('a' + i % 26);
    }
    for (size_t size : {2048, 2049, 3000}) {
        WriteFile("[Vorlap]\r\nLast Song Name=" + value.substr(0, size) + "\r\n");
        Scribble();
        LoadSettings();
        EXPECT_EQ(value.substr(0, 2047), std::string(g_playbackMark.LastSongName))
            << "value of " << size << " bytes";
    }
}

TEST_F(SettingsFile, EmptyValueKeepsTheKey) {
    WriteFile("[Vorlap]\r\nLast Song Name=Old Song\r\n");
    WriteIniString(kSettingsSection, "Last Song Name", "");
    std::vector<std::string> expected = {"[Vorlap]", "Last Song Name="};
    EXPECT_EQ(expected, FileLines()) << "file:\n" << FileText();

    char back[kIniValueSize];
    ReadIniString(kSettingsSection, "Last Song Name", "fallback", back);
    EXPECT_STREQ("fallback", back);
}

TEST_F(SettingsFile, MissingPluginsFolderReadsDefaultsAndWritesNothing) {
    ASSERT_TRUE(RemoveDirectoryA(PluginsFolder().c_str()));
    g_pluginSettings = {0, 1, 0, 0, SaveWhilePlaying, 9};
    SaveSettings("Song");
    WriteIniString(kSettingsSection, "Last Song Name", "Song");
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(IniPath()));

    Scribble();
    LoadSettings();
    ExpectDefaults();
}

TEST_F(SettingsFile, ReadOnlyFileIsReadAndLeftAlone) {
    const std::string stored =
        "[Vorlap]\r\nEnable Plugin=0\r\nFade time=7\r\nLast Song Name=Kept\r\n";
    WriteFile(stored);
    ASSERT_TRUE(SetFileAttributesA(IniPath(), FILE_ATTRIBUTE_READONLY));
    // Wine maps the attribute to the Unix mode, which does not stop root; a
    // handle that shares reading only refuses the writer there as well.
    HANDLE holder = CreateFileA(IniPath(), GENERIC_READ, FILE_SHARE_READ, 0, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, 0);
    ASSERT_NE(INVALID_HANDLE_VALUE, holder);

    LoadSettings();
    EXPECT_EQ(0, g_pluginSettings.Enabled);
    EXPECT_EQ(7, g_pluginSettings.FadeTime);
    EXPECT_STREQ("Kept", g_playbackMark.LastSongName);

    g_pluginSettings.Enabled = 1;
    g_pluginSettings.FadeTime = 3;
    std::strcpy(g_playbackMark.LastSongName, "Changed");
    SaveSettingsAndSongName(true);
    CloseHandle(holder);
    EXPECT_EQ(stored, FileText());
}

// The section as the profile functions read it back: each line's key and
// its value as the file holds it, quotes and all.
std::vector<std::pair<std::string, std::string>> RawSection() {
    std::vector<char> lines(65536, '\0');
    GetPrivateProfileSectionA(kSettingsSection, lines.data(), (DWORD)lines.size(), IniPath());
    std::vector<std::pair<std::string, std::string>> keys;
    for (const char* line = lines.data(); *line; line += std::strlen(line) + 1) {
        std::string text = line;
        size_t equals = text.find('=');
        keys.emplace_back(text.substr(0, equals),
                          equals == std::string::npos ? "" : text.substr(equals + 1));
    }
    return keys;
}

std::string RawValue(const std::vector<std::pair<std::string, std::string>>& keys,
                     const std::string& key) {
    for (const auto& entry : keys) {
        if (entry.first == key) {
            return entry.second;
        }
    }
    return "<none>";
}

// Everything of the file but the plug-in's own section.
std::string OtherSections(const std::string& text) {
    std::string kept;
    bool own = false;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line[0] == '[') {
            own = lstrcmpiA(line.substr(0, line.find(']') + 1).c_str(), "[Vorlap]") == 0;
        }
        if (!own) {
            kept += line + "\n";
        }
    }
    return kept;
}

std::vector<std::string> KeyNames(const std::vector<std::pair<std::string, std::string>>& keys) {
    std::vector<std::string> names;
    for (const auto& key : keys) {
        names.push_back(key.first);
    }
    return names;
}

// The writes a save used to make, one profile call per key: the nine keys,
// then the song name and the file.
// The text without the order mark's line, which a write of the whole section
// adds after the eleven keys, with a new value each time.
std::string WithoutSaveMark(const std::string& text) {
    const size_t at = text.find("\r\nSave Mark=");
    if (at == std::string::npos) {
        return text;
    }
    return text.substr(0, at) + text.substr(text.find("\r\n", at + 2));
}

void SaveKeyByKey(const char* songName) {
    const char* s = kSettingsSection;
    const PluginSettings& settings = g_pluginSettings;
    const PlaybackMark& mark = g_playbackMark;
    WriteIniBool(s, "Enable Plugin", settings.Enabled);
    WriteIniBool(s, "Just Start Play", settings.JustStartPlay);
    WriteIniBool(s, "Check for Song Name", settings.CheckSongName);
    WriteIniBool(s, "FadeIn", settings.FadeIn);
    WriteIniInt(s, "Mode", settings.Mode);
    WriteIniInt(s, "Winamp Status", mark.Status);
    WriteIniInt(s, "Playlist Position", mark.PlaylistPosition);
    WriteIniInt(s, "Seek of File", mark.SeekOfFile);
    WriteIniInt(s, "Fade time", settings.FadeTime);
    WriteIniString(s, "Last Song Name", songName);
    WriteIniString(s, "Last File", mark.LastFile);
}

// One write of the whole section leaves the file as the key-by-key writes
// did: every key with the same value as the file holds it (quotes included)
// and as it reads back, in the order they give a new section, and the other
// sections as they were. When the section already holds every key in that
// order, the files are the same byte for byte.
TEST_F(SettingsFile, SectionWriteLeavesWhatTheKeyByKeyWritesLeft) {
    DeleteFileA(IniPath());
    SaveKeyByKey("Song");
    const std::vector<std::string> keyByKeyOrder = KeyNames(RawSection());
    EXPECT_EQ(KeyNames(DefaultKeys()), keyByKeyOrder)
        << "expected the harness's keys in the order of the key-by-key writes";
    const std::string allKeys = "[Vorlap]\r\nEnable Plugin=0\r\nJust Start Play=1\r\n"
                                "Check for Song Name=0\r\nFadeIn=0\r\nMode=7\r\n"
                                "Winamp Status=3\r\nPlaylist Position=4\r\nSeek of File=5\r\n"
                                "Fade time=6\r\nLast Song Name=Old\r\nLast File=Old.mp3\r\n";
    const std::string other = "[Winamp]\r\nskin=Base\r\n";
    const std::string last = "[gen_other]\r\nLast Song Name=other's\r\n";
    const struct {
        const char* name;
        bool file;
        std::string text;
        bool sameBytes;
    } starts[] = {
        {"every key in order between others", true, other + allKeys + last, true},
        {"every key in order alone", true, allKeys, true},
        {"no file", false, "", false},
        {"no section", true, other + last, false},
        {"keys out of order, blanks, lower case", true,
         other + "[vorlap]\r\nFade time = 3\r\nLast Song Name = \"'x'\" \r\nMode=0\r\n" + last,
         false},
    };
    const struct {
        PluginSettings settings;
        int32_t status, position, seek;
        std::string name;
    } values[] = {
        {{1, 0, 1, 1, SaveOnExit, 2}, 0, 0, 0, ""},
        {{0, 1, 0, 0, SaveWhilePlaying, 255}, 1, 2147483647, -2147483647 - 1, "7. Artist - Song"},
        {{1, 1, 1, 1, -1, 20}, 3, -1, 83000, "'Round Midnight'"},
        {{1, 0, 0, 1, 7, 0}, 2, 6, 125, "\"Heroes\""},
        {{1, 0, 1, 0, 0, 1}, 1, 0, 1, "\""},
        {{1, 0, 1, 0, 0, 1}, 1, 0, 1, "\"\""},
        {{1, 0, 1, 0, 0, 1}, 1, 0, 1, "The \"Best\" Of"},
        {{1, 0, 1, 0, 0, 1}, 1, 0, 1, "Caf\xE9 a=b ; c [d]"},
        {{1, 0, 1, 0, 0, 1}, 1, 0, 1, std::string(2047, 's')},
        {{1, 0, 1, 0, 0, 1}, 1, 0, 1, "'" + std::string(2045, 's') + "'"},
    };
    for (const auto& start : starts) {
        for (const auto& v : values) {
            const std::string where = std::string(start.name) + ", name \"" + v.name.substr(0, 30) +
                                      "\" (" + std::to_string(v.name.size()) + " bytes)";
            g_pluginSettings = v.settings;
            g_playbackMark.Status = v.status;
            g_playbackMark.PlaylistPosition = v.position;
            g_playbackMark.SeekOfFile = v.seek;
            // The file takes the name's texts too: it is quoted as the name is.
            lstrcpynA(g_playbackMark.LastFile, v.name.c_str(), sizeof(g_playbackMark.LastFile));

            DeleteFileA(IniPath());
            if (start.file) {
                WriteFile(start.text);
            }
            SaveKeyByKey(v.name.c_str());
            const std::string byKey = FileText();
            const auto byKeyRaw = RawSection();
            std::vector<std::string> byKeyRead;
            for (const auto& key : DefaultKeys()) {
                char value[kIniValueSize];
                ReadIniString(kSettingsSection, key.first.c_str(), "<none>", value);
                byKeyRead.push_back(value);
            }

            DeleteFileA(IniPath());
            if (start.file) {
                WriteFile(start.text);
            }
            SaveSettings(v.name.c_str());
            const std::string bySection = WithoutSaveMark(FileText());
            auto bySectionRaw = RawSection();
            ASSERT_FALSE(bySectionRaw.empty()) << where;
            EXPECT_EQ(bySectionRaw.back().first, "Save Mark") << where;
            bySectionRaw.pop_back();

            if (start.sameBytes) {
                EXPECT_EQ(byKey, bySection) << where;
            }
            EXPECT_EQ(OtherSections(byKey), OtherSections(bySection)) << where;
            EXPECT_EQ(KeyNames(bySectionRaw), keyByKeyOrder) << where << "\n" << bySection;
            for (size_t i = 0; i < DefaultKeys().size(); ++i) {
                const std::string name = DefaultKeys()[i].first;
                const char* key = name.c_str();
                EXPECT_EQ(RawValue(byKeyRaw, key), RawValue(bySectionRaw, key))
                    << "\"" << key << "\" as the file holds it, " << where;
                char value[kIniValueSize];
                ReadIniString(kSettingsSection, key, "<none>", value);
                EXPECT_EQ(byKeyRead[i], std::string(value))
                    << "\"" << key << "\" read back, " << where;
            }
        }
    }
}

// The file's section replaced behind the plug-in's back: a save that writes
// shows as the plug-in's section back in place, one that writes nothing as
// this text left alone.
const char kElsewhere[] = "[Vorlap]\r\nChanged=behind the plug-in's back\r\n";

bool Wrote(void (*save)(const char*), const char* songName) {
    WriteFile(kElsewhere);
    save(songName);
    return FileText() != kElsewhere;
}

// Whether the worker's save wrote the point file; it never touches the
// shared file.
bool WrotePoint(const char* songName) {
    RemovePoint();
    WriteFile(kElsewhere);
    SaveSessionPoint(songName);
    EXPECT_EQ(kElsewhere, FileText()) << "expected the worker's save to leave plugin.ini alone";
    return PointFileThere();
}

// The worker's save leaves the point file alone when the section would come
// out as the load read it, and only when the file held it in the very form a
// write gives; quit's save writes the settings file all the same.
TEST_F(SettingsFile, ChangedSaveSkipsTheSectionAsTheLoadReadIt) {
    g_pluginSettings = {1, 0, 1, 0, SaveWhilePlaying, 5};
    g_playbackMark.Status = PlayStatePaused;
    g_playbackMark.PlaylistPosition = 7;
    g_playbackMark.SeekOfFile = 125;
    SaveSettings("'Round Midnight'");
    const std::string written = FileText();
    const auto replaced = [&](const std::string& from, const std::string& to) {
        std::string text = written;
        text.replace(text.find(from), from.size(), to);
        return text;
    };
    const struct {
        const char* name;
        std::string text;
        bool wrote;
    } cases[] = {
        {"as a write leaves it", written, false},
        {"another section after it", written + "[gen_other]\r\nMode=4\r\n", false},
        {"a number in hex", replaced("Seek of File=125", "Seek of File=$7D"), true},
        {"quotes the read drops", replaced("\"'Round Midnight'\"", "\"Round Midnight\""), true},
        {"two keys swapped", replaced("FadeIn=0\r\nMode=0", "Mode=0\r\nFadeIn=0"), true},
        {"a key more", written + "Extra=1\r\n", true},
        {"no section", "[Other]\r\nMode=0\r\n", true},
    };
    for (const auto& c : cases) {
        WriteFile(c.text);
        RemovePoint();
        Scribble();
        LoadSettings();
        EXPECT_EQ(c.wrote, WrotePoint(StoredSongName()))
            << "the worker's save after a load of the file with " << c.name << ":\n"
            << c.text;
        WriteFile(c.text);
        RemovePoint();
        LoadSettings();
        EXPECT_TRUE(Wrote(SaveSettings, StoredSongName())) << "quit's save, " << c.name;
    }
}

// After a write the worker's save skips the same section again and writes
// any change, also one to the song name alone; quit's write of the settings
// file removes the point file; a write that failed counts as none.
TEST_F(SettingsFile, ChangedSaveFollowsItsOwnWrites) {
    LoadSettings();
    g_pluginSettings = {1, 0, 1, 0, SaveWhilePlaying, 5};
    g_playbackMark.Status = PlayStatePaused;
    g_playbackMark.SeekOfFile = 83000;
    EXPECT_TRUE(WrotePoint("Song")) << "the first save, nothing known";
    EXPECT_FALSE(WrotePoint("Song")) << "the same section again";
    g_pluginSettings.FadeIn = 1;
    EXPECT_TRUE(WrotePoint("Song")) << "an option changed";
    EXPECT_TRUE(WrotePoint("Other Song")) << "the name changed";
    ASSERT_TRUE(PointFileThere());
    EXPECT_TRUE(Wrote(SaveSettings, "Other Song")) << "quit's save of the same section";
    EXPECT_FALSE(PointFileThere()) << "expected quit's save to remove the point file";
    EXPECT_FALSE(WrotePoint("Other Song")) << "the same section after quit's";

    // A copy the save cannot make: the write fails, and the next one, which
    // can, writes the same section.
    const std::string copy = PointPath() + ".new";
    HANDLE holder =
        CreateFileA(copy.c_str(), GENERIC_WRITE, 0, 0, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, 0);
    ASSERT_NE(INVALID_HANDLE_VALUE, holder);
    g_playbackMark.SeekOfFile = 85000;
    EXPECT_FALSE(WrotePoint("Other Song")) << "expected no point file while its copy is held";
    CloseHandle(holder);
    EXPECT_TRUE(WrotePoint("Other Song")) << "the section whose write failed";
}

// A point file left by a session that ended without quit comes before the
// section: every key is read from it. One that is cut short, torn or of
// another form is passed over.
TEST_F(SettingsFile, LoadTakesAWholePointFileOverTheSection) {
    g_pluginSettings = {1, 0, 1, 1, SaveWhilePlaying, 2};
    g_playbackMark.Status = PlayStatePlaying;
    g_playbackMark.PlaylistPosition = 1;
    g_playbackMark.SeekOfFile = 5000;
    SaveSettings("Old Song");
    const std::string section = FileText();
    g_pluginSettings.FadeTime = 9;
    g_playbackMark.PlaylistPosition = 2;
    g_playbackMark.SeekOfFile = 64000;
    g_playbackMark.Status = PlayStatePaused;
    ASSERT_TRUE(WrotePoint("'New Song'"));
    WriteFile(section);
    std::ifstream in(PointPath(), std::ios::binary);
    std::stringstream whole;
    whole << in.rdbuf();
    in.close();
    const std::string point = whole.str();
    std::string torn = point;
    torn[point.find("64000")] = '7';
    std::string zeros(point.size(), '\0');
    const struct {
        const char* name;
        std::string file; // "" for none
        int seek, index, status, fadeTime;
        const char* song;
    } cases[] = {
        {"a whole point file", point, 64000, 2, 3, 9, "'New Song'"},
        {"none", "", 5000, 1, 1, 2, "Old Song"},
        {"one cut short", point.substr(0, point.size() - 3), 5000, 1, 1, 2, "Old Song"},
        {"one cut before its check", point.substr(0, point.find("Check=")), 5000, 1, 1, 2,
         "Old Song"},
        {"one with a byte changed", torn, 5000, 1, 1, 2, "Old Song"},
        {"one of zeros", zeros, 5000, 1, 1, 2, "Old Song"},
        {"an empty one", std::string(), 5000, 1, 1, 2, "Old Song"},
        {"one with more after its check", point + "x", 5000, 1, 1, 2, "Old Song"},
    };
    for (const auto& c : cases) {
        RemovePoint();
        if (!c.file.empty() || std::string(c.name) == "an empty one") {
            std::ofstream out(PointPath(), std::ios::binary);
            out << c.file;
        }
        Scribble();
        EXPECT_TRUE(LoadSettings()) << c.name;
        EXPECT_EQ(c.seek, g_playbackMark.SeekOfFile) << c.name;
        EXPECT_EQ(c.index, g_playbackMark.PlaylistPosition) << c.name;
        EXPECT_EQ(c.status, g_playbackMark.Status) << c.name;
        EXPECT_EQ(c.fadeTime, g_pluginSettings.FadeTime) << c.name;
        EXPECT_STREQ(c.song, g_playbackMark.LastSongName) << c.name;
        EXPECT_EQ(section, FileText()) << "expected the load to leave plugin.ini alone, " << c.name;
    }
    // The section lost (another program's write cut the shared file short):
    // the point file still holds every key.
    RemovePoint();
    std::ofstream(PointPath(), std::ios::binary) << point;
    WriteFile("");
    EXPECT_TRUE(LoadSettings()) << "expected the point file to count as a section";
    EXPECT_EQ(64000, g_playbackMark.SeekOfFile);
}

// The text without its order mark, as an older version wrote it: a point
// file sealed anew, a section without the line.
std::string Unmarked(const std::string& text, bool point) {
    if (!point) {
        return WithoutSaveMark(text);
    }
    char lines[kSavedTextSize];
    if (!ParsePointText(text.data(), text.size(), lines, sizeof(lines))) {
        return "";
    }
    CutAddedLines(lines);
    char file[kPointTextSize];
    size_t length = 0;
    return FormatPointText(lines, file, sizeof(file), &length) ? std::string(file, length) : "";
}

std::string PointText() {
    std::ifstream in(PointPath(), std::ios::binary);
    std::stringstream whole;
    whole << in.rdbuf();
    return whole.str();
}

// The newer store wins by its order mark, not because a point file is
// there: a section quit wrote after the point file (which it could not
// remove) beats it. Files of an older version, without marks, load as they
// always did: a point file there comes first; beside a marked section it is
// the older.
TEST_F(SettingsFile, LoadTakesTheNewerStoreByItsMark) {
    g_pluginSettings = {1, 0, 1, 1, SaveWhilePlaying, 2};
    g_playbackMark.Status = PlayStatePlaying;
    g_playbackMark.PlaylistPosition = 1;
    g_playbackMark.SeekOfFile = 5000;
    SaveSettings("Song");
    const std::string older = FileText();
    g_playbackMark.SeekOfFile = 12012;
    ASSERT_TRUE(WrotePoint("Song"));
    const std::string point = PointText();
    g_playbackMark.SeekOfFile = 20026;
    SaveSettings("Song");
    const std::string newer = FileText();
    const struct {
        const char* name;
        std::string section, point;
        int seek;
    } cases[] = {
        {"a point file after the section", older, point, 12012},
        {"a section after the point file", newer, point, 20026},
        {"an older version's section and point file", Unmarked(older, false), Unmarked(point, true),
         12012},
        {"an older version's after a newer section", Unmarked(newer, false), Unmarked(point, true),
         12012},
        {"an older version's point file beside a marked section", newer, Unmarked(point, true),
         20026},
    };
    for (const auto& c : cases) {
        ASSERT_FALSE(c.point.empty()) << c.name;
        WriteFile(c.section);
        std::ofstream(PointPath(), std::ios::binary | std::ios::trunc) << c.point;
        Scribble();
        EXPECT_TRUE(LoadSettings()) << c.name;
        EXPECT_EQ(c.seek, g_playbackMark.SeekOfFile) << c.name;
    }
}

// Without a new name the section write keeps the one the file last held,
// as loaded, and after a write, as written.
TEST_F(SettingsFile, StoredSongNameFollowsTheFile) {
    WriteFile("[Vorlap]\r\nLast Song Name=\"'Loaded'\"\r\n");
    LoadSettings();
    EXPECT_STREQ("'Loaded'", StoredSongName());
    std::strcpy(g_playbackMark.LastSongName, "never written");
    SaveSettingsAndSongName(false);
    EXPECT_EQ("\"'Loaded'\"", RawValue(RawSection(), "Last Song Name")) << FileText();

    std::strcpy(g_playbackMark.LastSongName, "  Written \t");
    SaveSettingsAndSongName(true);
    EXPECT_STREQ("Written", StoredSongName());
    std::strcpy(g_playbackMark.LastSongName, "not written");
    SaveSettingsAndSongName(false);
    EXPECT_EQ("Written", RawValue(RawSection(), "Last Song Name")) << FileText();
}

// A file without the section (or with an empty header) has nothing
// remembered; one line in it is a section.
TEST_F(SettingsFile, LoadSaysWhetherTheSectionIsThere) {
    const struct {
        bool file;
        const char* text;
        bool section;
    } cases[] = {
        {false, "", false},
        {true, "", false},
        {true, "[Other]\r\nEnable Plugin=1\r\n", false},
        {true, "[Vorlap]\r\n[Other]\r\nMode=0\r\n", false},
        {true, "[Vorlap]\r\nEnable Plugin=1\r\n", true},
        {true, "[vorlap]\r\nExtra=1\r\n", true},
        {true, "[Other]\r\nx=1\r\n[Vorlap]\r\nLast Song Name=\r\n", true},
    };
    for (const auto& c : cases) {
        DeleteFileA(IniPath());
        if (c.file) {
            WriteFile(c.text);
        }
        EXPECT_EQ(c.section, LoadSettings())
            << (c.file ? "file \"" + std::string(c.text) + "\"" : std::string("no file"));
    }
}

} // namespace
