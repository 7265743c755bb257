// The startup restore and the speakers volume: init silences the line when a
// fade is due, and the disable path puts the startup volume back before it
// tells the user. Needs the null sound card's speakers line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "restore_checks.h"

namespace {

// Wine keeps the volume as a float and gives some values back one lower;
// this one reads back as written, so equality holds after a round trip.
const long kStartupVolume = 20040;

// What the settings file holds: the stored keys, only other sections (a
// first start), or there is no file at all (a first start too).
enum class Stored { Section, OtherSections, NoFile };

struct VolumeCase {
    std::string name;
    IniKeys stored;
    std::string trace;
    const char* box; // the one box expected, or none
    long afterInit;  // the volume when init returned
    bool untouched;  // the volume never changes during the whole run
    const char* enabledAtQuit;
    Stored file = Stored::Section;
};

std::ostream& operator<<(std::ostream& out, const VolumeCase& c) {
    return out << c.name;
}

const char kAccepted[] = "U335 U125 U104 U250 U121:2 C40045 C40046 U125 U106:30000 C40045";
const char kRefused[] = "U335 U125 U104 U250 U121:2 C40045 C40046 U125 U121:0 C40047";

std::vector<VolumeCase> Cases() {
    const IniKeys otherName = {{"Last Song Name", "3. Some Artist - Old Song"}};
    return {
        // The fade's first step lands 200 ms after the worker starts, long
        // after init has returned.
        {"FadeDueStartsSilent", StoredKeys(), kAccepted, nullptr, 0, false, "1"},
        {"RefusedPutsTheStartupVolumeBackBeforeTheBox", StoredKeys(otherName), kRefused,
         "Playlist changed, plugin disabled.", kStartupVolume, false, "0"},
        {"NoFadeLeavesTheVolume", StoredKeys({{"FadeIn", "0"}}), kAccepted, nullptr, kStartupVolume,
         true, "1"},
        {"RefusedWithoutFadeLeavesTheVolume", Changed(StoredKeys(otherName), {{"FadeIn", "0"}}),
         kRefused, "Playlist changed, plugin disabled.", kStartupVolume, true, "0"},
        {"DisabledLeavesTheVolume", StoredKeys({{"Enable Plugin", "0"}}), "U335", nullptr,
         kStartupVolume, true, "0"},
        // Nothing remembered: no restore, so no fade is prepared, although
        // FadeIn defaults to set.
        {"FirstStartWithoutFileLeavesTheVolume",
         {},
         "U335",
         nullptr,
         kStartupVolume,
         true,
         "1",
         Stored::NoFile},
        {"FirstStartWithoutSectionLeavesTheVolume",
         {},
         "U335",
         nullptr,
         kStartupVolume,
         true,
         "1",
         Stored::OtherSections},
    };
}

class RestoreVolume : public testing::TestWithParam<VolumeCase> {};

TEST_P(RestoreVolume, FollowsTheFadeAndTheRefusal) {
    ASSERT_TRUE(HasSpeakers()) << "expected the null sound card's speakers line";
    const VolumeCase& c = GetParam();
    PlayerSetup setup;
    setup.name = "restore-volume-" + c.name;
    setup.writeIni = c.file != Stored::NoFile;
    setup.ini = c.file == Stored::Section ? VorlapIni(c.stored) : "[Winamp]\r\nskin=Base\r\n";
    setup.script = PlaylistLines();
    setup.script.push_back("volume " + std::to_string(kStartupVolume));
    setup.script.push_back("mixer watch");
    setup.script.push_back("quit 300");
    PlayerRun run = RunPlayer(setup);
    ASSERT_EQ(run.exitCode, 0) << run.LogText();

    EXPECT_EQ(InitTrace(run), c.trace) << run.LogText();
    EXPECT_EQ(VolumeAt(run, "before-init"), kStartupVolume) << run.LogText();
    EXPECT_EQ(VolumeAt(run, "after-init"), c.afterInit) << run.LogText();

    // With a speakers line there is no mixer report.
    ASSERT_EQ(run.boxes.size(), c.box ? 1u : 0u) << run.LogText();
    if (c.box) {
        ExpectVorlapBox(run.boxes[0], c.box);
        // The startup volume is the one read before init silenced the line.
        EXPECT_EQ(run.boxes[0].volume, kStartupVolume)
            << "expected the startup volume back when the box is shown\n"
            << run.LogText();
    }
    if (c.untouched) {
        for (const VolumeSample& sample : run.volumes) {
            EXPECT_EQ(sample.volume, kStartupVolume) << "at " << sample.time << " ms";
        }
        // Not even a change too short for the volume poll to see; a refusal
        // alone sets the startup volume again, always.
        for (const PlayerEvent& call : c.box ? std::vector<PlayerEvent>() : run.All("mixer-call")) {
            EXPECT_NE(call.Field("name"), "mixerSetControlDetails")
                << "at " << call.time << " ms: expected no volume set, got "
                << call.Number("value");
        }
    }

    const IniKeys written = IniSection(run.ini, "Vorlap");
    ASSERT_FALSE(written.empty()) << run.ini;
    EXPECT_EQ(written[0], (std::pair<std::string, std::string>("Enable Plugin", c.enabledAtQuit)));
}

std::string CaseName(const testing::TestParamInfo<VolumeCase>& info) {
    return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(Speakers, RestoreVolume, testing::ValuesIn(Cases()), CaseName);

} // namespace
