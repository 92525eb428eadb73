// The settings dialog's MPEG page: the conversion switch, MPEG kind, frame
// range, bit rates and the output name.
#pragma once

#include <QCheckBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

// Splits the page into a base with public widgets and empty virtual slots and a derived class that
// overrides those slots. The base can thus connect its signals before the derived part exists, and
// code outside can reach the fields directly.
class MainWndSettingsMPEGData : public QFrame {
    Q_OBJECT
  public:
    explicit MainWndSettingsMPEGData(QWidget* parent = nullptr, const char* name = nullptr);

    // Despite its name this is the switch for the MPEG conversion, and it stays enabled while the
    // rest of the page is off.
    QCheckBox* SoundCheckBox;
    QGroupBox* ButtonGroup;
    QRadioButton* M1RadioButton;
    QRadioButton* M2RadioButton;
    QCheckBox* LowSCheckBox;
    QLabel* StartLabel;
    QLineEdit* StartLineEdit;
    QLabel* EndLabel;
    QLineEdit* EndLineEdit;
    QLabel* VBRLabel;
    QLineEdit* VBRLineEdit;
    QLabel* ABRLabel;
    QLineEdit* ABRLineEdit;
    QLabel* MPEGLabel;
    QLineEdit* MPEGnameLineEdit;
    QPushButton* BrowsePushButton;

  public slots:
    virtual void browseMPEG() {}
    virtual void testConv(bool) {}
};

class MainWndSettingsMPEG : public MainWndSettingsMPEGData {
    Q_OBJECT
  public:
    explicit MainWndSettingsMPEG(QWidget* parent = nullptr, const char* name = nullptr);

  public slots:
    void browseMPEG() override;
    void testConv(bool on) override;
};
