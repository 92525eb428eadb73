// The Sound page: its widgets and the switch that enables them.
#include "MainWndSettingsSound.h"

#include "MainWndSettingsGrab.h"
#include "placed.h"

// Builds the sound page and holds the helper that switches a page on or off around one widget,
// which the MPEG page uses too. The helper visits direct children alone: widgets inside a group
// box follow their box, and disabling them singly would keep them disabled after the box came
// back. The base constructor creates and connects the widgets, and the derived class answers the
// signals through virtual slots.
void enableAllBut(QWidget* page, QWidget* keep, bool on) {
    for (QWidget* w : page->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (w != keep) w->setEnabled(on);
}

MainWndSettingsSoundData::MainWndSettingsSoundData(QWidget* parent, const char* name)
    : QFrame(parent) {
    setObjectName(name ? name : "MainWndSettingsSound");
    resize(420, 200);
    SoundCheckBox = placed(new QCheckBox("Enable Sound", this), "SoundCheckBox", 10, 10, 200, 25);
    // The switch starts checked and new widgets start enabled, so the page is consistent without a
    // call to checkSound. Starting it unchecked would need the other widgets disabled as well.
    SoundCheckBox->setChecked(true);
    WAVLabel = placed(new QLabel("WAV Filename:", this), "WAVLabel", 10, 40, 110, 25);
    WavnameLineEdit = placed(new QLineEdit("grab.wav", this), "WavnameLineEdit", 120, 40, 200, 25);
    nameField(WavnameLineEdit, false);
    BrowseWavPushButton =
        placed(new QPushButton("Browse...", this), "BrowseWavPushButton", 325, 40, 85, 25);
    DeviceLabel = placed(new QLabel("Device Name:", this), "DeviceLabel", 10, 70, 110, 25);
    DevnameLineEdit = placed(new QLineEdit("/dev/dsp", this), "DevnameLineEdit", 120, 70, 200, 25);
    nameField(DevnameLineEdit, true);
    BrowseDevPushButton =
        placed(new QPushButton("Browse...", this), "BrowseDevPushButton", 325, 70, 85, 25);
    SampLabel = placed(new QLabel("Sampling Rate:", this), "SampLabel", 10, 100, 110, 25);
    SampComboBox = placed(new QComboBox(this), "SampComboBox", 120, 100, 100, 25);
    SampComboBox->setMaxVisibleItems(10);
    // The first entry added to an empty combo box becomes the current one, so 48000 is the default
    // and the order matters.
    SampComboBox->addItems({"48000", "44100", "32000", "22050"});
    ChannelsButtonGroup =
        placed(new QGroupBox("Channels", this), "ChannelsButtonGroup", 10, 130, 190, 60);
    StereoRadioButton = placed(new QRadioButton("Stereo", ChannelsButtonGroup), "StereoRadioButton",
                               10, 25, 80, 25);
    MonoRadioButton =
        placed(new QRadioButton("Mono", ChannelsButtonGroup), "MonoRadioButton", 100, 25, 80, 25);
    // Radio buttons exclude one another within the same parent. The separate group boxes therefore
    // keep this choice independent of the one for the bits.
    StereoRadioButton->setChecked(true);
    BitsButtonGroup = placed(new QGroupBox("Bits", this), "BitsButtonGroup", 220, 130, 190, 60);
    B16RadioButton =
        placed(new QRadioButton("16 Bit", BitsButtonGroup), "B16RadioButton", 10, 25, 80, 25);
    B8RadioButton =
        placed(new QRadioButton("8 Bit", BitsButtonGroup), "B8RadioButton", 100, 25, 80, 25);
    B16RadioButton->setChecked(true);
    connect(SoundCheckBox, &QCheckBox::toggled, this, &MainWndSettingsSoundData::checkSound);
    connect(BrowseWavPushButton, &QPushButton::clicked, this,
            &MainWndSettingsSoundData::browseWavname);
    connect(BrowseDevPushButton, &QPushButton::clicked, this,
            &MainWndSettingsSoundData::browseDevname);
}

MainWndSettingsSound::MainWndSettingsSound(QWidget* parent, const char* name)
    : MainWndSettingsSoundData(parent, name) {}

void MainWndSettingsSound::browseDevname() {
    // The device is picked as an existing name to open, while the WAV file below is picked as a
    // name to save to.
    browseInto(DevnameLineEdit, false);
}

void MainWndSettingsSound::browseWavname() {
    browseInto(WavnameLineEdit, true);
}

void MainWndSettingsSound::checkSound(bool on) {
    enableAllBut(this, SoundCheckBox, on);
}
