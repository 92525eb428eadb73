// The program page changes the picture at once through its signals; the
// program itself only takes the page's copy on OK.
#include "cselector.h"

#include "rcfile.h"
#include "tunerLists.h"
#include "v4lxif.h"

#include <KLocalizedString>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLCDNumber>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

// The base lays out the controls and connects them to virtual slots, which cselector fills. A
// user's choice moves the channel table's cursor, goes into the page's copy of the program and is
// then signalled. setDataSLOT goes the other way, from a program to the controls, and silences
// them meanwhile. The table's cursor, the channel list and the fine offset must agree, so each
// slot that changes the channel updates all three. A search is a chain of single channel steps,
// each followed by a timed look at the signal.
cselectordata::cselectordata(QWidget* parent) : QWidget(parent) {
    auto* box = new QGroupBox(i18n("Program"), this);
    auto* outer = new QVBoxLayout(this);
    outer->addWidget(box);
    auto* g = new QGridLayout(box);
    QFont helvetica("helvetica");
    down = new QPushButton("-", box);
    down->setFont(helvetica);
    down->setToolTip(i18n("channel down"));
    channels = new QComboBox(box);
    channels->setToolTip(i18n("select channel"));
    up = new QPushButton("+", box);
    up->setFont(helvetica);
    up->setToolTip(i18n("channel up"));
    name = new QLineEdit(box);
    fine = new QSlider(Qt::Horizontal, box);
    fine->setSingleStep(1);
    fine->setPageStep(5);
    fine->setToolTip(i18n("fine tune channel"));
    fineDisplay = new QLCDNumber(3, box);
    scanDown = new QPushButton(i18n("Scan downwards"), box);
    scanDown->setToolTip(i18n("scan downwards to channel with good singnal quality"));
    scanStop = new QPushButton(i18n("Stop scan"), box);
    scanStop->setToolTip(i18n("stop scan"));
    scanUp = new QPushButton(i18n("Scan upwards"), box);
    scanUp->setToolTip(i18n("scan upwards to channel with good singnal quality"));
    norms = new QComboBox(box);
    norms->setToolTip(i18n("TV norm"));
    inputs = new QComboBox(box);
    inputs->setToolTip(i18n("input device of TV card"));
    countries = new QComboBox(box);
    countries->setToolTip(i18n("select your country"));

    g->addWidget(new QLabel(i18n("Number"), box), 0, 0);
    g->addWidget(down, 0, 1);
    g->addWidget(channels, 0, 2);
    g->addWidget(up, 0, 3);
    g->addWidget(new QLabel(i18n("Name"), box), 1, 0);
    g->addWidget(name, 1, 1, 1, 3);
    g->addWidget(new QLabel(i18n("Fine Tune"), box), 2, 0);
    g->addWidget(fine, 2, 1, 1, 2);
    g->addWidget(fineDisplay, 2, 3);
    g->addWidget(scanDown, 3, 1);
    g->addWidget(scanStop, 3, 2);
    g->addWidget(scanUp, 3, 3);
    g->addWidget(new QLabel(i18n("Input Norm"), box), 4, 0);
    g->addWidget(norms, 4, 1, 1, 3);
    g->addWidget(new QLabel(i18n("Input Source"), box), 5, 0);
    g->addWidget(inputs, 5, 1, 1, 3);
    g->addWidget(new QLabel(i18n("Country"), box), 6, 0);
    g->addWidget(countries, 6, 1, 1, 3);

    connect(down, &QPushButton::clicked, this, [this] { channelDownSLOT(); });
    connect(up, &QPushButton::clicked, this, [this] { channelUpSLOT(); });
    // The user's choices only: lists moved by the page itself stay quiet.
    connect(channels, qOverload<int>(&QComboBox::activated), this,
            [this](int i) { newChanSLOT(channels->itemText(i)); });
    // textEdited reports typing only; a name set by the page goes into the copy separately.
    connect(name, &QLineEdit::textEdited, this, [this](const QString& t) { channelNameSLOT(t); });
    // Unlike the lists, the slider also reports moves made by code, so the page moves it through
    // quietly.
    connect(fine, &QSlider::valueChanged, this, [this](int v) { newFineSLOT(v); });
    connect(scanDown, &QPushButton::clicked, this, [this] { autoScanDownSLOT(); });
    connect(scanStop, &QPushButton::clicked, this, [this] { autoScanStopSLOT(); });
    connect(scanUp, &QPushButton::clicked, this, [this] { autoScanUpSLOT(); });
    connect(norms, qOverload<int>(&QComboBox::activated), this, [this](int i) { newNormSLOT(i); });
    connect(inputs, qOverload<int>(&QComboBox::activated), this,
            [this](int i) { newInputSLOT(i); });
    connect(countries, qOverload<int>(&QComboBox::activated), this,
            [this](int i) { newCountrySLOT(i); });
}

// Puts back the earlier state instead of simply unblocking, so a widget that was already silent
// stays so.
template <class W, class F> void cselector::quietly(W* w, F set) {
    bool was = w->blockSignals(true);
    set();
    w->blockSignals(was);
}

// The table may replace a country number out of range, so the name in the settings is taken from
// the table afterwards.
cselector::cselector(QWidget* parent, const char* objectName, rcfile* rc, v4lxif* dev)
    : cselectordata(parent), settings(rc), device(dev), tab(rc->country_id) {
    setObjectName(objectName);
    settings->country_name = QString::fromLatin1(tab.getName());
    fine->setRange(-tab.finerange(), tab.finerange());
    fillChannels();
    fillCountryList(countries);
    countries->setCurrentIndex(0);
    fillNormList(norms, *device);
    // The position in the list is the device's input number, which newInputSLOT passes on
    // unchanged.
    for (int i = 0; i < device->getNumChannels(); ++i)
        inputs->insertItem(i, QString::fromLocal8Bit(device->getChannelName(i)));
    // One shot per step: the search goes on only if the check starts the timer again.
    step.setSingleShot(true);
    connect(&step, &QTimer::timeout, this, &cselector::autoScanCheckSLOT);
}

// Lists the plan in stepping order, so an entry's index is its channel number less one. Stepping
// wraps around, and the return of the first frequency ends the loop; a plan without channels ends
// at once, as -1 equals -1. The cursor is left on the first channel, so callers must set their own
// afterwards.
void cselector::fillChannels() {
    channels->clear();
    int first = tab.firstchannel(buffer);
    channels->addItem(QString::fromLatin1(buffer));
    while (tab.nextchannel(buffer) != first)
        channels->addItem(QString::fromLatin1(buffer));
    tab.firstchannel(buffer);
}

// The input list is left out, so the user can get back from an input without a tuner. Norms depend
// on another capability and are switched separately.
void cselector::enableTuner(bool on) {
    for (QWidget* w : std::initializer_list<QWidget*>{down, up, countries, fine, scanDown, scanStop,
                                                      scanUp, channels})
        w->setEnabled(on);
}

bool cselector::tunerControlsEnabled() const {
    // One control answers for the group, as enableTuner switches them together.
    return channels->isEnabled();
}

void cselector::showChannel() {
    // Channel numbers count from 1, list entries from 0.
    quietly(channels, [&] { channels->setCurrentIndex(tab.channelnumber() - 1); });
}

// The slider is moved silently, so newFineSLOT sends no frequency of its own; the display has to
// be set by hand for the same reason.
void cselector::resetFine() {
    fineOffset = 0;
    quietly(fine, [&] { fine->setValue(0); });
    fineDisplay->display(0);
}

// Shows a program and copies it; null is ignored. The country comes first, because it decides the
// channel table and the fine range used for the rest. Listeners hear of the range and the
// frequency, but not of the norm or input.
void cselector::setDataSLOT(channel* p) {
    if (!p) return;
    // Needed before newCountrySLOT, which looks for the new plan's channel near this frequency.
    copy.frequency = p->frequency;
    copy.country = p->country;
    // The program keeps its own frequency: the country's change of channel
    // must not take its fine tuning away.
    if (p->country == -1) {
        // -1 means no country of its own: the one in the settings is used, and newCountrySLOT puts
        // its number into the copy.
        quietly(countries, [&] { countries->setCurrentIndex(settings->country_id); });
        newCountrySLOT(settings->country_id);
        copy.frequency = p->frequency;
    } else if (p->country == tab.getId()) {
        // The table already holds this plan, so only the list entry is set.
        quietly(countries, [&] { countries->setCurrentIndex(p->country); });
    } else {
        quietly(countries, [&] { countries->setCurrentIndex(p->country); });
        newCountrySLOT(p->country);
        copy.frequency = p->frequency;
    }
    quietly(name, [&] { name->setText(p->name); });
    copy.name = p->name;
    quietly(norms, [&] { norms->setCurrentIndex(p->norm); });
    quietly(inputs, [&] { inputs->setCurrentIndex(p->input); });
    copy.norm = p->norm;
    copy.input = p->input;
    // With no channel in reach the cursor stays where it is, and the offset below is counted from
    // there.
    if (const char* near = tab.freqtochannel(copy.frequency)) tab.setchannel(near);
    int base = tab.currentchannel(buffer);
    int offset = copy.frequency - base;
    // The slider can't show more than its range. With a base of 884 and a frequency of 1000 the
    // offset 116 becomes 64, and the copy's frequency is drawn back to 948 so that both agree.
    int bounded = std::clamp(offset, fine->minimum(), fine->maximum());
    fineOffset = bounded;
    quietly(fine, [&] { fine->setValue(bounded); });
    fineDisplay->display(bounded);
    if (bounded != offset) copy.frequency = base + bounded;
    showChannel();
    copy.channelName = !p->channelName.isNull() && p->channelName != "??"
                           ? p->channelName
                           : QString::fromLatin1(buffer);
    int input = device->getChannel();
    enableTuner(device->capChannelTuner(input));
    norms->setEnabled(device->capChannelNorm(input));
    // Sent last, when the copy is complete and the controls are set.
    emit newRangeSIGNAL(tab.minfreq(), tab.maxfreq(), tab.finerange());
    emit frequencyChangedSIGNAL(copy.frequency);
}

// The copy and the listeners get the input first; then the controls are fitted to what that input
// can do. The frequency is kept even without a tuner.
void cselector::newInputSLOT(int i) {
    copy.input = i;
    emit inputChangedSIGNAL(i);
    norms->setEnabled(device->capChannelNorm(i));
    quietly(norms, [&] { norms->setCurrentIndex(copy.norm); });
    bool tuner = device->capChannelTuner(i);
    enableTuner(tuner);
    if (!tuner) {
        // Stands in for a table channel on inputs without a tuner. The program is then named after
        // the input, in place of the name it had.
        copy.channelName = QStringLiteral("(cam)");
        name->setText(QString::fromLocal8Bit(device->getChannelName(i)));
        // setText does not count as typing, so channelNameSLOT is not run and the copy is filled
        // here.
        copy.name = name->text();
    }
}

// The new channel starts at its table frequency, so the old fine offset is dropped first. After
// the last channel comes the first again.
void cselector::channelUpSLOT() {
    resetFine();
    copy.frequency = tab.nextchannel(buffer);
    copy.channelName = QString::fromLatin1(buffer);
    showChannel();
    emit frequencyChangedSIGNAL(copy.frequency);
}

void cselector::channelDownSLOT() {
    resetFine();
    copy.frequency = tab.prevchannel(buffer);
    copy.channelName = QString::fromLatin1(buffer);
    showChannel();
    emit frequencyChangedSIGNAL(copy.frequency);
}

// A value already in force is ignored, so the same frequency isn't sent twice. The offset counts
// from the table's channel, not from the last frequency: base 884 with -3 gives 881, and a later 2
// gives 886.
void cselector::newFineSLOT(int v) {
    if (v == fineOffset) return;
    fineOffset = v;
    copy.frequency = tab.currentchannel(buffer) + v;
    emit frequencyChangedSIGNAL(copy.frequency);
    fineDisplay->display(v);
}

void cselector::newChanSLOT(const QString& channelName) {
    fineOffset = 0;
    QByteArray n = channelName.toLatin1();
    // The names offered come from fillChannels and so belong to the plan. Any other name ends the
    // program here, so don't call this with free text.
    if (!tab.setchannel(n.constData())) qFatal("hardcore error 00002");
    copy.frequency = tab.channeltofreq(n.constData(), 0);
    emit frequencyChangedSIGNAL(copy.frequency);
    resetFine();
    copy.channelName = channelName;
}

// Works on the table, the settings and the copy at once; the settings change without waiting for
// OK. Any fine offset is lost, which is why setDataSLOT puts the program's frequency back after
// calling this.
void cselector::newCountrySLOT(int i) {
    tab.setcountry(i);
    fillChannels();
    settings->country_id = i;
    settings->country_name = QString::fromLatin1(tab.getName());
    copy.country = i;
    // Stays near the frequency in use, to change the picture as little as the new plan allows;
    // without such a channel the plan's first one is taken.
    const char* near = tab.freqtochannel(copy.frequency);
    if (!near || !tab.setchannel(near)) tab.firstchannel(buffer);
    copy.frequency = tab.currentchannel(buffer);
    copy.channelName = QString::fromLatin1(buffer);
    // Needed because fillChannels has built the list anew.
    showChannel();
    fine->setRange(-tab.finerange(), tab.finerange());
    resetFine();
    emit frequencyChangedSIGNAL(copy.frequency);
    emit newRangeSIGNAL(tab.minfreq(), tab.maxfreq(), tab.finerange());
}

void cselector::channelNameSLOT(const QString& text) {
    copy.name = text;
}

void cselector::newNormSLOT(int n) {
    copy.norm = n;
    emit normChangedSIGNAL(n);
}

// Serves the button and each further step of a search alike. It moves on before anything is
// measured, so the channel on show is not taken as a find.
void cselector::autoScanUpSLOT() {
    lastSignal = 0;
    startNumber = tab.channelnumber();
    direction = 1;
    channelUpSLOT();
    // Half a second for the tuner to settle before the signal is read.
    step.start(500);
}

void cselector::autoScanDownSLOT() {
    lastSignal = 0;
    startNumber = tab.channelnumber();
    direction = -1;
    channelDownSLOT();
    step.start(500);
}

// Leaves the timer running: its next shot finds direction 0 and ends the search, so searching()
// can stay true for up to half a second more.
void cselector::autoScanStopSLOT() {
    direction = 0;
}

// Runs after each step. A signal above 0 ends the search on the current channel simply by not
// starting the timer again; otherwise the next step goes the same way.
void cselector::autoScanCheckSLOT() {
    lastSignal = device->getTunerSignal();
    if (lastSignal > 0) return;
    if (tab.channelnumber() == startNumber || direction == 0) return;
    if (direction == 1)
        autoScanUpSLOT();
    else
        autoScanDownSLOT();
}
