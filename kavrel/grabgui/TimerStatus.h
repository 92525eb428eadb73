// The timer status window: waits for the start time of a timed grab, asks
// for the grab and, when wanted, waits again one period later.
#pragma once

#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTime>
#include <QTimer>

class TimerStatusData : public QDialog {
    Q_OBJECT
  public:
    explicit TimerStatusData(QWidget* parent = nullptr, const char* name = nullptr);

    QLabel* Label_7;
    QLabel* Label_6;
    QLabel* Label_8;
    QCheckBox* CheckBox_3;
    QPushButton* PushButton_14;
};

class TimerStatus : public TimerStatusData {
    Q_OBJECT
  public:
    TimerStatus(QTime start, bool restart, int days, QWidget* parent = nullptr,
                const char* name = nullptr);

    // Milliseconds from now until the first start; days moves to tomorrow
    // when it is 0 and the start lies earlier in the day.
    static qint64 firstDelay(QTime start, QTime now, int& days);
    // Milliseconds from now until the start one period after today's.
    static qint64 nextDelay(QTime start, QTime now, int period);
    // The toolkit's timers take at most this many milliseconds at once.
    static constexpr qint64 longestPiece = 20LL * 86400 * 1000;

    qint64 remaining() const;

  public slots:
    void run();

  signals:
    void execute();

  private:
    void arm(qint64 delay);
    void showTime(int days);
    void piece();

    QTime start_;
    int period_;
    qint64 due_ = 0;
    QTimer timer_{this};
};
