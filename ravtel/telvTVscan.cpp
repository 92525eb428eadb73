// The scan advances by one single-shot timer per channel, so the event
// loop (and the progress dialog's Stop button) keeps running meanwhile.
#include "telvTVscan.h"

#include "rcfile.h"
#include "tunerLists.h"
#include "v4lxif.h"

#include <KLocalizedString>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressDialog>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

// Lays out the scan dialog and drives the scan in small steps. The base class connects its widgets
// to virtual slots, so the derived overrides run. scanbuttonSLOT tunes the first channel,
// runScanSLOT arms the timer, and checkScanSLOT reads the signal, stores a hit, tunes the next
// channel and calls runScanSLOT again. The table position, the frequency and the name buffer are
// shared between these steps and describe the channel tuned at the moment. Tuning is requested
// through signals, and the programs found wait in the dialog until takeFound moves them out.
telvTVscanData::telvTVscanData(QWidget* parent) : QDialog(parent) {
    auto* box = new QGroupBox(i18n("Options"), this);
    auto* g = new QGridLayout(box);
    inputs = new QComboBox(box);
    norms = new QComboBox(box);
    countries = new QComboBox(box);
    g->addWidget(new QLabel(i18n("Input Source"), box), 0, 0);
    g->addWidget(inputs, 0, 1);
    g->addWidget(new QLabel(i18n("Input Norm"), box), 1, 0);
    g->addWidget(norms, 1, 1);
    g->addWidget(new QLabel(i18n("Country"), box), 2, 0);
    g->addWidget(countries, 2, 1);
    scan = new QPushButton(i18n("Scan ..."), this);
    ok = new QPushButton(i18n("OK"), this);
    cancel = new QPushButton(i18n("Cancel"), this);
    results = new QTreeWidget(this);
    results->setColumnCount(3);
    results->setHeaderLabels({i18n("Nr."), i18n("Ch."), i18n("Name")});
    results->setColumnWidth(0, 30);
    results->setColumnWidth(1, 50);
    results->setFrameShape(QFrame::WinPanel);
    results->setFrameShadow(QFrame::Sunken);
    results->setLineWidth(2);
    results->setSelectionMode(QAbstractItemView::SingleSelection);
    results->setAllColumnsShowFocus(true);
    results->setRootIsDecorated(false);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(scan);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* all = new QVBoxLayout(this);
    all->addWidget(box);
    all->addWidget(new QLabel(i18n("Programs found:"), this));
    all->addWidget(results);
    all->addLayout(buttons);
    connect(inputs, qOverload<int>(&QComboBox::activated), this,
            [this](int i) { newInputSLOT(i); });
    connect(norms, qOverload<int>(&QComboBox::activated), this, [this](int i) { newNormSLOT(i); });
    connect(countries, qOverload<int>(&QComboBox::activated), this,
            [this](int i) { newCountrySLOT(i); });
    connect(scan, &QPushButton::clicked, this, [this] { scanbuttonSLOT(); });
    connect(ok, &QPushButton::clicked, this, [this] { okbuttonSLOT(); });
    connect(cancel, &QPushButton::clicked, this, [this] { cancelbuttonSLOT(); });
}

// The device is read at once to fill the norms and inputs, so it must not be null. Inputs without
// a tuner are left out of the box.
telvTVscan::telvTVscan(QWidget* parent, const char* name, rcfile* rc, v4lxif* dev)
    : telvTVscanData(parent), settings(rc), device(dev), tab(rc->country_id) {
    setObjectName(name);
    setWindowTitle(i18n("ravtel - Scan all Channels for Programs"));
    setModal(true);
    fillCountryList(countries);
    countries->setCurrentIndex(settings->country_id);
    fillNormList(norms, *device);
    for (int i = 0; i < device->getNumChannels(); ++i)
        if (device->capChannelTuner(i))
            inputs->insertItem(i, QString::fromLocal8Bit(device->getChannelName(i)));
    inputs->setCurrentIndex(0);
    // Each timeout must be armed anew by runScanSLOT, so a wait begins only after the previous
    // channel has been handled.
    step.setSingleShot(true);
    connect(&step, &QTimer::timeout, this, &telvTVscan::checkScanSLOT);
}

// Defined here, where QProgressDialog is a complete type; the header only forward-declares it,
// which is not enough for unique_ptr to delete it.
telvTVscan::~telvTVscan() = default;

// Brings the boxes and the members back in step before the dialog is used. setCurrentIndex does
// not emit activated, so the box slots do not run and norm, input and the table must be set by
// hand.
void telvTVscan::setDataSLOT(channelList*) {
    count = 0;
    cancel->setEnabled(true);
    ok->setEnabled(true);
    norm = device->getChannelNorm();
    norms->setCurrentIndex(norm);
    inputs->setCurrentIndex(0);
    input = 0;
    tab.setcountry(settings->country_id);
    countries->setCurrentIndex(settings->country_id);
    settings->country_name = QString::fromLatin1(tab.getName());
}

// Kept as well as announced: checkScanSLOT copies the value into the programs it finds.
void telvTVscan::newInputSLOT(int i) {
    input = i;
    qDebug("scan: input %d", i);
    emit inputChangedSIGNAL(i);
}

void telvTVscan::newNormSLOT(int n) {
    norm = n;
    qDebug("scan: norm %d", n);
    emit normChangedSIGNAL(n);
}

// Switches the table only. The settings keep their country, and the caller can read the choice
// through countryId().
void telvTVscan::newCountrySLOT(int i) {
    tab.setcountry(i);
    qDebug("scan: country %d", i);
}

void telvTVscan::scanbuttonSLOT() {
    // Yields the frequency and puts the channel's name into buffer, which checkScanSLOT reads
    // after the wait.
    frequency = tab.firstchannel(buffer);
    emit frequencyChangedSIGNAL(frequency);
    found.clear();
    results->clear();
    // Must be read after firstchannel, because it marks the channel at which the round is
    // complete.
    startNumber = tab.channelnumber();
    // The maximum is one above the channel count, 41 for a table of 40, and runScanSLOT likewise
    // reports the channel number plus one. The assignment deletes the dialog of an earlier scan.
    progress = std::make_unique<QProgressDialog>(i18n("Scaning..."), i18n("Stop Scan"), 0,
                                                 tab.channelCount() + 1, this);
    progress->setObjectName("progress");
    progress->setWindowModality(Qt::WindowModal);
    progress->setMinimumDuration(250);
    progress->setValue(0);
    count = 0;
    qDebug("scan: start scan");
    // Left true by a completed scan; without this reset the next one would end in its first
    // runScanSLOT.
    finished = false;
    runScanSLOT();
}

void telvTVscan::runScanSLOT() {
    // On a modal dialog setValue also processes events, so a press on Stop can arrive here and is
    // noticed by the test below.
    progress->setValue(tab.channelnumber() + 1);
    if (finished || progress->wasCanceled()) {
        // Reaching the maximum makes QProgressDialog reset and hide itself by default. With the
        // timer not armed again, the scan is over, whether completed or stopped.
        progress->setValue(progress->maximum());
        return;
    }
    // The wait gives the tuner time to settle before its signal is read. At the default of 500 ms,
    // a table of 100 channels takes at least 50 seconds.
    step.start(stepMs);
}

void telvTVscan::checkScanSLOT() {
    int signal = device->getTunerSignal();
    qDebug("scan: checking channel %s", buffer);
    if (signal >= 1) {
        ++count;
        // Named after the place in the table, not after the hit: signals on channel numbers 3 and
        // 7 give prog_3 and prog_7 in rows 1 and 2.
        QString program = QString::asprintf("prog_%d", tab.channelnumber());
        auto* row = new QTreeWidgetItem(
            QStringList{QString::asprintf("%2d", count), QString::fromLatin1(buffer), program});
        results->addTopLevelItem(row);
        qDebug("scan: adding %d, %s, %s, n %d, i %d, cntry %d", count, buffer, qPrintable(program),
               norm, input, tab.getId());
        auto c = std::make_unique<channel>();
        c->frequency = frequency;
        c->name = program;
        // The picture values start from the settings, while norm and input are those chosen in the
        // dialog.
        c->color = settings->color;
        c->brightness = settings->brightness;
        c->hue = settings->hue;
        c->contrast = settings->contrast;
        c->norm = norm;
        c->input = input;
        c->country = tab.getId();
        c->channelName = QString::fromLatin1(buffer);
        found.push_back(std::move(c));
        results->setCurrentItem(row);
        results->scrollToItem(row);
    }
    // Overwrites buffer and moves the table on, so the hit has to be stored before this.
    frequency = tab.nextchannel(buffer);
    // Relies on the table wrapping round to its first channel. That channel is then tuned once
    // more but not checked a second time.
    finished = tab.channelnumber() == startNumber;
    emit frequencyChangedSIGNAL(frequency);
    runScanSLOT();
}

// Only the number is sent; the receiver fetches the programs themselves with takeFound.
void telvTVscan::okbuttonSLOT() {
    emit readyScanChannelsSIGNAL(count);
}

// Reports 0 however many programs were found.
void telvTVscan::cancelbuttonSLOT() {
    emit readyScanChannelsSIGNAL(0);
}
