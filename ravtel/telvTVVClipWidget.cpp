// The start signal returns only when the recording has ended: the loop
// runs inside it and processes events, so Stop and Close reach it.
#include "telvTVVClipWidget.h"

#include "moveClip.h"
#include "rcfile.h"
#include "statusItems.h"
#include "toolbarIcons.h"
#include "videoClip.h"
#include "vtab.h"

#include <KLocalizedString>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The row number is the shared key: the combo box lists the rows in this order, and
// cvdimensionSLOT stores the chosen index in vc_dimension. Reordering or inserting rows changes
// what an already stored index means.
const struct {
    int width, height;
    const char* label;
} clipSizes[] = {{160, 120, "160 x 120 (1/4 NTSC)"}, {192, 144, "192 x 144 (1/4 PAL)"},
                 {320, 240, "320 x 240 (1/2 NTSC)"}, {384, 288, "384 x 288 (1/2 PAL)"},
                 {400, 300, "400 x 300 (default)"},  {640, 480, "640 x 480 (NTSC)"},
                 {768, 576, "768 x 576 (PAL)"}};
constexpr int lastSizeRow = 5; // the end row's height column, kept as it was

// snprintf cuts a name that is too long for the block's fixed array and still terminates it. The
// bytes are in the local 8-bit encoding, which showFileName relies on when it turns them back into
// a QString.
void copyName(MOVIE_PARAMS& b, const QString& name) {
    std::snprintf(b.name, sizeof b.name, "%s", name.toLocal8Bit().constData());
}

} // namespace

cvclipdata::cvclipdata(QWidget* parent) : QWidget(parent) {
    auto* box = new QGroupBox(i18n("Video"), this);
    (new QVBoxLayout(this))->addWidget(box);
    auto* g = new QGridLayout(box);
    sizes = new QComboBox(box);
    sizes->setMaxVisibleItems(10);
    audio = new QCheckBox(i18n("Capture Audio"), box);
    start = new QPushButton(i18n("Start Capture"), box);
    options = new QPushButton(i18n("Options..."), box);
    closeButton = new QPushButton(i18n("Close"), box);
    file = new QLabel(box);
    file->setFrameShape(QFrame::Panel);
    file->setFrameShadow(QFrame::Sunken);
    g->addWidget(sizes, 0, 0);
    g->addWidget(new QLabel(i18n("Image Size"), box), 0, 1);
    g->addWidget(audio, 1, 0, 1, 2);
    g->addWidget(start, 2, 0);
    g->addWidget(options, 2, 1);
    g->addWidget(closeButton, 2, 2);
    g->addWidget(new QLabel(i18n("Video file:"), box), 3, 0);
    g->addWidget(file, 3, 1, 1, 2);
    // activated fires only when the user picks an entry, so code may call setCurrentIndex without
    // the choice being written back.
    connect(sizes, qOverload<int>(&QComboBox::activated), this,
            [this](int i) { cvdimensionSLOT(i); });
    connect(audio, &QCheckBox::toggled, this, [this](bool b) { cvcapaudioSLOT(b); });
    connect(start, &QPushButton::released, this, [this] { cvcaptureSLOT(); });
    connect(options, &QPushButton::clicked, this, [this] { cvoptionsSLOT(); });
    connect(closeButton, &QPushButton::clicked, this, [this] { cvcloseSLOT(); });
    resize(350, 200);
}

cvclip::cvclip(QWidget* parent, rcfile* rc, const char* name) : cvclipdata(parent), settings(rc) {
    setObjectName(name);
    for (const auto& s : clipSizes)
        sizes->addItem(i18n(s.label));
    sizes->setCurrentIndex(settings->vc_dimension > lastSizeRow ? 0 : settings->vc_dimension);
    // Unlike the combo box's activated, toggled is also emitted for changes made by code. Blocking
    // it keeps the loading of the stored state from running cvcapaudioSLOT.
    audio->blockSignals(true);
    audio->setChecked(settings->vc_audiocapture);
    audio->blockSignals(false);
}

QString cvclip::fileText() const {
    return file->text();
}
QString cvclip::buttonText() const {
    return start->text();
}
void cvclip::cvsetfileSLOT(const QString& text) {
    file->setText(text);
}
void cvclip::cvsetbtextSLOT(const QString& text) {
    start->setText(text);
}

// An index outside the table leaves the settings alone. Otherwise index and size are stored
// together, so picking row 3 stores 3, 384 and 288. The size reaches the recording block only when
// vclipSLOT next starts a recording.
void cvclip::cvdimensionSLOT(int i) {
    if (i < 0 || i >= static_cast<int>(std::size(clipSizes))) return;
    settings->vc_dimension = i;
    settings->vc_width = clipSizes[i].width;
    settings->vc_height = clipSizes[i].height;
}

void cvclip::cvcapaudioSLOT(bool on) {
    settings->vc_audiocapture = on;
}

telvTVVClipWidget::telvTVVClipWidget(QWidget* parent, const char* name, rcfile* rc)
    : KMainWindow(parent), settings(rc), dialog(std::make_unique<vtab>()) {
    setObjectName(name);
    // KMainWindow asks for deletion on close by default. This window is hidden and shown again
    // instead, so it has to outlive a close.
    setAttribute(Qt::WA_DeleteOnClose, false);
    setWindowTitle(i18n("Ravtel - Video Clip Streamer"));
    setWindowIconText(i18n("Ravtel - Video Clip Streamer"));
    setWindowIcon(ravtelIcon("ravtel_logo.xpm"));
    status = new statusItems(this);
    const char* const texts[] = {"frames:", "000000", "frames lost:", "000000", "fps", "000000"};
    // Odd ids hold the captions and even ids the values: 2 is the frame count, 4 the lost frames
    // and 6 the rate. The slots that update the status bar depend on these numbers.
    for (int id = 1; id <= 6; ++id)
        status->insertItem(i18n(texts[id - 1]), id);
    setStatusBar(status);
    QMenuBar* bar = menuBar();
    bar->setObjectName("ravtel -- MenuBar --");
    QMenu* fileMenu = bar->addMenu(i18n("&File"));
    fileMenu->addAction(i18n("Save &As"), this, &telvTVVClipWidget::saveAsSLOT);
    fileMenu->addSeparator();
    fileMenu->addAction(i18n("&Close"), this, &telvTVVClipWidget::toggleVClipSLOT);
    QMenu* optionsMenu = bar->addMenu(i18n("&Options"));
    optionsMenu->addAction(i18n("Show/Hide Statusbar"), this,
                           &telvTVVClipWidget::toggleStatusBarSLOT);
    optionsMenu->addSeparator();
    optionsMenu->addAction(i18n("&Options"), this, &telvTVVClipWidget::optionsSLOT);
    view = new cvclip(this, settings, "cvclip");
    setCentralWidget(view);

    // A stored frame rate outside what the options offer recorded nothing
    // (below 1) or one frame a second (0) without a word: it is refused.
    if (settings->vc_fps < 1 || settings->vc_fps > 30) {
        qWarning("clip: unsupported frame rate %d in the settings, %d fps taken", settings->vc_fps,
                 rcfile::vc_fps_default);
        // The replacement goes into the settings before the block is filled below, so both hold
        // the same rate. A stored 0 or 50, for example, is replaced in both.
        settings->vc_fps = rcfile::vc_fps_default;
    }
    block.format = settings->vc_format;
    block.width = settings->vc_width;
    block.height = settings->vc_height;
    block.fps = settings->vc_fps;
    block.channels = soundChannels();
    block.audioformat = settings->vc_audioformat;
    block.bits = settings->vc_bits;
    block.rate = settings->vc_rate;
    // The name, type and format must all be in the block before showFileName, which builds its
    // text from them.
    copyName(block, settings->vc_tempName);
    block.type = settings->vc_video_clip;
    showFileName();

    connect(dialog.get(), &vtab::applyButtonPressed, this, &telvTVVClipWidget::applyTabSLOT);
    connect(dialog.get(), &vtab::cancelButtonPressed, this, &telvTVVClipWidget::cancelTabSLOT);
    connect(dialog.get(), &vtab::defaultButtonPressed, this, &telvTVVClipWidget::defaultTabSLOT);
    connect(view, &cvclip::cvcloseSIGNAL, this, &telvTVVClipWidget::toggleVClipSLOT);
    connect(view, &cvclip::cvoptionsSIGNAL, this, &telvTVVClipWidget::optionsSLOT);
    connect(view, &cvclip::cvstartcaptureSIGNAL, this, &telvTVVClipWidget::vclipSLOT);
    resize(350, 200 + menuBar()->sizeHint().height() + status->sizeHint().height() + 3);
}

// Destroying the unique_ptr member needs the complete vtab type, which this file includes.
telvTVVClipWidget::~telvTVVClipWidget() = default;

// Zero channels stands for a clip without sound: with 2 stored channels the result is 2 while
// audio capture is on and 0 while it is off.
int telvTVVClipWidget::soundChannels() const {
    return settings->vc_audiocapture ? settings->vc_channels : 0;
}

// The name is joined to "video" without a separator, so a directory must carry its own trailing
// slash: "/tmp/" gives "/tmp/video" plus the extension for type 0, and "/tmp/videoxxxxx" plus the
// extension for other types. If no format row is found for those other types, the extension is
// left out.
void telvTVVClipWidget::showFileName() {
    const clipFormat* row = clipFormatRow(block.type, block.format);
    // An AVI clip of a format it has no row for is written in its second
    // row's, whose extension the file then gets.
    if (!row && block.type == 0) row = &aviFormats[1];
    view->cvsetfileSLOT(QString::fromLocal8Bit(block.name) + "video" +
                        (block.type != 0 ? "xxxxx" : "") +
                        (row ? QString::fromLatin1(row->extension) : QString()));
}

QString telvTVVClipWidget::statusText(int id) const {
    return status->itemText(id);
}

void telvTVVClipWidget::closeEvent(QCloseEvent* e) {
    // Closing the window while recording ends the recording first.
    e->ignore();
    // The start call of vclipSLOT may still be on the stack here, and it uses members once its
    // signal returns. That is why the close is ignored and the window merely hidden.
    if (!idle) vclipSLOT();
    hide();
}

// One slot both starts and stops, with idle choosing the branch. The first press clears idle and
// stays inside the start signal; a second press arrives nested in that call, finds idle false and
// emits the end signal. Then the outer call resumes and restores the button. Clearing idle before
// the emit is what lets the nested press stop the recording.
void telvTVVClipWidget::vclipSLOT() {
    if (idle) {
        idle = false;
        view->cvsetbtextSLOT(i18n("Stop Capture"));
        block.channels = settings->vc_audiocapture ? dialog->audio()->data().vc_channels : 0;
        // The options page may hold no channel count, in which case the stored one is used: 0 on
        // the page and 2 in the settings gives 2. With audio capture off the count stays 0.
        if (settings->vc_audiocapture && block.channels == 0)
            block.channels = settings->vc_channels;
        block.width = settings->vc_width;
        block.height = settings->vc_height;
        emit startVClipSIGNAL(&block);
        // Back here once the recording is over, whoever ended it.
        idle = true;
        view->cvsetbtextSLOT(i18n("Start Capture"));
        return;
    }
    idle = true;
    view->cvsetbtextSLOT(i18n("Start Capture"));
    emit endVClipSIGNAL();
}

// Serves the Close button and the Close menu entry, and shows the window again when it is hidden.
// A running recording is ended before the visibility flips.
void telvTVVClipWidget::toggleVClipSLOT() {
    for (int id : {2, 4, 6})
        status->changeItem("000000", id);
    if (!idle) vclipSLOT();
    setVisible(!isVisible());
}

void telvTVVClipWidget::toggleStatusBarSLOT() {
    // isHidden reflects the bar's own state, whereas isVisible would also be false whenever the
    // window itself is not shown.
    status->setVisible(status->isHidden());
}

void telvTVVClipWidget::frameVClipSLOT(int n) {
    status->changeItem(QString::number(n), 2);
}

void telvTVVClipWidget::framelostVClipSLOT(int n) {
    status->changeItem(QString::number(n), 4);
}

void telvTVVClipWidget::statVideoClipFrameSLOT(double rate) {
    // %g drops trailing zeros and keeps six significant digits, so 25.0 is shown as "25" and
    // 24.975 as "24.975".
    status->changeItem(QString::asprintf("%g", rate), 6);
}

void telvTVVClipWidget::videoClipProblemSLOT(const QString& text) {
    // The box is shown without waiting for an answer, so a recording loop that reports a problem
    // can carry on. Nobody keeps the pointer; the box deletes itself when closed.
    auto* box = new QMessageBox(QMessageBox::Warning, windowTitle(), text, QMessageBox::Ok, this);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setModal(false);
    box->show();
}

void telvTVVClipWidget::optionsSLOT() {
    // Refilling the pages first discards edits left over from an earlier visit that were not
    // applied.
    defaultTabSLOT();
    dialog->show();
}

// Both pages are loaded from the current settings object, so this returns to the values last
// applied.
void telvTVVClipWidget::defaultTabSLOT() {
    dialog->video()->vcsetdataSLOT(settings);
    dialog->audio()->vcsetdataSLOT(settings);
}

void telvTVVClipWidget::cancelTabSLOT() {
    block.channels = soundChannels();
}

// Sound values come from the audio page and picture values from the video page. Each goes to the
// settings and to the block, keeping the two in step for the next recording.
void telvTVVClipWidget::applyTabSLOT() {
    const rcfile& a = dialog->audio()->data();
    const rcfile& v = dialog->video()->data();
    settings->vc_channels = a.vc_channels;
    settings->vc_bits = a.vc_bits;
    settings->vc_rate = a.vc_rate;
    settings->vc_fps = v.vc_fps;
    settings->vc_video_clip = v.vc_video_clip;
    settings->vc_format = v.vc_format;
    settings->vc_tempName = dialog->video()->getDirectory();
    // soundChannels reads the settings, so it must follow the assignment of vc_channels above;
    // called earlier, it would return the previous count.
    block.channels = soundChannels();
    block.bits = a.vc_bits;
    block.rate = a.vc_rate;
    block.fps = v.vc_fps;
    block.type = v.vc_video_clip;
    block.format = v.vc_format;
    copyName(block, settings->vc_tempName);
    showFileName();
}

void telvTVVClipWidget::saveAsSLOT() {
    QString to = QFileDialog::getSaveFileName(this, QString(), ".",
                                              "*" + QString::fromLatin1(block.extension));
    // An empty name means the file dialog was cancelled, and the clip stays where it is.
    if (to.isEmpty()) return;
    // The recorded clip: the name start, "video" and the extension the
    // writer gave it.
    std::string from = std::string(block.name) + "video" + block.extension;
    if (moveClip(from, to.toStdString())) return;
    QMessageBox::warning(
        this, QStringLiteral("Ravtel"),
        i18n("Was unable to move file %1 to file %2", QString::fromStdString(from), to));
}
