// The channel setup dialog's program page: input, norm, table channel,
// fine tuning, name and country, with a search for the next channel that
// has a signal. The layout base builds the controls; cselector acts.
#pragma once

#include "channel.h"
#include "country.h"

#include <QTimer>
#include <QWidget>

// The controls and their connections live in cselectordata, the behaviour in cselector. The page
// works on its own copy of the program and its own channel table; the device is asked for its
// inputs, abilities and signal, and changes are announced by signals. Load a program with
// setDataSLOT and read the result from program().
class QComboBox;
class QLCDNumber;
class QLineEdit;
class QPushButton;
class QSlider;
class rcfile;
class v4lxif;

class cselectordata : public QWidget {
    Q_OBJECT
  public:
    explicit cselectordata(QWidget* parent);

  public slots:
    // The empty slots give the base something to connect; cselector overrides each of them.
    virtual void channelDownSLOT() {}
    virtual void channelUpSLOT() {}
    virtual void newChanSLOT(const QString&) {}
    virtual void channelNameSLOT(const QString&) {}
    virtual void newFineSLOT(int) {}
    virtual void autoScanDownSLOT() {}
    virtual void autoScanStopSLOT() {}
    virtual void autoScanUpSLOT() {}
    virtual void newNormSLOT(int) {}
    virtual void newInputSLOT(int) {}
    virtual void newCountrySLOT(int) {}

  protected:
    // Created by the base constructor as children of its widgets, so Qt deletes them.
    QPushButton *down, *up, *scanDown, *scanStop, *scanUp;
    QComboBox *channels, *norms, *inputs, *countries;
    QLineEdit* name;
    QSlider* fine;
    QLCDNumber* fineDisplay;
};

class cselector : public cselectordata {
    Q_OBJECT
  public:
    cselector(QWidget* parent, const char* name, rcfile* settings, v4lxif* device);
    // The live copy, not a snapshot: later choices on the page show through the reference.
    channel& program() { return copy; }
    const country& table() const { return tab; }
    QComboBox* channelList() const { return channels; }
    QLineEdit* nameEdit() const { return name; }
    QSlider* fineSlider() const { return fine; }
    bool tunerControlsEnabled() const;
    // True from a step until its check, and again if the check takes another step.
    bool searching() const { return step.isActive(); }

  public slots:
    void setDataSLOT(channel* p);
    void channelDownSLOT() override;
    void channelUpSLOT() override;
    void newChanSLOT(const QString& channelName) override;
    void channelNameSLOT(const QString& text) override;
    void newFineSLOT(int v) override;
    void autoScanDownSLOT() override;
    void autoScanStopSLOT() override;
    void autoScanUpSLOT() override;
    // Run by the timer, not by a control, so the base has no slot for it.
    void autoScanCheckSLOT();
    void newNormSLOT(int n) override;
    void newInputSLOT(int i) override;
    void newCountrySLOT(int i) override;

  signals:
    // In 1/16 MHz with the fine offset included.
    void frequencyChangedSIGNAL(int f);
    void inputChangedSIGNAL(int i);
    void normChangedSIGNAL(int n);
    // The plan's lowest and highest channel and the fine range, all in 1/16 MHz.
    void newRangeSIGNAL(int low, int high, int fineRange);

  private:
    void fillChannels();
    void enableTuner(bool on);
    void showChannel();
    void resetFine();
    // Moves a slider or list without running its slot.
    template <class W, class F> void quietly(W* w, F set);

    // Neither this nor the device is deleted here, and both must outlive the page.
    rcfile* settings;
    v4lxif* device;
    channel copy;
    // Its cursor is the page's current channel; fine tuning is counted from it.
    country tab;
    // Receives the channel name from each table step, so it is valid only until the next one.
    char buffer[255] = {};
    // The last offset taken over. It is set before the slider moves, so newFineSLOT can recognise
    // a value it already has.
    int fineOffset = 0;
    int lastSignal = 0;
    int startNumber = 0;
    // 1 upwards, -1 downwards, 0 when there is no search or it was stopped.
    int direction = 0;
    QTimer step;
};
