// The settings dialog's Grab page: picture size, frame limit, sleep and skip,
// the source list, the grab log and the grab device.
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

class MainWndSettingsGrabData : public QFrame {
    Q_OBJECT
  public:
    explicit MainWndSettingsGrabData(QWidget* parent = nullptr, const char* name = nullptr);

    QLabel* WidthLabel;
    QLineEdit* WidthLineEdit;
    QPushButton* IncButton;
    QPushButton* DecButton;
    QLabel* HeightLabel;
    QLineEdit* LineEdit_13;
    QCheckBox* LimitCheckBox;
    QLineEdit* LimitLineEdit;
    QCheckBox* SleepCheckBox;
    QLineEdit* SleepLineEdit;
    QCheckBox* CheckBox_4;
    QLineEdit* LineEdit_18;
    QLabel* Label_31;
    QComboBox* ComboBox_1;
    QPushButton* PushButton_25;
    QCheckBox* GrablogCheckBox;
    QLineEdit* GrablogLineEdit;
    QPushButton* BrowsePushButton;
    QLabel* Label_30;
    QLineEdit* LineEdit_17;
    QPushButton* PushButton_24;

  public slots:
    virtual void rangeWidth(const QString&) {}
    virtual void testSleep(bool) {}
    virtual void testSkip(bool) {}
    virtual void decreaseWidth() {}
    virtual void increaseWidth() {}
    virtual void browseGrabdev() {}
    virtual void browseGrablog() {}
    virtual void testLimit(bool) {}
    virtual void testGrablog(bool) {}
    virtual void updateSrc() {}
};

class MainWndSettingsGrab : public MainWndSettingsGrabData {
    Q_OBJECT
  public:
    explicit MainWndSettingsGrab(QWidget* parent = nullptr, const char* name = nullptr);

  public slots:
    void rangeWidth(const QString& text) override;
    void testSleep(bool on) override;
    void testSkip(bool on) override;
    void decreaseWidth() override;
    void increaseWidth() override;
    void browseGrabdev() override;
    void browseGrablog() override;
    void testLimit(bool on) override;
    void testGrablog(bool on) override;
    void updateSrc() override;

  private:
    void stepWidth(int delta);
};

// Opens the toolkit's file dialog at the field's text and puts a chosen
// name into the field; the pages' Browse buttons share it.
void browseInto(QLineEdit* field, bool forSaving);
// A line edit limited to length characters and integers from low to high.
void limitField(QLineEdit* field, int length, int low, int high);
// A line edit for a file name (a device's an absolute path): 250 characters
// at most, none a control character. A name the engine cannot open by,
// restored from the settings, reached it and stacked its error boxes.
void nameField(QLineEdit* field, bool device);
