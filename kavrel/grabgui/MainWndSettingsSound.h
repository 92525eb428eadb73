// The settings dialog's Sound page: switch, WAV file, device, rate, channels
// and bits.
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

// Declares the sound page as a base that owns the widgets and a derived class that reacts to them,
// along with a helper for enabling widgets that works on other pages too. The base's slots are
// virtual and empty, so its constructor can connect them while the overrides take the signals
// later.
class MainWndSettingsSoundData : public QFrame {
    Q_OBJECT
  public:
    explicit MainWndSettingsSoundData(QWidget* parent = nullptr, const char* name = nullptr);

    QCheckBox* SoundCheckBox;
    QLabel* WAVLabel;
    QLineEdit* WavnameLineEdit;
    QPushButton* BrowseWavPushButton;
    QLabel* DeviceLabel;
    QLineEdit* DevnameLineEdit;
    QPushButton* BrowseDevPushButton;
    QLabel* SampLabel;
    QComboBox* SampComboBox;
    // Parent of the two radio buttons below, which makes them exclusive and lets them be enabled
    // or disabled together with the box.
    QGroupBox* ChannelsButtonGroup;
    QRadioButton* StereoRadioButton;
    QRadioButton* MonoRadioButton;
    QGroupBox* BitsButtonGroup;
    QRadioButton* B16RadioButton;
    QRadioButton* B8RadioButton;

  public slots:
    virtual void browseDevname() {}
    virtual void browseWavname() {}
    virtual void checkSound(bool) {}
};

class MainWndSettingsSound : public MainWndSettingsSoundData {
    Q_OBJECT
  public:
    explicit MainWndSettingsSound(QWidget* parent = nullptr, const char* name = nullptr);

  public slots:
    void browseDevname() override;
    void browseWavname() override;
    void checkSound(bool on) override;
};

// Enables or disables every child widget of page but keep.
void enableAllBut(QWidget* page, QWidget* keep, bool on);
