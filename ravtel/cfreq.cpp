// Each digit slider reaches 16, so a "digit" may pass 9: the sum counts.
#include "cfreq.h"

#include <KLocalizedString>
#include <QGridLayout>
#include <QGroupBox>
#include <QLCDNumber>
#include <QLabel>
#include <QSlider>
#include <QVBoxLayout>

// Builds a page of four sliders and two number displays and keeps one frequency in step with them.
// A moved slider reaches digitChanged through its virtual slot, and the four parts are summed
// anew; a frequency from outside enters by newFreqSLOT, which splits it and sets the sliders. Both
// paths refresh the displays and emit frequencyChangedSIGNAL.
cfreqData::cfreqData(QWidget* parent) : QWidget(parent) {
    auto* box = new QGroupBox(i18n("Frequency"), this);
    (new QVBoxLayout(this))->addWidget(box);
    auto* g = new QGridLayout(box);
    units = new QLCDNumber(5, box);
    megahertz = new QLCDNumber(8, box);
    auto* mhz = new QLabel(i18n("MHz"), box);
    mhz->setFont(QFont("helvetica", 18, QFont::Bold));
    g->addWidget(units, 0, 0);
    g->addWidget(new QLabel(i18n("* 1/16 ="), box), 0, 1);
    g->addWidget(megahertz, 0, 2);
    g->addWidget(mhz, 0, 3);
    const char* const labels[] = {"1000 * 1/16 MHz", "100 * 1/16 MHz", "10 * 1/16 Mhz", "1/16 Mhz"};
    for (int i = 0; i < 4; ++i) {
        digits[i] = new QSlider(Qt::Horizontal, box);
        digits[i]->setRange(0, 16);
        digits[i]->setSingleStep(1);
        digits[i]->setPageStep(10);
        digits[i]->setTickPosition(QSlider::TicksBelow);
        g->addWidget(new QLabel(i18n(labels[i]), box), i + 1, 0, 1, 2);
        g->addWidget(digits[i], i + 1, 2, 1, 2);
    }
    connect(digits[0], &QSlider::valueChanged, this, [this](int v) { newIFreq1000SLOT(v); });
    connect(digits[1], &QSlider::valueChanged, this, [this](int v) { newIFreq100SLOT(v); });
    connect(digits[2], &QSlider::valueChanged, this, [this](int v) { newIFreq10SLOT(v); });
    connect(digits[3], &QSlider::valueChanged, this, [this](int v) { newIFreq1SLOT(v); });
}

cfreq::cfreq(QWidget* parent) : cfreqData(parent) {}

double cfreq::shownMHz() const {
    // Reads back what the display was last given, so it is 0 until a frequency is set.
    return megahertz->value();
}

void cfreq::newFreqSLOT(int f) {
    frequency = f;
    const int d[] = {f / 1000, (f % 1000) / 100, (f % 100) / 10, f % 10};
    for (int i = 0; i < 4; ++i) {
        parts[i] = d[i];
        // Without the block, each setValue that moves a slider would run digitChanged and announce
        // a sum of new and old digits; this way one signal goes out, at the end.
        bool was = digits[i]->blockSignals(true);
        digits[i]->setValue(d[i]);
        digits[i]->blockSignals(was);
    }
    units->display(frequency);
    megahertz->display(frequency * 0.0625);
    emit frequencyChangedSIGNAL(f);
}

void cfreq::digitChanged(int i, int v) {
    parts[i] = v;
    // Digits past 9 carry over in the sum: 4, 16, 0 and 5 give 5605, which is 350.3125 MHz.
    frequency = 1000 * parts[0] + 100 * parts[1] + 10 * parts[2] + parts[3];
    megahertz->display(frequency * 0.0625);
    units->display(frequency);
    emit frequencyChangedSIGNAL(frequency);
}

void cfreq::newIFreq1000SLOT(int v) {
    digitChanged(0, v);
}
void cfreq::newIFreq100SLOT(int v) {
    digitChanged(1, v);
}
void cfreq::newIFreq10SLOT(int v) {
    digitChanged(2, v);
}
void cfreq::newIFreq1SLOT(int v) {
    digitChanged(3, v);
}
