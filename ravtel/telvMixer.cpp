// The mixer window's controls are tied to three mixer channels; the window
// keeps the TV channel's levels and mute state in the settings.
#include "telvMixer.h"

#include "mixer.h"
#include "rcfile.h"
#include "telvSlider.h"
#include "toolbarIcons.h"

#include <KLocalizedString>
#include <QPushButton>

namespace {
// Ties three mixers on one device to three sliders and lays them out beside a button. A slider
// move reaches vol, treble or bass, which write to the matching mixer; vol also updates the
// settings and emits volChanged. Calls from outside enter through setVolume, setTreble, setBass
// and volMute, which move the sliders. The settings record doubles as the memory that stops volume
// and mute changes from going round in circles.
constexpr int trebleChannel = 2, bassChannel = 1;
}

telvMixer::telvMixer(rcfile* rc) : QWidget(nullptr), settings(rc) {
    setObjectName("telvMixer");
    setWindowIcon(ravtelIcon("ravtel_16x16.xpm"));
    setWindowTitle(i18n("Mixer"));
    setWindowIconText(i18n("Mixer"));
    QByteArray device = settings->mixerDeviceName.toLocal8Bit();
    tvMixer = std::make_unique<mixer>(device.constData(), settings->mixerDevice, true);
    trebleMixer = std::make_unique<mixer>(device.constData(), trebleChannel, false);
    bassMixer = std::make_unique<mixer>(device.constData(), bassChannel, false);
    // The mixer may end up on another channel than the one asked for, so the settings take over
    // what it reports. Below, 255 stands for no usable channel.
    settings->mixerDevice = tvMixer->getChannel();

    auto control = [this](mixer& m, const char* icon, const char* name) {
        // The picture is a local variable; telvSlider copies it into its label while being
        // constructed, so passing its address is enough.
        QPixmap p = ravtelIcon(icon).pixmap(20, 20);
        return new telvSlider(0, 100, 0, m.getChannel() != 255 && m.isStereo(), true, &p, this,
                              name);
    };
    volume = control(*tvMixer, "mix_volume.xpm", "volume");
    trebleSlider = control(*trebleMixer, "mix_treble.xpm", "treble");
    bassSlider = control(*bassMixer, "mix_bass.xpm", "bass");
    if (!settings->unmuted) volume->mute(true);

    buttonPixmap = ravtelIcon("ravtel_48x48.xpm").pixmap(48, 48);
    button = new QPushButton(this);
    button->setIcon(QIcon(buttonPixmap));
    button->setIconSize(buttonPixmap.size());
    buttonWidth = buttonPixmap.width();
    // The height of 130 set here is the one changeSize later reads and fixes.
    resize(buttonWidth + 127, 130);

    // Joining a split slider averages its levels, so the split state is restored before the levels
    // are set.
    volume->split(settings->mix_vol_split);
    trebleSlider->split(settings->mix_treble_split);
    bassSlider->split(settings->mix_bass_split);
    if (settings->use_master_volume) {
        volume->setRValue(tvMixer->volume(VOL_RIGHT));
        volume->setLValue(tvMixer->volume(VOL_LEFT));
    } else {
        volume->setRValue(settings->vol_right);
        volume->setLValue(settings->vol_left);
    }
    trebleSlider->setLValue(trebleMixer->volume(VOL_LEFT));
    trebleSlider->setRValue(trebleMixer->volume(VOL_RIGHT));
    bassSlider->setLValue(bassMixer->volume(VOL_LEFT));
    bassSlider->setRValue(bassMixer->volume(VOL_RIGHT));
    volume->setEnabled(tvMixer->getChannel() != 255);
    trebleSlider->setEnabled(trebleMixer->getChannel() != 255);
    bassSlider->setEnabled(bassMixer->getChannel() != 255);

    // The slots are connected after the starting values are in place, so setting those values
    // sends nothing through vol, treble or bass.
    connect(volume, &telvSlider::valueChanged, this, &telvMixer::vol);
    connect(volume, &telvSlider::muteChanged, this, &telvMixer::volMuteI);
    connect(volume, &telvSlider::splitChanged, this, &telvMixer::changeSize);
    connect(trebleSlider, &telvSlider::valueChanged, this, &telvMixer::treble);
    connect(bassSlider, &telvSlider::valueChanged, this, &telvMixer::bass);
    connect(trebleSlider, &telvSlider::splitChanged, this, &telvMixer::changeSize);
    connect(bassSlider, &telvSlider::splitChanged, this, &telvMixer::changeSize);
    connect(button, &QPushButton::released, this, &telvMixer::showMixer);
    volume->setToolTip(i18n("Volume"));
    trebleSlider->setToolTip(i18n("Treble"));
    bassSlider->setToolTip(i18n("Bass"));
    button->setToolTip(i18n("Close Mixer"));
    changeSize();
}

// The sliders are children and still exist here, since the QWidget base deletes them later. The
// settings record must outlive this window.
telvMixer::~telvMixer() {
    settings->mix_vol_split = volume->isSplit();
    settings->mix_treble_split = trebleSlider->isSplit();
    settings->mix_bass_split = bassSlider->isSplit();
}

void telvMixer::changeSize(bool) {
    auto wide = [](const telvSlider* s) { return s->isSplit() ? 50 : 25; };
    // With a 48 pixel picture and all three split this gives 48 + 96 + 50 + 50 = 244. The sliders
    // end at 150 and the 54 pixel button starts at 185.
    windowWidth =
        buttonWidth + (volume->isSplit() ? 96 : 71) + wide(trebleSlider) + wide(bassSlider);
    int h = height();
    setFixedSize(windowWidth, h);
    int x = 0;
    for (telvSlider* s : {volume, trebleSlider, bassSlider}) {
        s->setGeometry(x, 5, wide(s), h - 10);
        x += wide(s);
    }
    int side = buttonPixmap.width() + 6;
    button->setGeometry(windowWidth - side - 5, (h - side) / 2, side, buttonPixmap.height() + 6);
}

void telvMixer::setVolume(int right, int left) {
    // A pair that is already stored ends here, which stops a volChanged that finds its way back.
    if (right == settings->vol_right && left == settings->vol_left) return;
    settings->vol_right = right;
    settings->vol_left = left;
    // With the control split, each slider that moves calls vol. Going from 20/20 to right 30 and
    // left 40 gives vol(30, 20), then vol(30, 40).
    volume->setRValue(right);
    volume->setLValue(left);
}

void telvMixer::setTreble(int right, int left) {
    trebleSlider->setRValue(right);
    trebleSlider->setLValue(left);
}

void telvMixer::setBass(int right, int left) {
    bassSlider->setRValue(right);
    bassSlider->setLValue(left);
}

void telvMixer::showMixer() {
    setVisible(!isVisible());
}

void telvMixer::vol(int right, int left) {
    tvMixer->setVolumes(right, left);
    settings->vol_right = right;
    settings->vol_left = left;
    emit volChanged(right, left);
}

void telvMixer::treble(int right, int left) {
    trebleMixer->setVolumes(right, left);
}

void telvMixer::bass(int right, int left) {
    bassMixer->setVolumes(right, left);
}

void telvMixer::volMute(bool m) {
    // Stored before the slider is muted, so the muteChanged that comes back to volMuteI finds
    // nothing new and volMuteChanged stays silent.
    settings->unmuted = !m;
    volume->mute(m);
}

void telvMixer::volMuteI(bool m) {
    if (m == !settings->unmuted) return;
    settings->unmuted = !m;
    // Reached when the slider's own menu changed the state. The signal carries the unmuted flag,
    // the opposite of m.
    emit volMuteChanged(settings->unmuted);
}
