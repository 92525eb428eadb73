// Only the test slider reaches the sound card before OK.
#include "omixdev.h"

#include "mixer.h"

#include <KLocalizedString>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QSlider>
#include <QVBoxLayout>

// Builds the mixer page, keeps its choices in a private settings copy and passes channel and
// slider changes straight to the mixer, if there is one. The base constructor ties each widget to
// a virtual slot through a lambda, so the derived class's overrides answer. The derived
// constructor fills the channel list, which setData needs in order to find the stored channel.
omixdevData::omixdevData(QWidget* parent) : QWidget(parent) {
    auto* box = new QGroupBox(i18n("Mixer"), this);
    (new QVBoxLayout(this))->addWidget(box);
    auto* v = new QVBoxLayout(box);
    tvVolume = new QCheckBox(i18n("Use Mixer of TV card"), box);
    restoreVolume = new QCheckBox(i18n("Startup with volume restored from last session"), box);
    auto* source = new QGroupBox(i18n("Input Source"), box);
    auto* sv = new QVBoxLayout(source);
    sources = new QComboBox(source);
    sources->setToolTip(i18n("Select input source"));
    test = new QSlider(Qt::Horizontal, source);
    test->setRange(0, 100);
    test->setSingleStep(1);
    test->setPageStep(10);
    test->setToolTip(i18n("Test actual input source"));
    sv->addWidget(sources);
    sv->addWidget(test);
    v->addWidget(tvVolume);
    v->addWidget(restoreVolume);
    v->addWidget(source);
    connect(tvVolume, &QCheckBox::toggled, this, [this](bool b) { volGrabberSLOT(b); });
    connect(restoreVolume, &QCheckBox::toggled, this, [this](bool b) { masterVolSLOT(b); });
    connect(sources, qOverload<int>(&QComboBox::activated), this,
            [this](int i) { mixDeviceSLOT(sources->itemText(i)); });
    connect(test, &QSlider::valueChanged, this, [this](int v) { newVolumeSLOT(v); });
}

omixdev::omixdev(QWidget* parent, mixer* m, bool cardHasVolume)
    : omixdevData(parent), tvMixer(m), hasVolume(cardHasVolume) {
    setObjectName("mixdev");
    int number = 0;
    // Each entry carries its channel number as item data, which setData searches; the walk ends
    // when the mixer returns a null name.
    for (const char* n = mixer::firstChannel(&number, true); n;
         n = mixer::nextChannel(&number, true))
        sources->addItem(QString::fromLatin1(n), number);
    // Keeps the list from being empty, so that entry 0 exists for the fallback in setData. 255 is
    // also the number mixDeviceSLOT takes for an unknown channel.
    if (sources->count() == 0) sources->addItem(i18n("<empty>"), 255);
}

void omixdev::setData(const rcfile* s) {
    copy.vol_right = s->vol_right;
    copy.use_tv_volume = s->use_tv_volume;
    copy.use_master_volume = s->use_master_volume;
    copy.mixerDevice = s->mixerDevice;
    int at = sources->findData(copy.mixerDevice);
    // A stored channel that is not in the list gives way to the first entry: with channels 0 and 4
    // listed and 7 stored, the copy ends up with 0.
    if (at < 0) {
        copy.mixerDevice = sources->itemData(0).toInt();
        sources->setCurrentIndex(0);
        selected = 0;
        if (tvMixer && tvMixer->setChannel(copy.mixerDevice)) test->setValue(copy.vol_right);
    } else {
        sources->setCurrentIndex(at);
        selected = at;
    }
    test->setValue(copy.vol_right);
    // toggled also fires for changes made by code. Unblocked, setChecked could run the slots and
    // write the shown state back, so that a card without volume would turn a stored use_tv_volume
    // off.
    tvVolume->blockSignals(true);
    restoreVolume->blockSignals(true);
    tvVolume->setEnabled(hasVolume);
    tvVolume->setChecked(hasVolume && copy.use_tv_volume);
    restoreVolume->setChecked(copy.use_master_volume == 0);
    tvVolume->blockSignals(false);
    restoreVolume->blockSignals(false);
}

void omixdev::volGrabberSLOT(bool on) {
    copy.use_tv_volume = on;
    for (QWidget* w : std::initializer_list<QWidget*>{restoreVolume, sources, test})
        w->setEnabled(!on);
}

void omixdev::mixDeviceSLOT(const QString& name) {
    QByteArray n = name.toLatin1();
    int c = mixer::channelByName(n.constData());
    if (c == 255) qWarning("omix: error setting new device %s, %d", n.constData(), 255);
    copy.mixerDevice = c;
    selected = sources->currentIndex();
    if (!tvMixer) return;
    tvMixer->setChannel(c);
    // Brings the slider to the new channel's left level. If that changes its value, newVolumeSLOT
    // writes the level to both sides.
    test->setValue(tvMixer->volume(VOL_LEFT));
}

void omixdev::newVolumeSLOT(int v) {
    if (tvMixer) tvMixer->setVolume(v, VOL_BOTH);
}
