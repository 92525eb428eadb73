// The channel setup dialog's picture page: brightness, contrast, colour and
// hue of the program, and two sliders the card has no use for.
#pragma once

#include "channel.h"

#include <QWidget>

// A layout base owns the controls and declares one slot for each slider, and coptions gives the
// slots their effect. Values enter through setDataSLOT, collect in a private copy and leave as
// signals or through program().
class QLCDNumber;
class QSlider;

class coptionsData : public QWidget {
    Q_OBJECT
  public:
    explicit coptionsData(QWidget* parent);

  public slots:
    // Empty bodies let the base connect its sliders without knowing what a change does.
    virtual void newS1ValueSLOT(int) {}
    virtual void newS2ValueSLOT(int) {}
    virtual void newS3ValueSLOT(int) {}
    virtual void newS4ValueSLOT(int) {}
    virtual void news5ValueSLOT(int) {}
    virtual void newS6ValueSLOT(int) {}

  protected:
    // Both arrays use the same index: 0 brightness, 1 contrast, 2 colour, 3 hue, 4 and 5 without a
    // program field.
    QSlider* sliders[6];
    QLCDNumber* displays[6];
};

class coptions : public coptionsData {
    Q_OBJECT
  public:
    explicit coptions(QWidget* parent);
    // A reference to the page's own copy; writing through it moves no slider.
    channel& program() { return copy; }
    // The index is not checked and must be 0 to 5.
    QSlider* slider(int i) const { return sliders[i]; }

  public slots:
    void setDataSLOT(channel* p);
    void newS1ValueSLOT(int v) override;
    void newS2ValueSLOT(int v) override;
    void newS3ValueSLOT(int v) override;
    void newS4ValueSLOT(int v) override;
    void news5ValueSLOT(int v) override;
    void newS6ValueSLOT(int v) override;

  signals:
    void newS1ValueSIGNAL(int);
    void newS2ValueSIGNAL(int);
    void newS3ValueSIGNAL(int);
    void newS4ValueSIGNAL(int);
    void news5ValueSIGNAL(int);
    void newS6ValueSIGNAL(int);

  private:
    channel copy;
};
