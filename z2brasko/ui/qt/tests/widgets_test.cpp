// The widget classes of the Qt front-end on the offscreen platform: buttons
// and their keys, radio groups, layout boxes, display and entry widgets and
// selection boxes, by their values, stretch flags and size relations.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QElapsedTimer>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTreeWidget>

#include "QtGuiFixture.h"
#include "ZDialog.h"
#include "ZImage.h"
#include "ZLayoutBox.h"
#include "ZMultiSelectionBox.h"
#include "ZProgressBar.h"
#include "ZPushbutton.h"
#include "ZRichText.h"
#include "ZSelectionBox.h"
#include "ZTextentry.h"

namespace {
class WidgetsTest : public ZGuiQtTest {
  protected:
    // The top widget of a new dialog built from `term`.
    template <class T = ZWidget> T* build(const std::string& term) {
        // Each call opens a further dialog and leaves the earlier ones open, so widgets built
        // before stay usable.
        ZDialog* d = gui->findDialog(dialog(term));
        std::vector<ZWidget*> kids = d->children();
        // Null means that the dialog has no child or that its first child is of another class.
        return kids.empty() ? nullptr : dynamic_cast<T*>(kids.front());
    }
    // The name is ZSL source, not a plain string: "`box, `q" gives `Id(`box, `q), which leads to
    // the widget `q inside `box.
    ZSLTerm id(const std::string& name) { return parsedTerm("`Id(" + name + ")"); }
    std::string query(const std::string& name) { return text(gui->QueryWidget(id(name), top())); }
    void change(const std::string& name, const std::string& value) {
        gui->ChangeWidget(parsed(value), id(name), top());
    }
    // The input handed over, once events have run for at most `ms`.
    std::string awaitInput(int ms = 1000) {
        // Runs events in slices of up to 20 ms until some input is pending or the time is up. The
        // text is "null" when nothing came and "nil" when a void value was handed over. The
        // pending input is then cleared, or the next wait would return at once with the old one.
        QElapsedTimer clock;
        clock.start();
        while (gui->pendingInput.isNull() && clock.elapsed() < ms)
            gui->processEvents(QEventLoop::AllEvents, 20);
        std::string got = text(gui->pendingInput);
        gui->pendingInput = ZSLValue(ZSLNull());
        return got;
    }
    // Sends the press straight to the dialog and expects it to be accepted, even when no button
    // answers it. Input that follows from it is fetched with awaitInput().
    void key(ZDialog* d, Qt::Key code) {
        d->setInputEnabled(true);
        QKeyEvent press(QEvent::KeyPress, code, Qt::NoModifier);
        QApplication::sendEvent(d, &press);
        EXPECT_TRUE(press.isAccepted());
    }
};
} // namespace

TEST_F(WidgetsTest, PushbuttonsAnswerTheirIdAndTheDialogKeys) {
    auto* box = build<ZLayoutBox>("`VBox(`Pushbutton(`Id(`ok), \"OK\"), `Pushbutton(\"none\"))");
    ASSERT_NE(box, nullptr);
    auto buttons = box->findChildren<QPushButton*>();
    ASSERT_EQ(buttons.size(), 2);
    buttons[0]->click();
    EXPECT_EQ(awaitInput(), "`Id(`ok)");
    buttons[1]->click();
    EXPECT_EQ(awaitInput(), "nil") << "a button without id answers void";
    // The button without an id has no entry in the map.
    EXPECT_EQ(text(gui->QueryDialog(top())), "$[`Id(`ok):nil]");
    // A press dragged off the button is no press.
    QMouseEvent down(QEvent::MouseButtonPress, QPointF(2, 2), Qt::LeftButton, Qt::LeftButton,
                     Qt::NoModifier);
    QMouseEvent up(QEvent::MouseButtonRelease, QPointF(-50, -50), Qt::LeftButton, Qt::NoButton,
                   Qt::NoModifier);
    // Both events go directly to the button, as Qt delivers a release to the widget that took the
    // press, even at (-50, -50) outside it.
    QApplication::sendEvent(buttons[0], &down);
    QApplication::sendEvent(buttons[0], &up);
    EXPECT_TRUE(gui->pendingInput.isNull());

    // Return in a newer dialog clicks the default button of an older one;
    // Escape clicks the newest cancel button of its own dialog only.
    ZDialog* older = gui->findDialog(dialog(
        "`HBox(`Pushbutton(.default, `Id(`go), \"Go\"), `Pushbutton(.cancel, `Id(`c1), \"C\"))"));
    ZDialog* newer = gui->findDialog(dialog("`Label(\"top\")"));
    key(newer, Qt::Key_Return);
    EXPECT_EQ(awaitInput(), "`Id(`go)");
    key(newer, Qt::Key_Escape);
    // A short wait is enough here, since the expected result is that nothing arrives and the full
    // time is spent.
    EXPECT_EQ(awaitInput(300), "null") << "the newer dialog has no cancel button";
    // Shown first because QDialog answers Escape by hiding itself, which can be noticed only on a
    // visible window.
    newer->show();
    key(newer, Qt::Key_Escape);
    EXPECT_TRUE(newer->isVisible()) << "Escape never reaches QDialog";
    key(older, Qt::Key_Escape);
    EXPECT_EQ(awaitInput(), "`Id(`c1)");
    ZDialog* later = gui->findDialog(dialog(
        "`VBox(`Pushbutton(.cancel, `Id(`a), \"A\"), `Pushbutton(.cancel.other, `Id(`b), \"B\"))"));
    key(later, Qt::Key_Escape);
    EXPECT_EQ(awaitInput(), "`Id(`b)") << "a later cancel button replaces an earlier one";
}

TEST_F(WidgetsTest, CheckboxAndRadioValues) {
    build("`VBox(`Checkbox(`Id(`c), \"check\", true), `Radiobutton(`Id(`r), \"radio\"))");
    EXPECT_EQ(query("`c"), "true");
    EXPECT_EQ(query("`r"), "false");
    const std::pair<const char*, const char*> values[] = {
        {"false", "false"}, {"true", "true"}, {"\"yes\"", "false"}, {"1", "false"}};
    for (auto [value, expected] : values) {
        // Set to true before each value, so that a false result comes from the value and is not
        // left over from the previous round.
        change("`c", "true");
        change("`c", value);
        EXPECT_EQ(query("`c"), expected) << value;
        change("`r", value);
        EXPECT_EQ(query("`r"), expected) << value;
    }
}

TEST_F(WidgetsTest, RadioGroups) {
    // Anonymous: both join the dialog's own group.
    build("`HBox(`Radiobutton(`Id(1), \"a\", true), `Radiobutton(`Id(2), \"b\"))");
    // Turning one button on turns the other off, which shows that they share a group.
    change("2", "true");
    EXPECT_EQ(query("1"), "false");
    EXPECT_EQ(query("2"), "true");

    // The same group id from different boxes; a box with an id gives its
    // group's value, and an inner box without id joins the outer group.
    build("`VBox(`HBox(`Radiobutton(`Id(`x), `Id(`g), \"x\", true)),"
          "      `HBox(`Radiobutton(`Id(`y), `Id(`g), \"y\")),"
          "      `VBox(`Id(`box), `Radiobutton(`Id(`p), \"p\"),"
          "            `HBox(`Radiobutton(`Id(`q), \"q\"))))");
    EXPECT_EQ(query("`box"), "nil") << "none on";
    change("`y", "true");
    EXPECT_EQ(query("`x"), "false");
    // Reaches the button through its box. `q sits in an inner box without an id, yet its id
    // becomes the value of `box.
    change("`box, `q", "true");
    EXPECT_EQ(query("`box"), "`Id(`q)");
    change("`box, `p", "true");
    EXPECT_EQ(query("`box"), "`Id(`p)");
    // `p and `q lie in different boxes but exclude each other, so the inner box made no group of
    // its own.
    EXPECT_EQ(query("`box, `q"), "false");
    change("`box", "`Id(`q)");
    EXPECT_EQ(query("`box"), "`Id(`p)") << "setting a group's value changes nothing";
    // `g is the id of a group and not of a box. It answers with the button that is on, `y since
    // the change above; the changes in `box did not touch it.
    EXPECT_EQ(text(gui->QueryWidget(id("`g"), top())), "`Id(`y)");
}

TEST_F(WidgetsTest, LayoutBoxStretchFlags) {
    // Along its own axis a box grows in these cases once a child can, as with `Stretch() in a
    // `VBox. Across it, one push button is enough to hold it back. An empty box therefore
    // stretches across, where nothing stops it, and not along, where nothing grows. A frame
    // behaves like a `VBox.
    struct Case {
        const char* term;
        bool h, v;
    } cases[] = {
        {"`VBox()", true, false},
        {"`HBox()", false, true},
        {"`Frame(\"t\")", true, false},
        {"`VBox(`Label(\"a\"), `Stretch(), `Pushbutton(\"b\"))", false, true},
        {"`VBox(`Label(\"a\"), `Checkbox(`Id(1), \"b\"))", true, false},
        {"`VBox(`Textentry(`Id(1), \"l\", \"\", 8, 4))", false, false},
        {"`HBox(`Label(\"a\"), `Pushbutton(\"b\"))", false, false},
        {"`HBox(`RichText(\"a\"), `Stretch(`Pushbutton(\"b\")))", true, false},
        {"`HBox(`RichText(\"a\"), `Stretch())", true, true},
    };
    for (const Case& c : cases) {
        ZWidget* w = build(c.term);
        ASSERT_NE(w, nullptr) << c.term;
        EXPECT_EQ(w->hStretchable(), c.h) << c.term;
        EXPECT_EQ(w->vStretchable(), c.v) << c.term;
    }
}

TEST_F(WidgetsTest, LayoutBoxGrids) {
    // Strings, numbers and unknown terms are skipped; the rest keep order.
    auto* box = build<ZLayoutBox>("`VBox(\"s\", `Label(`Id(1), \"a\"), 7, `Nope(), `Spacing(3, 4),"
                                  "`Stretch(`Pushbutton(`Id(2), \"b\")), `Label(`Id(3), \"c\"))");
    auto* grid = static_cast<QGridLayout*>(box->layout());
    // Of the seven arguments the string, the number and `Nope get no row. The two labels, the
    // spacing and the stretched button remain.
    ASSERT_EQ(grid->rowCount(), 4);
    EXPECT_EQ(grid->rowMinimumHeight(1), 8) << "Spacing";
    EXPECT_EQ(grid->rowStretch(2), 1) << "Stretch";
    // The labels take none of the spare height; it goes to the stretched row.
    EXPECT_EQ(grid->rowStretch(0) + grid->rowStretch(3), 0);
    std::vector<std::string> ids;
    for (ZWidget* w : box->children())
        ids.push_back(text(w->id()));
    // Spacing fills a row but is no child, and the stretched button is listed itself, without a
    // wrapper.
    EXPECT_EQ(ids, (std::vector<std::string>{"`Id(1)", "`Id(2)", "`Id(3)"}));
    // A push button cannot grow: it is centred in its stretched row.
    EXPECT_EQ(grid->itemAtPosition(2, 0)->alignment(), Qt::AlignVCenter);
    // No alignment means that the label fills its cell.
    EXPECT_EQ(grid->itemAtPosition(0, 0)->alignment(), Qt::Alignment());

    auto* row = build<ZLayoutBox>("`HBox(`Stretch(`Pushbutton(\"b\")))");
    // In an `HBox the spare room lies sideways, so the button is centred on that axis instead.
    EXPECT_EQ(static_cast<QGridLayout*>(row->layout())->itemAtPosition(0, 0)->alignment(),
              Qt::AlignHCenter);

    auto* frame = build<ZLayoutBox>("`Frame(`Id(`f), `Label(\"a\"), `Label(\"b\"))");
    // QFrame adds shape and shadow into one number: Box is 1 and Sunken is 48.
    EXPECT_EQ(frame->frameStyle(), 49);
    EXPECT_EQ(frame->title(), "") << "the first child stood where the title goes";
    auto* fgrid = static_cast<QGridLayout*>(frame->layout());
    // The outer rows and columns are margins around the single middle cell: 16 above, 8 on the
    // other three sides. The top one is kept even without a title.
    EXPECT_EQ(fgrid->rowCount(), 3);
    EXPECT_EQ(fgrid->columnCount(), 3);
    EXPECT_EQ(fgrid->rowMinimumHeight(0), 16);
    EXPECT_EQ(fgrid->rowMinimumHeight(2), 8);
    EXPECT_EQ(fgrid->columnMinimumWidth(0), 8);
    EXPECT_EQ(fgrid->columnMinimumWidth(2), 8);
    auto* titled = build<ZLayoutBox>("`Frame(\"Title\", `Label(\"a\"))");
    EXPECT_EQ(titled->title(), "Title");
    EXPECT_EQ(build<ZLayoutBox>("`VBox()")->frameStyle(), 0);
}

TEST_F(WidgetsTest, LabelsAndRichText) {
    auto* header = build<QLabel>("`Header(\"big\")");
    auto* label = build<QLabel>("`Label(`Id(`l), \"small\")");
    EXPECT_TRUE(header->font().bold());
    EXPECT_DOUBLE_EQ(header->font().pointSizeF(), gui->uiFont().pointSizeF() + 2.0);
    EXPECT_FALSE(label->font().bold());
    // The height is pinned to what the text needs, while the width may grow up to 4000.
    EXPECT_EQ(label->maximumHeight(), label->sizeHint().height());
    EXPECT_EQ(label->maximumWidth(), 4000);
    QSize before = label->minimumSize();
    gui->ControlWidget(parsed("`SetLabel(\"a much longer text than before\")"), id("`l"), top());
    EXPECT_GT(label->minimumWidth(), before.width()) << "not shown yet: takes the new size";
    gui->ShowDialog(top());
    // Measured again after the dialog is shown, since the earlier change of text has already
    // altered the minimum. From here on the size must hold, however long the text gets.
    before = label->minimumSize();
    gui->ControlWidget(parsed("`SetLabel(\"an even longer text than the one before it\")"),
                       id("`l"), top());
    EXPECT_EQ(label->minimumSize(), before) << "shown: keeps its size";

    // The text carries a link to a local file. The widget must neither load such a resource nor
    // follow the link by itself.
    auto* free = build<ZRichText>("`RichText(\"<a href='file:///etc/passwd'>x</a>\")");
    QFontMetrics m(free->font());
    // The default minimum is 15 of the font's widest characters by 3 lines.
    EXPECT_EQ(free->minimumSize(), QSize(15 * m.maxWidth(), 3 * m.lineSpacing()));
    EXPECT_TRUE(free->hStretchable() && free->vStretchable());
    EXPECT_TRUE(
        free->loadResource(QTextDocument::ImageResource, QUrl("file:///etc/passwd")).isNull());
    EXPECT_FALSE(free->openLinks());
    EXPECT_EQ(free->palette().color(QPalette::Base), QColor(234, 234, 234));

    auto* fixed = build<ZRichText>("`RichText(`Id(`r), \"x\", 40, 10)");
    // One character and one line are added to the size asked for: 40 by 10 becomes 41 by 11. As
    // minimum and maximum are equal, the widget can't stretch.
    EXPECT_EQ(fixed->minimumSize(), QSize(41 * m.maxWidth(), 11 * m.lineSpacing()));
    EXPECT_EQ(fixed->maximumSize(), fixed->minimumSize());
    EXPECT_FALSE(fixed->hStretchable() || fixed->vStretchable());
    std::string lines;
    // Far more than the 11 lines that fit, or the scroll bar would have no range to move in.
    for (int i = 0; i < 200; ++i)
        lines += "line line line line line line line line line line line line<br>";
    gui->ControlWidget(parsed("`SetLabel(\"" + lines + "\")"), id("`r"), top());
    gui->ShowDialog(top());
    fixed->verticalScrollBar()->setValue(fixed->verticalScrollBar()->maximum());
    ASSERT_GT(fixed->verticalScrollBar()->value(), 0);
    // Setting a text returns the view to the top, even when it is the same text as before.
    gui->ControlWidget(parsed("`SetLabel(\"" + lines + "\")"), id("`r"), top());
    EXPECT_EQ(fixed->verticalScrollBar()->value(), 0);
}

TEST_F(WidgetsTest, TextentryWidths) {
    QLineEdit probe;
    probe.setFont(gui->uiFont());
    // The expected widths are fractions of a plain line edit's own width in the UI font, so they
    // hold for whatever font is installed.
    int W = probe.sizeHint().width();
    // With 10 as the first number the last one picks the width: 2 gives a third, 6 a half, and 24
    // anything from the full width to twice that. A first number of 0 lifts the upper limit and
    // makes the entry stretchable. The divisions drop the remainder, so a width of 125 would give
    // 62 and 41.
    struct Case {
        const char* term;
        int min, max;
        bool stretch;
    } cases[] = {
        {"`Textentry(`Id(1), \"l\", \"t\", 10, 6)", W / 2, W / 2, false},
        {"`Textentry(`Id(1), \"l\", \"t\", 10, 2)", W / 3, W / 3, false},
        {"`Textentry(`Id(1), \"l\", \"t\", 10, 24)", W, 2 * W, false},
        {"`Textentry(`Id(1), \"l\", \"t\", 0, 24)", W, QWIDGETSIZE_MAX, true},
    };
    for (const Case& c : cases) {
        auto* entry = build<ZTextentry>(c.term);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->lineEdit()->minimumWidth(), c.min) << c.term;
        EXPECT_EQ(entry->lineEdit()->maximumWidth(), c.max) << c.term;
        EXPECT_EQ(entry->hStretchable(), c.stretch) << c.term;
    }
    auto* entry = build<ZTextentry>("`Password(`Id(`pw), \"Password\", \"\")");
    EXPECT_EQ(entry->lineEdit()->maxLength(), 1024);
    EXPECT_EQ(entry->lineEdit()->echoMode(), QLineEdit::Password);
    entry->lineEdit()->insert(QString(1100, 'x'));
    // Of the 1100 characters 1024 are kept; the two more are the quotes around the printed string.
    EXPECT_EQ(query("`pw").size(), 1024u + 2);
    change("`pw", "\"secret\"");
    EXPECT_EQ(query("`pw"), "\"secret\"");
    // A value that is no string empties the entry.
    change("`pw", "3");
    EXPECT_EQ(query("`pw"), "\"\"");
}

TEST_F(WidgetsTest, ProgressBarClampsAndResets) {
    auto* bar = build<ZProgressBar>("`ProgressBar(`Id(`p), \"Copying\", 0)");
    // A maximum of 0 is replaced by 100.
    EXPECT_EQ(bar->bar()->maximum(), 100);
    EXPECT_EQ(bar->bar()->minimumWidth(), 220);
    // The order matters, as each step starts from the one before. 150 is cut to 100, lower values
    // move the bar back, and a value that is no number resets it to -1, from where 5 works again.
    const std::pair<const char*, const char*> steps[] = {
        {"150", "100"}, {"80", "80"},    {"20", "20"}, {"0", "0"},
        {"30", "30"},   {"\"x\"", "-1"}, {"5", "5"}};
    for (auto [value, shown] : steps) {
        change("`p", value);
        EXPECT_EQ(query("`p"), shown) << value;
    }
    gui->ChangeWidget(ZSLInteger(-7), id("`p"), top());
    EXPECT_EQ(query("`p"), "-1") << "a negative value resets";
    build<ZProgressBar>("`ProgressBar(`Id(`q), \"\", 7)");
    change("`q", "9");
    // The upper limit is the bar's own maximum, so 9 becomes 7.
    EXPECT_EQ(query("`q"), "7");
}

// Changes made faster than the screen is drawn are shown as one, the latest
// within a frame; the script reads back the latest at once.
TEST_F(WidgetsTest, ProgressBarShowsChangesOncePerFrame) {
    auto* bar = build<ZProgressBar>("`ProgressBar(`Id(`p), \"Copying\", 1000)");
    // Counts the changes that reach the inner QProgressBar, not the calls made by the script.
    int shown = 0;
    QObject::connect(bar->bar(), &QProgressBar::valueChanged, [&shown] { ++shown; });
    for (int step = 1; step <= 1000; ++step)
        gui->ChangeWidget(ZSLInteger(step), id("`p"), top());
    // The answer is the last value set, whether or not the bar already shows it.
    EXPECT_EQ(query("`p"), "1000");
    EXPECT_LE(shown, 2);
    QElapsedTimer waited;
    waited.start();
    // The delayed change needs the event loop to run. The loop ends when the bar shows 1000 or
    // after two seconds, so a failure can't hang the test.
    while (bar->bar()->value() != 1000 && waited.elapsed() < 2000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_EQ(bar->bar()->value(), 1000);
}

TEST_F(WidgetsTest, ImagesAreBuiltOnce) {
    auto* tall = build<QLabel>("`ZarnImage(`Id(`z))");
    auto* wide = build<QLabel>("`VelkImage()");
    EXPECT_EQ(tall->pixmap(Qt::ReturnByValue).size(), QSize(143, 470));
    EXPECT_EQ(wide->pixmap(Qt::ReturnByValue).size(), QSize(639, 70));
    // Compares addresses: both calls must give the same stored pixmap, not two equal ones.
    EXPECT_EQ(&ZImage::pixmap(ZImage::Zarn), &ZImage::pixmap(ZImage::Zarn));
    EXPECT_NE(ZImage::pixmap(ZImage::Zarn).cacheKey(), ZImage::pixmap(ZImage::Velk).cacheKey());
}

TEST_F(WidgetsTest, SelectionBoxValuesAndNotify) {
    auto* box = build<ZSelectionBox>(
        "`SelectionBox(.notify, `Id(`s), \"Pick\", [`Item(`Id(`a), \"A\"), \"skip\","
        " [[`Item(`Id(`b), \"B\", true)], `Label(\"no\")]], `Item(\"plain\"))");
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(gui->pendingInput.isNull()) << "building never notifies";
    // Items are gathered from nested lists as well, while the string "skip" and the label are
    // passed over. That leaves A, B and plain, with B selected by its `true`.
    EXPECT_EQ(box->list()->count(), 3);
    EXPECT_EQ(query("`s"), "`Id(`b)");
    change("`s", "\"plain\"");
    EXPECT_EQ(query("`s"), "\"plain\"") << "an item without id reports its text";
    change("`s", "`Id(`a)");
    EXPECT_EQ(query("`s"), "`Id(`a)");
    // A value that matches no item leaves the selection as it is.
    change("`s", "\"nothing\"");
    EXPECT_EQ(query("`s"), "`Id(`a)");
    EXPECT_TRUE(gui->pendingInput.isNull()) << "setValue never notifies";
    // Moves the row in the list widget itself, as a user would. This path notifies, unlike
    // setValue.
    box->list()->setCurrentRow(1);
    EXPECT_EQ(awaitInput(), "`Id(`b)");
    // Items are found by id.
    EXPECT_NE(gui->findDialog(top())->findWidget(id("`s, `a")), nullptr);

    gui->ControlWidget(parsed("`Add(`Item(`Id(`c), \"C\"), `Item(`Id(`d), \"D\", true))"), id("`s"),
                       top());
    // The new items go to the existing three, and the `true` of the last one moves the selection
    // to it.
    EXPECT_EQ(box->list()->count(), 5);
    EXPECT_EQ(query("`s"), "`Id(`d)");
    EXPECT_TRUE(gui->pendingInput.isNull()) << "Add never notifies";

    auto* none = build<ZSelectionBox>("`SelectionBox(`Id(`n), \"Empty\")");
    // Without items nothing is selected, and the answer is void.
    EXPECT_EQ(query("`n"), "nil");
    // 5 lines of 20 characters, whatever the items.
    auto* sized = build<ZSelectionBox>("`SelectionBox(`Id(`z), \"S\", 5, 20, `Item(\"x\"))");
    QListWidget* list = sized->list();
    int fw = list->frameWidth();
    // An item is added to have a row to measure. The box's minimum size was fixed when it was
    // built, so this does not alter it.
    list->addItem("m");
    int rowHeight = list->sizeHintForRow(0);
    // A character is taken as the average over nine letters, rounded down: if they measure 66
    // together, it is 7 and the text part is 140. The scroll bar, the frame width and 2 pixels are
    // added across, the last two also to the height of five rows.
    EXPECT_EQ(list->minimumSize(),
              QSize(20 * (list->fontMetrics().horizontalAdvance("FowBarFho") / 9) +
                        list->verticalScrollBar()->sizeHint().width() + fw + 2,
                    5 * rowHeight + fw + 2));
    (void)none;
}

TEST_F(WidgetsTest, MultiSelectionBox) {
    auto* box = build<ZMultiSelectionBox>("`MultiSelectionBox(`Id(`m), \"Tick\", 3, "
                                          "`Item(\"zero\", true), [`Item(`Id(`one), \"one\"),"
                                          " [`Item(\"two\", true)]], 5)");
    ASSERT_NE(box, nullptr);
    // The items inside the nested lists are placed on the top level, and the numbers 3 and 5 make
    // no entry.
    EXPECT_EQ(box->list()->topLevelItemCount(), 3);
    EXPECT_TRUE(box->list()->isHeaderHidden());
    // An item without an id is reported by its position as a string, not by its text as in the
    // selection box. Positions start at 0 and count all items, ticked or not.
    EXPECT_EQ(query("`m"), "[\"0\", \"2\"]");
    gui->ControlWidget(parsed("`Add(`Item(`Id(`three), \"a\", true))"), id("`m"), top());
    box->list()->topLevelItem(1)->setCheckState(0, Qt::Checked);
    box->list()->topLevelItem(0)->setCheckState(0, Qt::Unchecked);
    // The answer follows the order of the list and not the order of ticking: `one was ticked after
    // `three and still comes first.
    EXPECT_EQ(query("`m"), "[`Id(`one), \"2\", `Id(`three)]");
    // Setting a value changes no tick; the answer stays the same.
    change("`m", "[]");
    EXPECT_EQ(query("`m"), "[`Id(`one), \"2\", `Id(`three)]");
    build<ZMultiSelectionBox>("`MultiSelectionBox(`Id(`e), \"\", `Item(\"x\"))");
    // With nothing ticked the answer is an empty list, not void.
    EXPECT_EQ(query("`e"), "[]");
}
