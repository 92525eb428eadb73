// The timer window: the time of day and day offset of a timed grab.
#pragma once

#include <QCheckBox>
#include <QDialog>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTime>

// Splits a timer dialog into a base that creates and lays out the widgets and a derived class that
// restricts the input and reads it out. The getters look at the widgets on each call, so they need
// the dialog object alive, though not visible.
class TimerWndData : public QDialog {
    Q_OBJECT
  public:
    explicit TimerWndData(QWidget* parent = nullptr, const char* name = nullptr);

    QLabel* Label_1;
    QLineEdit* LineEdit_1;
    QLabel* Label_2;
    QLineEdit* LineEdit_2;
    QLabel* Label_3;
    QLineEdit* LineEdit_3;
    QFrame* ButtonGroup_8;
    QRadioButton* RadioButton_1;
    QRadioButton* RadioButton_2;
    QLineEdit* LineEdit_4;
    QLabel* Label_5;
    QPushButton* PushButton_12;
    QPushButton* PushButton_13;
    QCheckBox* CheckBox_2;
};

class TimerWnd : public TimerWndData {
    Q_OBJECT
  public:
    explicit TimerWnd(QWidget* parent = nullptr, const char* name = nullptr);

    QTime startTime() const;
    int dayOffset() const;
    bool restartWhenDone() const;
};
