// The channel setup dialog's frequency page: the exact tuner frequency set
// digit by digit, shown in tuner units and in MHz.
#pragma once

#include <QWidget>

// The base class owns the widgets and ties the sliders to virtual slots that do nothing; the
// derived class overrides them to keep the frequency and announce each change.
class QLCDNumber;
class QSlider;

class cfreqData : public QWidget {
    Q_OBJECT
  public:
    explicit cfreqData(QWidget* parent);

  public slots:
    virtual void newIFreq1000SLOT(int) {}
    virtual void newIFreq100SLOT(int) {}
    virtual void newIFreq10SLOT(int) {}
    virtual void newIFreq1SLOT(int) {}

  protected:
    QSlider* digits[4];
    QLCDNumber *units, *megahertz;
};

class cfreq : public cfreqData {
    Q_OBJECT
  public:
    explicit cfreq(QWidget* parent);
    int getFrequency() const { return frequency + offset; }
    // The part as last set, which a slider can leave at 10 to 16; newFreqSLOT splits the frequency
    // afresh, so 5605 reads 5, 6, 0, 5.
    int digit(int i) const { return parts[i]; }
    double shownMHz() const;

  public slots:
    void newFreqSLOT(int f);
    void newRangeSLOT(int, int, int) {}
    void newIFreq1000SLOT(int v) override;
    void newIFreq100SLOT(int v) override;
    void newIFreq10SLOT(int v) override;
    void newIFreq1SLOT(int v) override;

  signals:
    void frequencyChangedSIGNAL(int f);

  private:
    void digitChanged(int i, int v);

    int frequency = 0;
    int parts[4] = {};
    int offset = 0;
};
