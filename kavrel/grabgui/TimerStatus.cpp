// The timed grab's waiting: 64-bit delays, re-armed in pieces the toolkit
// accepts, and the daily or n-daily repeat.
#include "TimerStatus.h"

#include "fonts.h"
#include "placed.h"

#include <QDateTime>
#include <algorithm>

// Waits for a start time, emits execute when it comes, and then either waits for the next period
// or closes. The constructor works out the first delay and arms a single-shot timer; each timeout
// checks the wall clock against the due time and waits again or runs. The restart box is read
// after a run, so it can be changed while waiting.
TimerStatusData::TimerStatusData(QWidget* parent, const char* name) : QDialog(parent) {
    setObjectName(name ? name : "TimerStatus");
    setModal(true);
    resize(288, 168);
    Label_7 = placed(new QLabel("Timer Activated", this), "Label_7", 10, 10, 268, 30);
    Label_7->setFont(pixelFont("helvetica", 14, true));
    Label_7->setAlignment(Qt::AlignCenter);
    Label_6 = placed(new QLabel("Time:", this), "Label_6", 10, 50, 50, 25);
    Label_8 = placed(new QLabel(this), "Label_8", 60, 50, 218, 25);
    CheckBox_3 =
        placed(new QCheckBox("Restart timer when done", this), "CheckBox_3", 10, 85, 268, 25);
    PushButton_14 = placed(new QPushButton("Abort", this), "PushButton_14", 94, 120, 100, 35);
    connect(PushButton_14, &QPushButton::clicked, this, &QDialog::reject);
}

qint64 TimerStatus::firstDelay(QTime start, QTime now, int& days) {
    int seconds = now.secsTo(start);
    if (days == 0 && seconds < 0) days = 1;
    return (static_cast<qint64>(days) * 86400 + seconds) * 1000;
}

// The start the run was for is the latest time of day start at or before
// now: yesterday's when the grab went on past midnight.
qint64 TimerStatus::nextDelay(QTime start, QTime now, int period) {
    qint64 toStart = now.msecsTo(start);
    // With start 23:00 and now 01:00, the 22 hours ahead become 2 hours ago, and a period of 1
    // gives 22 hours again. The result stays positive for a period of at least 1.
    if (toStart > 0) toStart -= 86400000;
    return toStart + static_cast<qint64>(period) * 86400000;
}

TimerStatus::TimerStatus(QTime start, bool restart, int days, QWidget* parent, const char* name)
    : TimerStatusData(parent, name), start_(start) {
    setWindowTitle("kavrelgrab timer");
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, &TimerStatus::piece);
    // This call must come before the uses of days below, since it may raise 0 to 1. A start of
    // 08:00 set at 20:00 gives -43200 + 86400 seconds, a wait of 12 hours.
    qint64 delay = firstDelay(start_, QTime::currentTime(), days);
    period_ = days != 0 ? days : 1;
    arm(delay);
    CheckBox_3->setChecked(restart);
    showTime(days);
}

void TimerStatus::showTime(int days) {
    Label_8->setText(start_.toString("hh:mm:ss") + ", day " + QString::number(days));
}

void TimerStatus::arm(qint64 delay) {
    due_ = QDateTime::currentMSecsSinceEpoch() + delay;
    // Twenty days are 1728000000 ms, which fits an int. A 30-day delay thus waits 20 days first,
    // and piece then arms the remaining 10.
    timer_.start(static_cast<int>(std::clamp<qint64>(delay, 0, longestPiece)));
}

qint64 TimerStatus::remaining() const {
    return due_ - QDateTime::currentMSecsSinceEpoch();
}

void TimerStatus::piece() {
    qint64 left = remaining();
    if (left > 0) {
        timer_.start(static_cast<int>(std::min(left, longestPiece)));
        return;
    }
    run();
}

void TimerStatus::run() {
    // Directly connected receivers finish before this returns, so the time read below already
    // includes their work.
    emit execute();
    if (CheckBox_3->isChecked())
        arm(nextDelay(start_, QTime::currentTime(), period_));
    else
        accept();
    showTime(period_);
}
