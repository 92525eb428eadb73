// The mixer channel on the simulated mixers: the automatic choice, the
// report for an unsuitable channel, levels and the channel enumeration.
#include "mixer.h"
#include "simulatedCards.h"

#include <functional>

#include <gtest/gtest.h>

namespace {

// Runs f and returns what it wrote to stderr. Googletest allows one capture at a time, so f must
// not call stderrOf itself.
std::string stderrOf(const std::function<void()>& f) {
    testing::internal::CaptureStderr();
    f();
    return testing::internal::GetCapturedStderr();
}

// 255 asks for the automatic choice. On /dev/mixer the recorders are 6 (stereo), 7 (mono) and 8
// (stereo), so 8 wins; with CD mono it is 6, and with no stereo recorder the last one, 8, is
// taken. Channel 2 is kept on /dev/mixer but replaced by 8 on /dev/mixer-notreble, without a
// message in either case.
TEST(Mixer, AutomaticChoicePrefersTheLastStereoRecorder) {
    struct {
        const char* device;
        int channel;
        bool record;
        int chosen;
    } cases[] = {{"/dev/mixer", 255, false, 8},        {"/dev/mixer-cdmono", 255, false, 6},
                 {"/dev/mixer-allmono", 255, true, 8}, {"/dev/mixer-notreble", 2, false, 8},
                 {"/dev/mixer", 2, false, 2},          {"/dev/mixer", 6, true, 6}};
    for (auto& c : cases) {
        std::string err = stderrOf([&] {
            mixer m(c.device, c.channel, c.record);
            EXPECT_EQ(m.getChannel(), c.chosen) << c.device << " " << c.channel;
        });
        EXPECT_EQ(err, "");
    }
    mixer line("/dev/mixer", 6, true);
    // recSrc is a mask with one bit per channel and is shared by all mixer objects, so a second
    // mixer can disturb what the first one set.
    EXPECT_EQ(mixer::recSrc, 1 << 6);
    EXPECT_TRUE(line.isStereo());
    mixer mic("/dev/mixer", 7, false);
    EXPECT_FALSE(mic.isStereo());
    EXPECT_EQ(mixer::recSrc, 1 << 6); // not asked to record: unchanged
}

// Channel 3 exists but cannot record, which is asked for here. The object still ends up on a
// usable channel, 8, while the list marks the source in use, Line In, as active.
TEST(Mixer, UnsuitableChannelIsReported) {
    std::string err = stderrOf([] {
        mixer m("/dev/mixer", 3, true);
        EXPECT_EQ(m.getChannel(), 8);
    });
    EXPECT_EQ(err, "Warning: mixer: The mixer device <Synth> is not suitable!\n"
                   "mixer: Aviable devices are: \n"
                   "mixer: Line In <50,50> [stereo] (active)\n"
                   "mixer: Microphone <50,50> [mono]\n"
                   "mixer: CD <50,50> [stereo]\n"
                   "\n\t Select <Options>|<General Options>|<Mixer> and choose\n"
                   "\t a suitable mixer device.\n"
                   "\t You can also use an external mixer like kmix and\n"
                   "\t try to get sound.\n"
                   "\t Remember: The line out of your tv tuner card has to be\n"
                   "\t connected to the line in of your sound card!\n\n");
    EXPECT_EQ(mixer::recSrc, 1 << 6); // the recording source stays
}

// Levels are kept to their low eight bits: 300 is 256 + 44 and reads back as 44. setVolumes()
// takes the right level first and the left one second.
TEST(Mixer, LevelsAndTheirLimits) {
    mixer m("/dev/mixer", 6, false);
    EXPECT_EQ(m.volume(VOL_LEFT), 50);
    m.setVolume(30, VOL_BOTH);
    EXPECT_EQ(m.volume(VOL_LEFT), 30);
    EXPECT_EQ(m.volume(VOL_RIGHT), 30);
    m.setVolumes(70, 30);
    EXPECT_EQ(m.volume(VOL_LEFT), 30);
    EXPECT_EQ(m.volume(VOL_RIGHT), 70);
    m.setVolume(300, VOL_RIGHT);
    EXPECT_EQ(m.volume(VOL_RIGHT), 44);
    // What was written is what the card reads back.
    mixer again("/dev/mixer", 6, false);
    EXPECT_EQ(again.volume(VOL_LEFT), 30);
    EXPECT_EQ(again.volume(VOL_RIGHT), 44);
    // Starts at -1 so that the 0 checked below must come from the call: a single level cannot be
    // read for both sides at once.
    int v = -1;
    EXPECT_EQ(stderrOf([&] { v = m.volume(VOL_BOTH); }), "Warning: mixer: Can not get VOL_BOTH!\n");
    EXPECT_EQ(v, 0);
    EXPECT_TRUE(m.setChannel(8));
    EXPECT_EQ(mixer::recSrc, 1 << 8);
}

TEST(Mixer, NamesEnumerationAndMissingDevices) {
    EXPECT_EQ(mixer::channelByName("line in"), 6);
    EXPECT_EQ(mixer::channelByName("Line9"), 255);
    // The enumeration is called on the class with no mixer passed, so the device has to be opened
    // first. Channel 7, a recorder on /dev/mixer, is passed over here.
    mixer m("/dev/mixer-notreble", 255, false);
    int n = -1;
    EXPECT_STREQ(mixer::firstChannel(&n, true), "Line In");
    EXPECT_EQ(n, 6);
    EXPECT_STREQ(mixer::nextChannel(&n, true), "CD");
    EXPECT_EQ(n, 8);
    // The null pointer marks the end, and n is set back to 0 with it.
    EXPECT_EQ(mixer::nextChannel(&n, true), nullptr);
    EXPECT_EQ(n, 0);
    EXPECT_STREQ(mixer::firstChannel(&n, false), "Volume");

    EXPECT_EQ(stderrOf([] {
                  mixer none("", 6, true);
                  EXPECT_EQ(none.getChannel(), 255);
                  // With no device open there is no channel to choose, yet levels can still be set
                  // and read on the object.
                  EXPECT_FALSE(none.setChannel(6));
                  none.setVolume(40, VOL_BOTH); // stored only
                  EXPECT_EQ(none.volume(VOL_LEFT), 40);
              }),
              "Warning: mixer: No device (/dev/mixer) given!\n");
    EXPECT_EQ(stderrOf([] { mixer gone("/dev/mixer9", 6, true); }),
              "Warning: mixer: Error opening mixer device /dev/mixer9\n");
}

} // namespace
