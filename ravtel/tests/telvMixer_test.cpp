// The mixer window on the simulated mixers: joining and splitting the
// stereo controls, the volume from the main window on joined and split
// controls, the window's width, the mute hand-shake and the channel choice
// written back to the settings.
#include "mixer.h"
#include "rcfile.h"
#include "simulatedCards.h"
#include "telvMixer.h"
#include "telvSlider.h"
#include "testApplication.h"

#include <QMenu>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace {

class MixerWindow : public testing::Test {
  protected:
    void SetUp() override {
        ensureApp();
        ASSERT_TRUE(home.isValid());
        setenv("XDG_CONFIG_HOME", qPrintable(home.path()), 1);
        settings = std::make_unique<rcfile>();
        settings->dataDir = home.path();
    }
    std::unique_ptr<telvMixer> make(const char* device) {
        settings->mixerDeviceName = device;
        return std::make_unique<telvMixer>(settings.get());
    }
    QTemporaryDir home;
    std::unique_ptr<rcfile> settings;
};

TEST(Slider, JoiningMeetsInTheMiddleAndMonoNeverSplits) {
    ensureApp();
    telvSlider stereo(0, 100, 0, true, true, nullptr, nullptr, "s");
    EXPECT_TRUE(stereo.isSplit());
    stereo.setLValue(30);
    stereo.setRValue(61);
    QSignalSpy split(&stereo, &telvSlider::splitChanged);
    stereo.split(false);
    EXPECT_EQ(stereo.leftLevel(), 45);
    EXPECT_EQ(stereo.rightLevel(), 45);
    ASSERT_EQ(split.count(), 1);
    EXPECT_FALSE(split[0][0].toBool());
    EXPECT_EQ(stereo.menu()->actions().at(1)->text(), "&Split");

    telvSlider mono(0, 100, 0, false, true, nullptr, nullptr, "m");
    EXPECT_FALSE(mono.isSplit());
    EXPECT_EQ(mono.menu()->actions().size(), 1); // "&Mute" alone
    mono.split(true);
    EXPECT_FALSE(mono.isSplit());
    // Joined, one level drives both channels.
    QSignalSpy levels(&mono, &telvSlider::valueChanged);
    mono.setLValue(70);
    ASSERT_GT(levels.count(), 0);
    EXPECT_EQ(levels.last(), (QVariantList{70, 70}));
}

TEST_F(MixerWindow, VolumeFromTheMainWindowOnJoinedAndSplitControls) {
    for (int split : {0, 1}) {
        settings->mix_vol_split = split;
        settings->vol_left = settings->vol_right = 20;
        auto m = make("/dev/mixer");
        ASSERT_EQ(m->getMixer()->getChannel(), 8); // the last stereo one that records
        QSignalSpy changed(m.get(), &telvMixer::volChanged);
        m->setVolume(20, 20); // the stored levels: nothing moves
        EXPECT_EQ(changed.count(), 0);
        m->setVolume(60, 40);
        ASSERT_GT(changed.count(), 0);
        QVariantList want = split ? QVariantList{60, 40} : QVariantList{40, 40};
        EXPECT_EQ(changed.last(), want) << "split " << split;
        EXPECT_EQ(m->getMixer()->volume(VOL_RIGHT), want[0].toInt());
        EXPECT_EQ(m->getMixer()->volume(VOL_LEFT), 40);
        EXPECT_EQ(settings->vol_right, want[0].toInt());
    }
}

TEST_F(MixerWindow, WidthFollowsTheSplitControls) {
    settings->mix_vol_split = 0;
    auto m = make("/dev/mixer");
    // Treble and bass are mono on this card: 25 pixels each, always.
    EXPECT_EQ(m->width(), 48 + 71 + 25 + 25);
    m->volumeControl()->split(true);
    EXPECT_EQ(m->width(), 48 + 96 + 25 + 25);
    m->trebleControl()->split(true);
    EXPECT_EQ(m->width(), 48 + 96 + 25 + 25);
    m.reset();
    EXPECT_EQ(settings->mix_vol_split, 1);
}

TEST_F(MixerWindow, MuteTrueMeansSoundOffAndIsNotEchoed) {
    auto m = make("/dev/mixer");
    QSignalSpy unmuted(m.get(), &telvMixer::volMuteChanged);
    m->volumeControl()->mute(true); // from the control's menu
    ASSERT_EQ(unmuted.count(), 1);
    EXPECT_FALSE(unmuted[0][0].toBool());
    EXPECT_EQ(settings->unmuted, 0);
    m->volMute(false); // the main window asks for sound
    EXPECT_EQ(settings->unmuted, 1);
    EXPECT_FALSE(m->volumeControl()->isMuted());
    EXPECT_EQ(unmuted.count(), 1);
}

TEST_F(MixerWindow, ChannelChoiceWrittenBackAndMasterVolumeRead) {
    const struct {
        const char* device;
        int stored, chosen;
    } cases[] = {
        {"/dev/mixer-cdmono", 255, 6},  // the last stereo channel that records
        {"/dev/mixer-allmono", 255, 8}, // none stereo: the last that records
        {"/dev/mixer-cdmono", 7, 7},
    };
    for (const auto& c : cases) {
        settings->mixerDevice = c.stored;
        auto m = make(c.device);
        EXPECT_EQ(settings->mixerDevice, c.chosen) << c.device << " " << c.stored;
    }
    settings->use_master_volume = 1;
    settings->vol_left = settings->vol_right = 20;
    settings->mixerDevice = 255;
    auto m = make("/dev/mixer");
    EXPECT_EQ(m->volumeControl()->leftLevel(), m->getMixer()->volume(VOL_LEFT));
    EXPECT_NE(m->volumeControl()->leftLevel(), 20);
}

} // namespace
