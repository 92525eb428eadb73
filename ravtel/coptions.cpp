// Each slider shows its value and reaches the picture at once.
#include "coptions.h"

#include <KLocalizedString>
#include <QGridLayout>
#include <QGroupBox>
#include <QLCDNumber>
#include <QLabel>
#include <QSlider>
#include <QVBoxLayout>

// Six rows of label, slider and number display are built by the base, which ties each slider to a
// virtual slot. The overrides in coptions show the value, keep it in the page's copy of the
// program and pass it on as a signal. Loading a program moves the sliders, so it takes the same
// path and reaches the listeners too.
coptionsData::coptionsData(QWidget* parent) : QWidget(parent) {
    auto* box = new QGroupBox(i18n("Options"), this);
    (new QVBoxLayout(this))->addWidget(box);
    auto* g = new QGridLayout(box);
    const struct {
        const char* label;
        int low, high;
    } rows[] = {{"Brightness", -127, 127}, {"Contrast", 0, 511},  {"Colour", 0, 511},
                {"Hue", -127, 127},        {"Whiteness", 0, 511}, {"<unfunctional>", 0, 511}};
    // The row number is also the index into sliders and displays, and the slots rely on it.
    for (int i = 0; i < 6; ++i) {
        sliders[i] = new QSlider(Qt::Horizontal, box);
        sliders[i]->setRange(rows[i].low, rows[i].high);
        sliders[i]->setSingleStep(1);
        sliders[i]->setPageStep(10);
        // Set before the connections below exist, so no slot runs while the page is being built.
        sliders[i]->setValue(0);
        // Four digits hold the longest value, "-127".
        displays[i] = new QLCDNumber(4, box);
        g->addWidget(new QLabel(i18n(rows[i].label), box), i, 0);
        g->addWidget(sliders[i], i, 1);
        g->addWidget(displays[i], i, 2);
    }
    // The call is virtual and made when the signal arrives, so a finished coptions gets its own
    // override although the base connects it.
    connect(sliders[0], &QSlider::valueChanged, this, [this](int v) { newS1ValueSLOT(v); });
    connect(sliders[1], &QSlider::valueChanged, this, [this](int v) { newS2ValueSLOT(v); });
    connect(sliders[2], &QSlider::valueChanged, this, [this](int v) { newS3ValueSLOT(v); });
    connect(sliders[3], &QSlider::valueChanged, this, [this](int v) { newS4ValueSLOT(v); });
    connect(sliders[4], &QSlider::valueChanged, this, [this](int v) { news5ValueSLOT(v); });
    connect(sliders[5], &QSlider::valueChanged, this, [this](int v) { newS6ValueSLOT(v); });
}

coptions::coptions(QWidget* parent) : coptionsData(parent) {}

// A null program leaves the page as it is. The two sliders without a program field go back to 0.
void coptions::setDataSLOT(channel* p) {
    if (!p) return;
    const int values[] = {p->brightness, p->contrast, p->color, p->hue, 0, 0};
    for (int i = 0; i < 6; ++i)
        sliders[i]->setValue(values[i]);
    // Stored again after the sliders have moved: a slider already at the value sends no signal,
    // and one given 200 with a range up to 127 stops at 127. The copy ends with the program's own
    // numbers either way.
    copy.brightness = p->brightness;
    copy.contrast = p->contrast;
    copy.color = p->color;
    copy.hue = p->hue;
}

// The copy is updated before the signal goes out, so a listener that reads program() finds the new
// value.
void coptions::newS1ValueSLOT(int v) {
    displays[0]->display(v);
    copy.brightness = v;
    emit newS1ValueSIGNAL(v);
}
void coptions::newS2ValueSLOT(int v) {
    displays[1]->display(v);
    copy.contrast = v;
    emit newS2ValueSIGNAL(v);
}
void coptions::newS3ValueSLOT(int v) {
    displays[2]->display(v);
    copy.color = v;
    emit newS3ValueSIGNAL(v);
}
void coptions::newS4ValueSLOT(int v) {
    displays[3]->display(v);
    copy.hue = v;
    emit newS4ValueSIGNAL(v);
}
// There is no field for this value in the copy; it is only shown and signalled.
void coptions::news5ValueSLOT(int v) {
    displays[4]->display(v);
    emit news5ValueSIGNAL(v);
}
void coptions::newS6ValueSLOT(int v) {
    displays[5]->display(v);
    emit newS6ValueSIGNAL(v);
}
