// The options dialog's mixer page: which sound-card channel carries the TV
// sound, with a slider that tries it out at once.
#pragma once

#include "rcfile.h"

#include <QWidget>

// Splits the mixer page into a base class with the widgets and empty slots, and a derived class
// that overrides them to edit its copy or drive the mixer. setData loads four mixer fields; the
// copy's other fields do not come from the caller. The mixer is a plain pointer that may be null
// and is not deleted here.
class QCheckBox;
class QComboBox;
class QSlider;
class mixer;

class omixdevData : public QWidget {
    Q_OBJECT
  public:
    explicit omixdevData(QWidget* parent);

  public slots:
    virtual void volGrabberSLOT(bool) {}
    virtual void masterVolSLOT(bool) {}
    virtual void mixDeviceSLOT(const QString&) {}
    virtual void newVolumeSLOT(int) {}

  protected:
    QCheckBox *tvVolume, *restoreVolume;
    QComboBox* sources;
    QSlider* test;
};

class omixdev : public omixdevData {
    Q_OBJECT
  public:
    omixdev(QWidget* parent, mixer* tvMixer, bool cardHasVolume);
    void setData(const rcfile* s);
    const rcfile& data() const { return copy; }
    QComboBox* sourceList() const { return sources; }
    QSlider* testSlider() const { return test; }

  public slots:
    void volGrabberSLOT(bool on) override;
    // Inverted: a checked box stores 0, and setData checks the box when it finds 0.
    void masterVolSLOT(bool on) override { copy.use_master_volume = on ? 0 : 1; }
    void mixDeviceSLOT(const QString& name) override;
    void newVolumeSLOT(int v) override;

  private:
    rcfile copy;
    mixer* tvMixer;
    bool hasVolume;
    int selected = 0;
};
