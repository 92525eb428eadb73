// The Grab page: its widgets, and the width, limit, sleep, skip, grab log and
// source behaviour.
#include "MainWndSettingsGrab.h"

#include "libgrab.h"
#include "placed.h"

#include <QFileDialog>
#include <QIntValidator>
#include <QRegularExpression>
#include <QRegularExpressionValidator>

// Builds the Grab page and keeps its fields in step with each other. The base constructor places
// the widgets with their starting texts and connects their signals; the derived one adds the input
// rules, sets the enabled state of the guarded fields and fills the source list. A change of the
// width flows one way into the height, and the check boxes only enable or disable their fields.
// The source list comes from the engine, which must be given the device name before it is asked,
// so building the page already calls the engine.
void browseInto(QLineEdit* field, bool forSaving) {
    QString name = forSaving ? QFileDialog::getSaveFileName(field, QString(), field->text())
                             : QFileDialog::getOpenFileName(field, QString(), field->text());
    // An empty name means the dialog was cancelled, and the field keeps its text.
    if (!name.isEmpty()) field->setText(name);
}

// Sets both the length and the number range. The validator is given the field as parent because
// setValidator() does not take ownership. It still lets a partial number stand while the user
// types, such as 5 on the way to 512.
void limitField(QLineEdit* field, int length, int low, int high) {
    field->setMaxLength(length);
    field->setValidator(new QIntValidator(low, high, field));
}

// A device name must start with a slash and a file name needs at least one character; control
// characters are refused in both. The validator matches the whole text, so the patterns need no
// anchors.
void nameField(QLineEdit* field, bool device) {
    field->setMaxLength(250);
    QRegularExpression name(device ? QStringLiteral("/[^\\x00-\\x1f\\x7f]*")
                                   : QStringLiteral("[^\\x00-\\x1f\\x7f]+"));
    field->setValidator(new QRegularExpressionValidator(name, field));
}

MainWndSettingsGrabData::MainWndSettingsGrabData(QWidget* parent, const char* name)
    : QFrame(parent) {
    setObjectName(name ? name : "MainWndSettingsGrab");
    resize(420, 200);
    WidthLabel = placed(new QLabel("Width:", this), "WidthLabel", 10, 10, 50, 25);
    WidthLineEdit = placed(new QLineEdit("640", this), "WidthLineEdit", 60, 10, 45, 25);
    IncButton = placed(new QPushButton("+", this), "IncButton", 107, 10, 20, 12);
    DecButton = placed(new QPushButton("-", this), "DecButton", 107, 23, 20, 12);
    // Holding a button down keeps stepping the width.
    IncButton->setAutoRepeat(true);
    DecButton->setAutoRepeat(true);
    HeightLabel = placed(new QLabel("Height:", this), "HeightLabel", 135, 10, 50, 25);
    LineEdit_13 = placed(new QLineEdit("480", this), "LineEdit_13", 185, 10, 45, 25);
    LimitCheckBox =
        placed(new QCheckBox("Number of Frames:", this), "LimitCheckBox", 10, 40, 150, 25);
    LimitLineEdit = placed(new QLineEdit("250", this), "LimitLineEdit", 160, 40, 70, 25);
    SleepCheckBox = placed(new QCheckBox("Sleep Timer:", this), "SleepCheckBox", 10, 70, 150, 25);
    SleepLineEdit = placed(new QLineEdit("1", this), "SleepLineEdit", 160, 70, 70, 25);
    CheckBox_4 =
        placed(new QCheckBox("Frame Skip Interval:", this), "CheckBox_4", 10, 100, 150, 25);
    LineEdit_18 = placed(new QLineEdit("1", this), "LineEdit_18", 160, 100, 70, 25);
    Label_31 = placed(new QLabel("Source:", this), "Label_31", 245, 10, 60, 25);
    ComboBox_1 = placed(new QComboBox(this), "ComboBox_1", 245, 40, 165, 25);
    ComboBox_1->setMaxVisibleItems(10);
    PushButton_25 = placed(new QPushButton("Update", this), "PushButton_25", 245, 70, 80, 25);
    GrablogCheckBox =
        placed(new QCheckBox("Grab Logfile:", this), "GrablogCheckBox", 10, 130, 110, 25);
    GrablogLineEdit = placed(new QLineEdit("grab.log", this), "GrablogLineEdit", 120, 130, 200, 25);
    nameField(GrablogLineEdit, false);
    BrowsePushButton =
        placed(new QPushButton("Browse...", this), "BrowsePushButton", 325, 130, 85, 25);
    BrowsePushButton->setEnabled(false);
    Label_30 = placed(new QLabel("Grab Device:", this), "Label_30", 10, 160, 110, 25);
    LineEdit_17 = placed(new QLineEdit("/dev/bttv", this), "LineEdit_17", 120, 160, 200, 25);
    nameField(LineEdit_17, true);
    PushButton_24 = placed(new QPushButton("Browse...", this), "PushButton_24", 325, 160, 85, 25);
    // These fields start disabled to agree with their unticked boxes, since toggled fires only
    // when a box changes.
    LimitLineEdit->setEnabled(false);
    SleepLineEdit->setEnabled(false);
    LineEdit_18->setEnabled(false);
    GrablogLineEdit->setEnabled(false);

    connect(WidthLineEdit, &QLineEdit::textChanged, this, &MainWndSettingsGrabData::rangeWidth);
    connect(IncButton, &QPushButton::clicked, this, &MainWndSettingsGrabData::increaseWidth);
    connect(DecButton, &QPushButton::clicked, this, &MainWndSettingsGrabData::decreaseWidth);
    connect(LimitCheckBox, &QCheckBox::toggled, this, &MainWndSettingsGrabData::testLimit);
    connect(SleepCheckBox, &QCheckBox::toggled, this, &MainWndSettingsGrabData::testSleep);
    connect(CheckBox_4, &QCheckBox::toggled, this, &MainWndSettingsGrabData::testSkip);
    connect(GrablogCheckBox, &QCheckBox::toggled, this, &MainWndSettingsGrabData::testGrablog);
    connect(PushButton_25, &QPushButton::clicked, this, &MainWndSettingsGrabData::updateSrc);
    connect(BrowsePushButton, &QPushButton::clicked, this, &MainWndSettingsGrabData::browseGrablog);
    connect(PushButton_24, &QPushButton::clicked, this, &MainWndSettingsGrabData::browseGrabdev);
}

MainWndSettingsGrab::MainWndSettingsGrab(QWidget* parent, const char* name)
    : MainWndSettingsGrabData(parent, name) {
    // The limits are set before any step button can be used, because stepWidth() relies on the
    // width field's validator to stop at 32 and 768.
    limitField(LimitLineEdit, 8, 0, 99999999);
    limitField(SleepLineEdit, 8, 0, 99999999);
    limitField(LineEdit_18, 8, -100, 100);
    limitField(WidthLineEdit, 3, 32, 768);
    // The height is 3/4 of a width in range; any other text reached the
    // engine and stacked its error boxes.
    limitField(LineEdit_13, 3, 24, 576);
    testSleep(false);
    testLimit(false);
    testSkip(false);
    testGrablog(false);
    // Comes last and reads the device field's starting text. The engine has to be ready for calls
    // by the time this page is built.
    updateSrc();
}

// Runs at each change of the width, also when it is set from code, and replaces any height typed
// by hand. Multiplying before the integer division keeps precision: 640 gives 480, and 33 gives 99
// / 4 = 24. Text that is no number counts as 0.
void MainWndSettingsGrab::rangeWidth(const QString& text) {
    LineEdit_13->setText(QString::number(text.toInt() * 3 / 4));
}

// Tries the new width on the validator before touching the field: 640 + 32 gives 672 and through
// rangeWidth() a height of 504, while 768 + 32 = 800 is dropped. A step that would pass the limit
// is not shortened, so 750 stays 750.
void MainWndSettingsGrab::stepWidth(int delta) {
    QString text = QString::number(WidthLineEdit->text().toInt() + delta);
    int pos = 0;
    const QValidator* v = WidthLineEdit->validator();
    // Only a width within the field's range: the steps never leave it.
    if (v && v->validate(text, pos) != QValidator::Acceptable) return;
    WidthLineEdit->setText(text);
    // setText() leaves the cursor behind the last digit; it is moved to the front.
    WidthLineEdit->setCursorPosition(0);
    WidthLineEdit->deselect();
}

void MainWndSettingsGrab::increaseWidth() {
    // From 640 four steps reach the upper limit of 768.
    stepWidth(32);
}

void MainWndSettingsGrab::decreaseWidth() {
    stepWidth(-32);
}

// Disabling only stops typing. The text stays, and the MPEG page's mirrored field can still change
// it, but the option reads as empty while the box is off.
void MainWndSettingsGrab::testLimit(bool on) {
    LimitLineEdit->setEnabled(on);
}

void MainWndSettingsGrab::testSleep(bool on) {
    SleepLineEdit->setEnabled(on);
}

void MainWndSettingsGrab::testSkip(bool on) {
    LineEdit_18->setEnabled(on);
}

// The browse button follows the box too, so no name can be picked for a log that is off.
void MainWndSettingsGrab::testGrablog(bool on) {
    GrablogLineEdit->setEnabled(on);
    BrowsePushButton->setEnabled(on);
}

void MainWndSettingsGrab::browseGrabdev() {
    browseInto(LineEdit_17, true);
}

// Uses the save dialog, which accepts the name of a file that does not exist yet.
void MainWndSettingsGrab::browseGrablog() {
    browseInto(GrablogLineEdit, true);
}

// Rebuilds the list from the device now in the field. The earlier choice is lost, so
// restoreSettings() sets the channel after calling this.
void MainWndSettingsGrab::updateSrc() {
    ComboBox_1->clear();
    // The device must be configured before the inquiry, so that the answer is about this device
    // and not the one set before.
    libgrab_configure("grabdevice", LineEdit_17->text().toLocal8Bit().constData());
    char answer[LIBGRAB_TEXT] = "";
    libgrab_inquire("channel list", answer);
    // The answer is split at spaces and empty parts are skipped, so "Tuner Composite" gives items
    // 0 and 1. These positions are the values of the "channel" option.
    for (const QString& item : QString::fromLocal8Bit(answer).split(' ', Qt::SkipEmptyParts))
        ComboBox_1->addItem(item);
    // With an empty list the index stays at -1.
    ComboBox_1->setCurrentIndex(0);
}
