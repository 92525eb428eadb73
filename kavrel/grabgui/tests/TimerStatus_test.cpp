// Timed grabs: the delay arithmetic, the labels, long waits beyond the
// toolkit's timer range, the timer window's fields, and a fired timer.
#include "TimerStatus.h"
#include "TimerWnd.h"

#include "grabEnv.h"

#include <QTest>
#include <gtest/gtest.h>

namespace {

// Exercises the timer dialogs first as plain arithmetic, then as live widgets. The delay test
// passes fixed clock times to static functions and needs no application; the others call grabApp()
// first, because widgets need a QApplication. The firing tests aim at the next second and let
// waitFor() process events until execute is emitted. Delays are in milliseconds.
constexpr qint64 day = 86400000;

// The next whole second, as the timer window's fields give times.
QTime nextSecond() {
    // One clock reading keeps the three parts of the same moment: 12:00:05.700 gives 12:00:06. At
    // 23:59:59 addSecs() wraps to 00:00:00.
    QTime now = QTime::currentTime();
    return QTime(now.hour(), now.minute(), now.second()).addSecs(1);
}

// At 21:00 a 20:15 start with offset 0 has passed, so the wait is a day less 45 minutes,
// 83,700,000 ms, and the offset becomes 1. With offset 3 the 45 minutes come off and the offset
// stays.
TEST(TimerStatus, DelaysFromTheStartTimeAndDayOffset) {
    const struct {
        QTime start, now;
        int days;
        qint64 delay;
        int daysAfter;
    } cases[] = {
        {QTime(20, 15), QTime(21, 0), 0, day - 45 * 60000, 1},
        {QTime(20, 15), QTime(19, 0), 0, 75 * 60000, 0},
        {QTime(20, 15), QTime(21, 0), 3, 3 * day - 45 * 60000, 3},
        {QTime(20, 15), QTime(19, 0), 3, 3 * day + 75 * 60000, 3},
        {QTime(0, 0), QTime(0, 0), 30, 30 * day, 30},
    };
    for (auto c : cases) {
        // firstDelay() changes the offset it is given, so a copy keeps c.days for the message.
        int days = c.days;
        EXPECT_EQ(TimerStatus::firstDelay(c.start, c.now, days), c.delay) << c.days;
        EXPECT_EQ(days, c.daysAfter);
    }
    // The next start after a run: one period after the start it ran for,
    // also when the grab ended after midnight.
    struct {
        QTime start, end;
        int period;
        qint64 delay;
    } next[] = {
        {QTime(20, 15), QTime(20, 20), 3, 3 * day - 5 * 60000},
        {QTime(20, 15), QTime(20, 15), 1, day},
        {QTime(23, 59), QTime(0, 1), 1, day - 2 * 60000},
        {QTime(23, 0), QTime(2, 30), 2, 2 * day - 210 * 60000},
        {QTime(0, 0), QTime(23, 59), 1, 60000},
    };
    // An end earlier on the clock than its start belongs to the next day: 23:59 to 00:01 with
    // period 1 leaves 86,280,000 ms.
    for (auto n : next)
        EXPECT_EQ(TimerStatus::nextDelay(n.start, n.end, n.period), n.delay)
            << n.start.toString().toStdString() << " " << n.end.toString().toStdString();
}

TEST(TimerStatus, ThirtyDaysWaitInPiecesAndShowTheirDay) {
    grabApp();
    TimerStatus status(QTime::currentTime(), true, 30);
    EXPECT_EQ(status.windowTitle(), "kavrelgrab timer");
    EXPECT_TRUE(status.Label_8->text().endsWith(", day 30"));
    EXPECT_GT(status.remaining(), 30 * day - 5000);
    EXPECT_TRUE(status.CheckBox_3->isChecked());
    const QTimer* timer = status.findChild<QTimer*>();
    ASSERT_NE(timer, nullptr);
    EXPECT_TRUE(timer->isActive());
    // A QTimer interval is an int, about 24.8 days at most, so 2,592,000,000 ms cannot be waited
    // for in one piece.
    EXPECT_LE(timer->interval(), TimerStatus::longestPiece);
    EXPECT_GT(timer->interval(), 0);
}

TEST(TimerStatus, FiringRunsTheGrabAndRestartsOrCloses) {
    grabApp();
    QTime soon = nextSecond();
    // A time wrapped past midnight would be due a day later, beyond the five seconds waited below.
    if (soon < QTime::currentTime()) GTEST_SKIP() << "the next second is tomorrow";
    TimerStatus status(soon, true, 0);
    int runs = 0;
    QObject::connect(&status, &TimerStatus::execute, [&] {
        ++runs;
        // The user turns the repeat off during the first grab.
        status.CheckBox_3->setChecked(false);
    });
    status.show();
    ASSERT_TRUE(waitFor([&] { return runs == 1; }, 5000));
    // The box is cleared inside the execute handler, so the repeat must be read after the grab,
    // not before it.
    EXPECT_FALSE(status.isVisible());
    EXPECT_EQ(status.result(), QDialog::Accepted);
    EXPECT_TRUE(status.Label_8->text().endsWith(", day 1"));
}

TEST(TimerStatus, WithRestartItWaitsOnePeriodAfterTheStartTime) {
    grabApp();
    QTime soon = nextSecond();
    if (soon < QTime::currentTime()) GTEST_SKIP() << "the next second is tomorrow";
    TimerStatus status(soon, true, 0);
    int runs = 0;
    QObject::connect(&status, &TimerStatus::execute, [&] { ++runs; });
    status.show();
    ASSERT_TRUE(waitFor([&] { return runs == 1; }, 5000));
    EXPECT_TRUE(status.isVisible());
    // Offset 0 with restart repeats daily, and the five seconds allow for the time since the
    // start.
    EXPECT_GT(status.remaining(), day - 5000);
    EXPECT_LE(status.remaining(), day);
    EXPECT_TRUE(status.Label_8->text().endsWith(", day 1"));
}

TEST(TimerWnd, FieldsGiveTheStartAndKeepToTheirRanges) {
    grabApp();
    TimerWnd ask;
    EXPECT_EQ(ask.startTime(), QTime(0, 0, 0));
    EXPECT_EQ(ask.dayOffset(), 0);
    EXPECT_FALSE(ask.restartWhenDone());
    // Keys arrive singly: the 4 would make 24, past the last hour, so only the 2 stays.
    QTest::keyClicks(ask.LineEdit_1, "24");
    QTest::keyClicks(ask.LineEdit_2, "60");
    QTest::keyClicks(ask.LineEdit_3, "7");
    EXPECT_EQ(ask.LineEdit_1->text(), "2");
    EXPECT_EQ(ask.LineEdit_2->text(), "6");
    EXPECT_EQ(ask.startTime(), QTime(2, 6, 7));
    ask.LineEdit_1->clear();
    QTest::keyClicks(ask.LineEdit_1, "20");
    EXPECT_EQ(ask.startTime(), QTime(20, 6, 7));
    ask.RadioButton_2->setChecked(true);
    ask.LineEdit_4->clear();
    QTest::keyClicks(ask.LineEdit_4, "-3");
    EXPECT_EQ(ask.LineEdit_4->text(), "3");
    EXPECT_EQ(ask.dayOffset(), 3);
}

} // namespace
