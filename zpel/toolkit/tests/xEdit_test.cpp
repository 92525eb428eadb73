// Edit fields and their neighbours: palettes and focus of xEdit, typed-text
// expansion (never the environment), the labelled line, the one-line query
// and the id check box.
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "toolkit_env.h"
#include "xCheckBox.h"
#include "xComboBox.h"
#include "xDefaults.h"
#include "xEdit.h"
#include "xLineEdit.h"
#include "xLineEditQuery.h"

namespace {
// The process-wide defaults table the fields expand from.
xDefaults& table() {
    // The lambda runs once, on the first call, and later calls return the same object, so the
    // tests here share one set of entries. The table is created with new and not deleted, so the
    // returned reference stays valid until the program ends.
    static xDefaults* t = [] {
        auto* d = new xDefaults;
        // load() is given no count, so the closing nullptr marks the end. In "quit" the C++ source
        // doubles the backslash: the stored value is the four characters \x41, and only expansion
        // turns them into "A".
        const char* lines[] = {"nick = zarn",  "chan = #$nick",        "self = $self!",
                               "quit = \\x41", "twice = $twice$twice", nullptr};
        d->load(nullptr, lines);
        return d;
    }();
    return *t;
}
} // namespace

TEST(Edit, MacroReplace) {
    // Called only for its effect: without the loaded entries $nick would be an unknown name and
    // stay as typed.
    table();
    // The variable really exists in the environment, so an expansion that looked there would
    // change the text and fail both the case below and the check on the field at the end.
    setenv("ZPEL_SECRET_TOKEN", "hunter2", 1);
    // A run of two or more dollars loses one and the name behind it stays literal: $$nick gives
    // $nick and $$$nick gives $$nick, so the dollars are not folded in pairs. Numbers after a
    // backslash have three bases: \x41 is hex 65, "A"; \101 is decimal, "e"; \0101 with its
    // leading zero is octal 65, "A" again. Dot and underscore belong to a name, so $nick.x_y looks
    // up "nick.x_y", which has no entry, and stays as typed.
    const struct {
        const char* typed;
        const char* want;
    } cases[] = {
        {"", ""},
        {"hello $nick", "hello zarn"},
        {"$chan", "#zarn"},
        {"$$nick", "$nick"},
        {"a $$$nick", "a $$nick"},
        {"cost: 5$", "cost: 5$"},
        {"\\x41\\101\\0101", "AeA"},
        {"keep \\n and \\", "keep \\n and \\"},
        {"$ZPEL_SECRET_TOKEN", "$ZPEL_SECRET_TOKEN"},
        {"$nobody then $nick", "$nobody then zarn"},
        {"$quit", "A"},
        {"$nick.x_y", "$nick.x_y"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(xEdit::macroReplace(c.typed), c.want) << c.typed;
    EXPECT_EQ(xEdit::macroReplace(nullptr), "");
    // Unlike an unknown name, which stays as typed, the inner $self of "$self!" vanishes and only
    // the "!" is left.
    EXPECT_EQ(xEdit::macroReplace("$self"), "!") << "a value naming itself is not expanded again";
    QByteArray twice = xEdit::macroReplace("$twice");
    // A value naming itself twice would double at every level: the bound
    // counts all replacements of the call (each value already expanded as
    // the defaults expand it, itself bounded).
    EXPECT_LE(twice.count("$twice"), 101 * 101);

    // macroReplace is static and needed no widget so far; Qt demands an application object before
    // the first widget is constructed.
    testApp();
    xEdit edit(&xWidgetResInfo::root());
    EXPECT_STREQ(edit.text(), "") << "an empty field is the empty string";
    // Expansion takes two levels here: $chan gives "#$nick", whose $nick then gives "#zarn".
    edit.setText("to $chan as $ZPEL_SECRET_TOKEN");
    EXPECT_STREQ(edit.text(), "to #zarn as $ZPEL_SECRET_TOKEN");
    EXPECT_EQ(std::string(edit.text()).find("hunter2"), std::string::npos);
}

TEST(Edit, PalettesAndFocus) {
    testApp();
    // This node adds the "EditDialog" part of the class path; the field appends its own "Input"
    // below it.
    xWidgetResInfo path(&xWidgetResInfo::root(), "editdialog", "EditDialog");
    xEdit edit(&path);
    EXPECT_EQ(edit.resInfo()->classPath(), "ZPEL.EditDialog.Input");
    const QPalette& on = edit.enabledPalette();
    EXPECT_EQ(on.color(QPalette::Active, QPalette::Base), QColor(255, 255, 224));
    EXPECT_EQ(on.color(QPalette::Active, QPalette::Text), QColor(Qt::black));
    EXPECT_EQ(on.color(QPalette::Disabled, QPalette::Base), QColor(195, 195, 195));
    // darker(120) divides the brightness by 1.2, so the grey of 195 becomes about 162.
    EXPECT_EQ(on.color(QPalette::Active, QPalette::Dark), QColor(195, 195, 195).darker(120))
        << "dark and mid change places";
    EXPECT_EQ(edit.highlightPalette().color(QPalette::Active, QPalette::Base), QColor(0, 0, 139));
    EXPECT_EQ(edit.highlightPalette().color(QPalette::Active, QPalette::Text),
              QColor(255, 255, 255));

    // The highlight shows only while the field is disabled. The steps check that enabling hides it
    // without clearing it, that disabling again brings it back with no second setHighlight, and
    // that switching it off while disabled repaints in plain grey at once.
    edit.setHighlight(true);
    edit.setEnabled(false);
    EXPECT_EQ(edit.palette().color(QPalette::Base), QColor(0, 0, 139)) << "disabled, highlighted";
    // The qualified call asks Qt's own flag, which the field's setEnabled leaves set. Qt would
    // therefore still hand it the focus, which is why the focus policy has to change along with
    // the state.
    EXPECT_TRUE(edit.QWidget::isEnabled()) << "Qt still takes it as enabled";
    EXPECT_EQ(edit.focusPolicy(), Qt::NoFocus);
    edit.setEnabled(true);
    EXPECT_EQ(edit.palette().color(QPalette::Base), QColor(255, 255, 224));
    EXPECT_EQ(edit.focusPolicy(), Qt::StrongFocus);
    edit.setEnabled(false);
    EXPECT_EQ(edit.palette().color(QPalette::Base), QColor(0, 0, 139));
    edit.setHighlight(false);
    EXPECT_EQ(edit.palette().color(QPalette::Base), QColor(195, 195, 195));

    xDialog window(&path);
    auto* field = new xEdit(&path, window.mainFrame());
    window.addWidget(field);
    window.initFrame(nullptr);
    window.show();
    // Focus arrives through events after show(), hence the wait. The test stops here if it never
    // comes, because the check after disabling would then prove nothing.
    ASSERT_TRUE(waitFor([&] { return field->hasFocus(); }));
    field->setEnabled(false);
    EXPECT_FALSE(field->hasFocus()) << "a disabled field gives the focus up";
}

TEST(Edit, LineEditAndQuery) {
    testApp();
    xDefaults& d = table();
    xLineEdit line(&xWidgetResInfo::root(), nullptr, "Nick:", 0);
    EXPECT_EQ(line.label(), "Nick:");
    EXPECT_LT(line.labelWidget()->y(), line.edit()->y()) << "layout 0: label above";
    QSignalSpy ret(&line, &xLineEdit::returnPressed);
    // The signal is raised on the inner edit, and the spy on the outer line shows that it is
    // passed on exactly once.
    emit line.edit()->returnPressed();
    EXPECT_EQ(ret.count(), 1);
    int before = line.edit()->width();
    line.setWidth(20);
    EXPECT_GT(line.edit()->width(), before);
    // width() hands back the figure given to setWidth; the effect on screen is checked on the
    // inner edit, against the width noted before.
    EXPECT_EQ(line.width(), 20);

    // With no defaults table the given "#start" does not appear either, and the row has three
    // buttons; the same call with a table gets a fourth.
    xLineEditQuery plain(&xWidgetResInfo::root(), "Channel:", "#start", nullptr, "Join", "chan",
                         nullptr);
    EXPECT_EQ(plain.windowTitle(), "Join");
    EXPECT_EQ(plain.buttons()->buttons().count(), 3u);
    EXPECT_STREQ(plain.text(), "") << "no table: the default is empty";

    xLineEditQuery query(&xWidgetResInfo::root(), "Channel:", "#start", nullptr, "Join", "chan",
                         &d);
    ASSERT_EQ(query.buttons()->buttons().count(), 4u);
    // The tag "chan" is looked up in the table, and its value "#$nick" appears expanded as
    // "#zarn".
    EXPECT_STREQ(query.text(), "#zarn") << "the tag's value overrides the text";
    // Id 101 empties the line and 102 puts the default back, which is again the tag's value and
    // not "#start".
    query.buttonClicked(101);
    EXPECT_STREQ(query.text(), "");
    query.buttonClicked(102);
    EXPECT_STREQ(query.text(), "#zarn");
    // exec() blocks in its own event loop, so the action must be queued beforehand; the zero timer
    // fires once that loop runs. The same dialog is then run a second time to be cancelled.
    QTimer::singleShot(0, [&] { emit query.lineEdit()->edit()->returnPressed(); });
    EXPECT_EQ(query.exec(), QDialog::Accepted) << "Return accepts";
    QTimer::singleShot(0, [&] { query.buttons()->buttons().at(1)->click(); });
    EXPECT_EQ(query.exec(), QDialog::Rejected) << "Cancel rejects";
}

// A label shows its whole text inside its line, beside or above the
// field, whether given at construction or later.
TEST(Edit, LineEditLabelShowsWhole) {
    testApp();
    const char* texts[] = {"Nick:", "Address Mask:", "Enter Channel or Nick Name"};
    auto whole = [](xLineEdit& line, const char* text, const char* how) {
        // The forced fit lays the line out even if construction or setLabel has already fitted it,
        // so the positions read below are current.
        line.fitFrame(nullptr, true);
        QLabel* l = line.labelWidget();
        const int need = l->fontMetrics().horizontalAdvance(QString::fromUtf8(text));
        EXPECT_GE(l->width(), need) << how << " \"" << text << '"';
        // A label wide enough by itself could still run past its parent's edge and be cut off.
        // QRect::right() is the last pixel inside, so + 1 gives the edge: a rectangle from 0 that
        // is 100 wide has right() 99 and its edge at 100.
        EXPECT_LE(l->x() + need, line.contentsRect().right() + 1) << how << " \"" << text << '"';
        // Only with the label beside the field can its text run into the edit; above it, the two
        // may share the same x range.
        if (line.orientation() != 0) {
            EXPECT_LE(l->x() + need, line.edit()->x()) << how << " \"" << text << '"';
        }
    };
    for (int layout : {0, 1})
        for (const char* text : texts) {
            xLineEdit built(&xWidgetResInfo::root(), nullptr, text, layout);
            whole(built, text, layout ? "beside, built" : "above, built");
            // Built without a text, the line has no label width to start from, so setLabel has to
            // make the room itself.
            xLineEdit later(&xWidgetResInfo::root(), nullptr, nullptr, layout);
            later.setLabel(text);
            whole(later, text, layout ? "beside, set" : "above, set");
        }
}

TEST(Edit, CheckAndComboBoxes) {
    testApp();
    xCheckBox box(&xWidgetResInfo::root(), nullptr, "auto", "Auto retry", 7);
    // The path ends in the fixed "checkbox"; the "auto" given to the constructor does not enter
    // it.
    EXPECT_EQ(box.resInfo()->instancePath(), "zpel.checkbox");
    QSignalSpy spy(&box, &xCheckBox::clicked);
    box.click();
    box.click();
    // Reading at(1) below needs two recorded clicks, so a wrong count has to stop the test here.
    ASSERT_EQ(spy.count(), 2);
    // The signal carries the box's id and not its state: the second click unchecks the box and
    // still delivers 7.
    EXPECT_EQ(spy.at(1).at(0).toInt(), 7);
    xComboBox combo(&xWidgetResInfo::root(), true, nullptr, nullptr);
    EXPECT_TRUE(combo.isEditable());
    EXPECT_EQ(combo.resInfo()->classPath(), "ZPEL.ComboBox");
}
