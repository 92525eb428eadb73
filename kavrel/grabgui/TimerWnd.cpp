// The timer window's fields and what they give.
#include "TimerWnd.h"

#include "placed.h"

#include <QRegularExpressionValidator>

// Builds a modal dialog of fixed-position fields for a start time and a day offset, and turns
// their text into values. The base constructor creates the widgets and connects OK and Cancel; the
// derived one then attaches validators to the line edits, which exist by that time because base
// constructors run first. The three getters read the widgets at the moment of the call and store
// nothing.
TimerWndData::TimerWndData(QWidget* parent, const char* name) : QDialog(parent) {
    setObjectName(name ? name : "TimerWnd");
    setModal(true);
    resize(240, 156);
    Label_1 = placed(new QLabel("Start Time:", this), "Label_1", 10, 10, 80, 25);
    LineEdit_1 = placed(new QLineEdit(this), "LineEdit_1", 90, 10, 30, 25);
    Label_2 = placed(new QLabel(":", this), "Label_2", 122, 10, 8, 25);
    LineEdit_2 = placed(new QLineEdit(this), "LineEdit_2", 130, 10, 30, 25);
    Label_3 = placed(new QLabel(".", this), "Label_3", 162, 10, 8, 25);
    LineEdit_3 = placed(new QLineEdit(this), "LineEdit_3", 170, 10, 30, 25);
    for (QLineEdit* e : {LineEdit_1, LineEdit_2, LineEdit_3})
        e->setMaxLength(2);
    ButtonGroup_8 = placed(new QFrame(this), "ButtonGroup_8", 10, 40, 220, 30);
    // Both radio buttons are children of the frame, which makes them mutually exclusive and their
    // coordinates relative to it.
    RadioButton_1 = placed(new QRadioButton("Today", ButtonGroup_8), "RadioButton_1", 0, 3, 65, 25);
    RadioButton_2 = placed(new QRadioButton("in", ButtonGroup_8), "RadioButton_2", 70, 3, 40, 25);
    RadioButton_1->setChecked(true);
    LineEdit_4 = placed(new QLineEdit("1", ButtonGroup_8), "LineEdit_4", 110, 3, 50, 25);
    Label_5 = placed(new QLabel(" days", ButtonGroup_8), "Label_5", 160, 3, 50, 25);
    CheckBox_2 =
        placed(new QCheckBox("Restart timer when done", this), "CheckBox_2", 10, 80, 220, 25);
    PushButton_12 = placed(new QPushButton("OK", this), "PushButton_12", 20, 115, 90, 30);
    PushButton_13 = placed(new QPushButton("Cancel", this), "PushButton_13", 130, 115, 90, 30);
    PushButton_12->setAutoDefault(true);
    PushButton_12->setDefault(true);
    connect(PushButton_12, &QPushButton::clicked, this, &QDialog::accept);
    connect(PushButton_13, &QPushButton::clicked, this, &QDialog::reject);
    LineEdit_1->setFocus();
}

TimerWnd::TimerWnd(QWidget* parent, const char* name) : TimerWndData(parent, name) {
    setWindowTitle("kavrelgrab timer");
    // Patterns rather than number ranges: a range validator lets "24" or "60"
    // stand while typing, which would make no time of day.
    auto pattern = [](QLineEdit* field, const char* re) {
        // The field is the validator's parent and so deletes it.
        field->setValidator(new QRegularExpressionValidator(QRegularExpression(re), field));
    };
    // After "2" a "4" is refused, since "24" fits neither branch; "7" and "07" both pass.
    pattern(LineEdit_1, "[01]?[0-9]|2[0-3]");
    pattern(LineEdit_2, "[0-5]?[0-9]");
    pattern(LineEdit_3, "[0-5]?[0-9]");
    pattern(LineEdit_4, "[0-9]{0,6}");
}

QTime TimerWnd::startTime() const {
    // Empty text converts to 0, so a lone "5" in the minutes field gives 00:05:00.
    return QTime(LineEdit_1->text().toInt(), LineEdit_2->text().toInt(),
                 LineEdit_3->text().toInt());
}

int TimerWnd::dayOffset() const {
    // The days field counts only while "in" is checked; its initial "1" has no effect under
    // "Today".
    return RadioButton_1->isChecked() ? 0 : LineEdit_4->text().toInt();
}

bool TimerWnd::restartWhenDone() const {
    return CheckBox_2->isChecked();
}
