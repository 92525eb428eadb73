// The MPEG page: its widgets, validators and the switch that enables them.
#include "MainWndSettingsMPEG.h"

#include "MainWndSettingsGrab.h"
#include "MainWndSettingsSound.h"
#include "placed.h"

// Builds a settings page in two layers: the base class creates, places and connects the widgets,
// and the derived class adds number limits and the slot bodies. The connections name the base's
// virtual slots, so a signal that comes after construction runs the derived overrides. Everything
// but the switch starts disabled, and a toggle of the switch hands its new state to the rest of
// the page.
MainWndSettingsMPEGData::MainWndSettingsMPEGData(QWidget* parent, const char* name)
    : QFrame(parent) {
    setObjectName(name ? name : "MainWndSettingsMPEG");
    resize(420, 200);
    SoundCheckBox =
        placed(new QCheckBox("Create MPEG video", this), "SoundCheckBox", 10, 10, 200, 25);
    ButtonGroup = placed(new QGroupBox(this), "ButtonGroup", 220, 5, 190, 35);
    M1RadioButton = placed(new QRadioButton("MPEG-1", ButtonGroup), "M1RadioButton", 5, 5, 85, 25);
    M2RadioButton = placed(new QRadioButton("MPEG-2", ButtonGroup), "M2RadioButton", 95, 5, 85, 25);
    M1RadioButton->setChecked(true);
    LowSCheckBox = placed(new QCheckBox("Remove grab files afterwards", this), "LowSCheckBox", 10,
                          45, 300, 25);
    StartLabel = placed(new QLabel("Start Frame:", this), "StartLabel", 10, 75, 100, 25);
    StartLineEdit = placed(new QLineEdit("0", this), "StartLineEdit", 110, 75, 80, 25);
    EndLabel = placed(new QLabel("Last Frame:", this), "EndLabel", 220, 75, 100, 25);
    EndLineEdit = placed(new QLineEdit("250", this), "EndLineEdit", 320, 75, 80, 25);
    VBRLabel = placed(new QLabel("Video Bitrate:", this), "VBRLabel", 10, 105, 100, 25);
    VBRLineEdit = placed(new QLineEdit("1152", this), "VBRLineEdit", 110, 105, 80, 25);
    ABRLabel = placed(new QLabel("Audio Bitrate:", this), "ABRLabel", 220, 105, 100, 25);
    ABRLineEdit = placed(new QLineEdit("128", this), "ABRLineEdit", 320, 105, 80, 25);
    MPEGLabel = placed(new QLabel("Output Filename:", this), "MPEGLabel", 10, 140, 120, 25);
    MPEGnameLineEdit =
        placed(new QLineEdit("output.mpg", this), "MPEGnameLineEdit", 130, 140, 190, 25);
    nameField(MPEGnameLineEdit, false);
    BrowsePushButton =
        placed(new QPushButton("Browse...", this), "BrowsePushButton", 325, 140, 85, 25);
    // The radio buttons are children of ButtonGroup, so this search passes them by and they follow
    // the group's state. Disabled one by one, they would stay disabled when the group is enabled
    // again.
    for (QWidget* w : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (w != SoundCheckBox) w->setEnabled(false);
    connect(SoundCheckBox, &QCheckBox::toggled, this, &MainWndSettingsMPEGData::testConv);
    connect(BrowsePushButton, &QPushButton::clicked, this, &MainWndSettingsMPEGData::browseMPEG);
}

MainWndSettingsMPEG::MainWndSettingsMPEG(QWidget* parent, const char* name)
    : MainWndSettingsMPEGData(parent, name) {
    limitField(VBRLineEdit, 5, 0, 99999);
    // Three characters would let in numbers up to 999, so the bound of 384 matters here. In the
    // other three fields the upper bound is just the largest number that fits the length.
    limitField(ABRLineEdit, 3, 0, 384);
    limitField(StartLineEdit, 8, 0, 99999999);
    limitField(EndLineEdit, 8, 0, 99999999);
    testConv(false);
}

void MainWndSettingsMPEG::browseMPEG() {
    browseInto(MPEGnameLineEdit, true);
}

void MainWndSettingsMPEG::testConv(bool on) {
    // The switch itself is spared, or a page turned off could not be turned on again.
    enableAllBut(this, SoundCheckBox, on);
}
