// The settings dialog's Output page: file name, writer format, trace, sync
// and image quality.
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>

// Declares the page's widgets as public members of a base class whose slots do nothing, and a
// derived class that gives the slots their work. The widgets are children of the page, which
// deletes them with itself.
class MainWndSettingsOutputData : public QFrame {
    Q_OBJECT
  public:
    explicit MainWndSettingsOutputData(QWidget* parent = nullptr, const char* name = nullptr);

    QLabel* FileLabel;
    QLineEdit* FilenameLineEdit;
    QPushButton* BrowsePushButton;
    QLabel* FormatLabel;
    QComboBox* FormComboBox;
    QCheckBox* TraceCheckBox;
    QCheckBox* SyncCheckBox;
    QLabel* QualityLabel;
    QSlider* Slider_1;
    // Shows the value of Slider_1 as a number; updateNumber keeps the two in step.
    QLabel* Label_30;

  public slots:
    virtual void browseFilename() {}
    virtual void updateNumber(int) {}
};

class MainWndSettingsOutput : public MainWndSettingsOutputData {
    Q_OBJECT
  public:
    explicit MainWndSettingsOutput(QWidget* parent = nullptr, const char* name = nullptr);

  public slots:
    void browseFilename() override;
    void updateNumber(int value) override;
};
