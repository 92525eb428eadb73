// The options dialog's general page: start-up behaviour, the program file,
// the program box's place and docking.
#pragma once

#include "rcfile.h"

#include <QWidget>

// Holds the general page in two layers: a base class with the widgets and empty slots, and a
// derived class whose slots write each change into a private settings copy. The settings handed to
// setData are const, so edits show up only in the copy that data returns.
class QCheckBox;
class QComboBox;

class ogeneralData : public QWidget {
    Q_OBJECT
  public:
    explicit ogeneralData(QWidget* parent);

  public slots:
    virtual void captureSLOT(bool) {}
    virtual void ssSLOT(bool) {}
    virtual void autorestoreSLOT(bool) {}
    virtual void r_activechannelSLOT(bool) {}
    virtual void autosaveSLOT(bool) {}
    virtual void autoplaceSLOT(bool) {}
    virtual void autoposSLOT(int) {}
    virtual void c_tooltipsSLOT(bool) {}
    virtual void c_dockingSLOT(bool) {}

  protected:
    QCheckBox *capture, *screensaver, *restore, *activeChannel, *autosave, *autoplace, *tooltips,
        *docking;
    QComboBox* position;
};

class ogeneral : public ogeneralData {
    Q_OBJECT
  public:
    explicit ogeneral(QWidget* parent);
    void setData(const rcfile* s);
    const rcfile& data() const { return copy; }
    QCheckBox* activeChannelBox() const { return activeChannel; }
    QComboBox* positionList() const { return position; }

  public slots:
    void captureSLOT(bool on) override { copy.capture = on; }
    void ssSLOT(bool on) override { copy.screensaver = on; }
    void autorestoreSLOT(bool on) override { copy.ol_restore = on; }
    // Checked stores 0 and unchecked stores -1, so do not test the field as a boolean: -1 would
    // read as true.
    void r_activechannelSLOT(bool on) override { copy.ol_channel = on ? 0 : -1; }
    void autosaveSLOT(bool on) override { copy.autosave = on; }
    void autoplaceSLOT(bool on) override { copy.autoplaceChannelBox = on; }
    void autoposSLOT(int i) override;
    // Stored inverted: a checked box sets ol_tooltips to false, so code that fills the box from
    // the setting has to negate it too.
    void c_tooltipsSLOT(bool on) override { copy.ol_tooltips = !on; }
    void c_dockingSLOT(bool on) override { copy.ol_allowdocking = on; }

  private:
    rcfile copy;
};
