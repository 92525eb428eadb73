// The progress window and the two passes of a run as its events show them.
#include "ProgressWnd.h"

#include "libgrab.h"
#include "placed.h"
#include "progressLabels.h"

#include <QCloseEvent>
#include <poll.h>

namespace {

// The window whose run is on; a control code posted while the engine waits
// for an acknowledgement lets this window take the pending event.
ProgressWnd* serving = nullptr;

QLabel* caption(QWidget* parent, const char* text, int x, int y) {
    auto* label = new QLabel(text, parent);
    label->setGeometry(x, y, 90, 25);
    return label;
}

} // namespace

ProgressWndData::ProgressWndData(QWidget* parent, const char* name) : QDialog(parent) {
    setObjectName(name ? name : "ProgressWnd");
    setModal(true);
    resize(400, 210);
    caption(this, "Source:", 10, 10);
    SourceLabel = placed(new QLabel(this), "SourceLabel", 100, 10, 290, 25);
    caption(this, "Destination:", 10, 40);
    DestLabel = placed(new QLabel(this), "DestLabel", 100, 40, 290, 25);
    caption(this, "FPS", 10, 70);
    FPSLabel = placed(new QLabel(this), "FPSLabel", 100, 70, 90, 25);
    caption(this, "Image Nr.:", 200, 70);
    FrameLabel = placed(new QLabel(this), "FrameLabel", 290, 70, 100, 25);
    caption(this, "Time:", 10, 100);
    TimeLabel = placed(new QLabel(this), "TimeLabel", 100, 100, 90, 25);
    caption(this, "Lost Frames:", 200, 100);
    LostLabel = placed(new QLabel(this), "LostLabel", 290, 100, 100, 25);
    PushButton_17 = placed(new QPushButton("Abort", this), "PushButton_17", 60, 160, 120, 35);
    PushButton_18 = placed(new QPushButton("Pause", this), "PushButton_18", 220, 160, 120, 35);
    PushButton_18->setCheckable(true);
    connect(PushButton_17, &QPushButton::clicked, this, &ProgressWndData::abortRun);
    connect(PushButton_18, &QPushButton::toggled, this, &ProgressWndData::pauseRun);
}

ProgressWnd::ProgressWnd(QWidget* parent, const char* name) : ProgressWndData(parent, name) {
    setWindowTitle("kavrelgrab working...");
    PushButton_17->setDefault(true);
    LostLabel->clear();
    start_ = latest_ = std::time(nullptr);
    serving = this;
    watch(&ProgressWnd::update_grabprogress);
    libgrab_control('s');
}

ProgressWnd::~ProgressWnd() {
    if (serving == this) serving = nullptr;
}

void ProgressWnd::watch(void (ProgressWnd::*slot)()) {
    // The old notifier may be the one whose signal is being delivered.
    if (notifier_) {
        notifier_->setEnabled(false);
        notifier_->deleteLater();
    }
    notifier_ = new QSocketNotifier(libgrab_progress_fd(), QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, slot);
}

void ProgressWnd::update_grabprogress() {
    char src[LIBGRAB_TEXT], dest[LIBGRAB_TEXT], conv[LIBGRAB_TEXT];
    int n = libgrab_read_progress(src, dest, conv);
    // The end mark first: a run that ends before frame 0 also sends empty
    // texts, which would otherwise read as the start of a conversion pass.
    if (libgrab_run_ended() || n < 0) {
        endRun();
        return;
    }
    if (!src[0] && !dest[0] && !conv[0]) {
        converting_ = true;
        watch(&ProgressWnd::update_convprogress);
        FPSLabel->setText("25");
        PushButton_18->setEnabled(false);
        PushButton_17->setEnabled(false);
        return;
    }
    latest_ = std::time(nullptr);
    long elapsed = static_cast<long>(latest_ - start_);
    LostLabel->setNum(lostFrames(n, dest));
    FrameLabel->setNum(n);
    DestLabel->setText(QString::fromLocal8Bit(dest));
    FPSLabel->setText(fpsText(n, elapsed));
    TimeLabel->setText(timeText(elapsed));
    SourceLabel->setText(QString::fromLocal8Bit(src));
}

void ProgressWnd::update_convprogress() {
    char src[LIBGRAB_TEXT], dest[LIBGRAB_TEXT], conv[LIBGRAB_TEXT];
    int n = libgrab_read_progress(src, dest, conv);
    if (libgrab_run_ended() || n < 0) {
        endRun();
        return;
    }
    latest_ = std::time(nullptr);
    FrameLabel->setNum(n);
    DestLabel->setText(QString::fromLocal8Bit(conv));
    TimeLabel->setText(timeText(static_cast<long>(latest_ - start_)));
    SourceLabel->setText(QString::fromLocal8Bit(src));
}

void ProgressWnd::endRun() {
    setWindowTitle("kavrelgrab done");
    PushButton_17->setEnabled(true);
    PushButton_17->setText("Done");
    PushButton_18->setEnabled(false);
    SourceLabel->setText("finished");
    DestLabel->setText(endNote_);
    if (notifier_) {
        notifier_->setEnabled(false);
        notifier_->deleteLater();
        notifier_ = nullptr;
    }
    if (serving == this) serving = nullptr;
}

void ProgressWnd::takeEvent() {
    if (!serving) return;
    if (serving->converting_)
        serving->update_convprogress();
    else
        serving->update_grabprogress();
}

void ProgressWnd::post(char code) {
    // Events already in the pipe first: when one of them ends the run, a
    // code posted now would reach an engine that no longer runs.
    pollfd waiting{libgrab_progress_fd(), POLLIN, 0};
    while (running() && poll(&waiting, 1, 0) == 1 && (waiting.revents & POLLIN))
        takeEvent();
    if (!running()) return;
    libgrab_control_serving(code, &ProgressWnd::takeEvent);
}

void ProgressWnd::pauseRun(bool on) {
    if (!running() || quitting_) return;
    post(on ? 'p' : 'c');
    PushButton_18->setText(on ? "Continue" : "Pause");
}

void ProgressWnd::abortRun() {
    if (running()) {
        if (!quitting_) post('q');
        quitting_ = true;
        return;
    }
    accept();
}

void ProgressWnd::reject() {
    if (running()) {
        abortRun();
        return;
    }
    QDialog::reject();
}

void ProgressWnd::closeEvent(QCloseEvent* event) {
    if (running()) {
        event->ignore();
        abortRun();
        return;
    }
    QDialog::closeEvent(event);
}
