// The Qt front-end driven directly in the test's thread on the offscreen
// platform: the dialog stack, input gating and hand-over, the framed box,
// the factory's names and font terms, and dialogs embedded in dialogs.
#include <gtest/gtest.h>

#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>

#include <QCloseEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QPaintEvent>
#include <QStackedWidget>
#include <QTimer>
#include <memory>

#include "QtGuiFixture.h"
#include "QtTestSupport.h"
#include "ZDialog.h"
#include "ZDialogWidget.h"
#include "ZGuiQt.h"

// Calls the front-end's dialog commands directly and compares the printed form of their results.
// The fixture supplies a new front-end for each test, and dialogs are built from term text. Within
// a test the steps depend on each other: later expectations rely on the stack order, pending input
// and enabled state that earlier calls left.
TEST_F(ZGuiQtTest, DialogsAreNumberedAndStacked) {
    ZSLTerm a = dialog("`Dialog(`Id(`a))");
    ZSLTerm b = dialog("`Dialog(`Id(`b))");
    EXPECT_EQ(text(a).rfind("`Id(", 0), 0u);
    // Only the difference of the numbers is checked, so the test does not depend on where counting
    // starts.
    EXPECT_EQ(number(b), number(a) + 1);
    EXPECT_EQ(gui->findDialog(top())->number(), number(b));

    // Unknown ids change nothing and leave no current dialog.
    ZSLTerm unknown = parsedTerm("`Id(7)");
    // The four commands share one signature, so a member pointer can run them through the same
    // checks. The stack must still hold both dialogs after each call.
    for (auto op :
         {&ZGuiQt::ShowDialog, &ZGuiQt::HideDialog, &ZGuiQt::CloseDialog, &ZGuiQt::QueryDialog}) {
        EXPECT_EQ(text((gui.get()->*op)(unknown)), "nil");
        EXPECT_EQ(gui->currentDialog(), nullptr);
        EXPECT_EQ(gui->dialogs().size(), 2u);
    }
    // The argument is a string, not an integer, so it names no dialog even if one has number 1.
    EXPECT_EQ(gui->findDialog(parsedTerm("`Id(\"1\")")), nullptr);

    // A hidden dialog goes below all others.
    gui->ShowDialog(a);
    EXPECT_EQ(gui->findDialog(top())->number(), number(a));
    gui->HideDialog(top());
    EXPECT_EQ(gui->findDialog(top())->number(), number(b));
    // The front of the list is the bottom of the stack, so the order is now a, b.
    EXPECT_EQ(gui->dialogs().front()->number(), number(a));
    EXPECT_EQ(text(gui->QueryDialog(top())), "$[]");
    EXPECT_EQ(text(gui->ReplaceDialog(a, b)), "nil");
    EXPECT_EQ(gui->dialogs().size(), 1u);
    // One dialog was hidden and the other never shown, so it must be the replacing that makes the
    // remaining one visible.
    EXPECT_TRUE(gui->findDialog(top())->isVisible());
}

TEST_F(ZGuiQtTest, InputIsHandedOverOnceAndGated) {
    EXPECT_EQ(text(gui->UserInput(top())), "nil") << "no dialog: at once";
    EXPECT_EQ(text(gui->PollInput(top(), ZSLBoolean(true))), "nil");
    ZSLTerm id = dialog("`Dialog()");
    gui->ShowDialog(id);
    ZDialog* d = gui->findDialog(id);
    EXPECT_FALSE(d->inputEnabled());

    // Set directly, this plays the part of input that arrived before anyone asked for it.
    // UserInput must return it at once and clear it.
    gui->pendingInput = ZSLInteger(5);
    EXPECT_EQ(text(gui->UserInput(top())), "5");
    EXPECT_FALSE(d->inputEnabled()) << "pending input returns without enabling";
    EXPECT_TRUE(gui->pendingInput.isNull());

    // Polling does not wait. It returns what is pending and leaves input enabled or disabled as
    // its second argument says.
    EXPECT_EQ(text(gui->PollInput(top(), ZSLBoolean(true))), "nil");
    EXPECT_TRUE(d->inputEnabled());
    EXPECT_EQ(text(gui->PollInput(top(), ZSLInteger(1))), "nil");
    EXPECT_FALSE(d->inputEnabled()) << "a value that is no boolean reads as false";

    // The window's close button: the dialog stays, the input is the id.
    d->close();
    EXPECT_TRUE(d->isVisible());
    EXPECT_EQ(text(gui->PollInput(top(), ZSLBoolean(false))), "`Id(.closewindow)");
    // The same input is not delivered twice.
    EXPECT_EQ(text(gui->PollInput(top(), ZSLBoolean(false))), "nil");

    // A wait ends when the handler hands over input, and not before.
    bool closed = false;
    // Queued beforehand because UserInput blocks; its event loop runs the timer after 20 ms. The
    // flag shows that the wait did not end before the handler ran.
    QTimer::singleShot(20, [&] {
        closed = true;
        d->close();
    });
    EXPECT_EQ(text(gui->UserInput(top())), "`Id(.closewindow)");
    EXPECT_TRUE(closed);
    EXPECT_FALSE(d->inputEnabled());
}

TEST_F(ZGuiQtTest, FilterSwallowsOnlyUserInputWhileDisabled) {
    ZSLTerm id = dialog("`Dialog()");
    ZDialog* d = gui->findDialog(id);
    // The events are passed to the filter by hand and are not delivered to a widget. A result of
    // true means swallowed.
    QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(1, 1), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QFocusEvent focus(QEvent::FocusIn);
    QPaintEvent paint(QRect(0, 0, 1, 1));
    QCloseEvent close;
    QEvent show(QEvent::Show);
    d->setInputEnabled(false);
    EXPECT_TRUE(d->eventFilter(d, &key));
    EXPECT_TRUE(d->eventFilter(d, &press));
    EXPECT_TRUE(d->eventFilter(d, &focus));
    // Painting, showing and closing must pass even while input is disabled, or the dialog could
    // neither redraw nor report its close button.
    EXPECT_FALSE(d->eventFilter(d, &paint));
    EXPECT_FALSE(d->eventFilter(d, &close));
    EXPECT_FALSE(d->eventFilter(d, &show));
    d->setInputEnabled(true);
    EXPECT_FALSE(d->eventFilter(d, &key));
}

TEST_F(ZGuiQtTest, FramedDefaultSizeWithoutWindowManager) {
    // The front-end from SetUp must go first: start() rewrites the argument strings and would
    // build the new object before releasing the old one.
    gui.reset();
    start(true);
    EXPECT_FALSE(gui->hasWindowManager());
    ZSLTerm id = dialog("`Dialog(`Id(`w))", ".decorated.defaultsize");
    ZDialog* d = gui->findDialog(id);
    EXPECT_TRUE(d->hasFixedSize());
    EXPECT_EQ(d->fixedSize(), QSize(640, 480));
    // Exactly one direct child is a frame: the box around the content.
    EXPECT_EQ(d->findChildren<QFrame*>(QString(), Qt::FindDirectChildrenOnly).size(), 1);
    // The widget inside the frame is still a child of the dialog's tree.
    ASSERT_EQ(d->children().size(), 1u);
    EXPECT_EQ(text(d->children()[0]->id()), "`Id(`w)");
    EXPECT_EQ(d->findWidget(parsedTerm("`Id(`w)")), d->children()[0]);

    // Created before the dialog, because it collects only the messages that come while it lives.
    QtWarnings warnings;
    // The unknown term yields no widget, so the colour option has nothing to act on and must warn
    // exactly once.
    dialog("`Unknown()", ".warncolor");
    ASSERT_EQ(QtWarnings::caught().size(), 1u);
    EXPECT_EQ(QtWarnings::caught()[0], "ZGuiQt::Dialog(): No QWidget to set '.warncolor' on");
}

// A dialog larger than the screen is shown at most as large as the screen's
// free area, its content in a scroll area; a small one is left as it is.
TEST_F(ZGuiQtTest, DialogsLargerThanTheScreenScroll) {
    std::string labels;
    // Sixty labels make the first case too tall. The second is too wide instead: its rich text
    // asks for 300 characters.
    for (int n = 0; n < 60; ++n)
        labels += "`Label(\"line " + std::to_string(n) + "\"), ";
    struct Case {
        std::string widget;
        bool scrolls;
    } cases[] = {
        {"`VBox(" + labels + "`Pushbutton(`Id(`ok), \"OK\"))", true},
        {"`VBox(`RichText(`Id(`r), \"text\", 300, 5), `Pushbutton(`Id(`ok), \"OK\"))", true},
        {"`VBox(`Label(\"small\"), `Pushbutton(`Id(`ok), \"OK\"))", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.widget.substr(0, 40));
        ZSLTerm id = dialog(c.widget);
        ZDialog* d = gui->findDialog(id);
        // Taken before showing, as that may shrink the dialog and move its content into a scroll
        // area.
        QSize wanted = d->sizeHint();
        gui->ShowDialog(id);
        QRect room = d->screen()->availableGeometry();
        auto areas = d->findChildren<QScrollArea*>(QString(), Qt::FindDirectChildrenOnly);
        ASSERT_EQ(areas.size(), c.scrolls ? 1 : 0);
        if (c.scrolls) {
            EXPECT_TRUE(room.contains(d->frameGeometry()))
                << d->frameGeometry().width() << "x" << d->frameGeometry().height();
            // Looks at the bar for the direction that overflows. A maximum above zero means there
            // is something to scroll.
            QScrollBar* bar = wanted.height() > room.height() ? areas[0]->verticalScrollBar()
                                                              : areas[0]->horizontalScrollBar();
            EXPECT_GT(bar->maximum(), 0);
            // The widgets are still the dialog's, found by their ids.
            EXPECT_NE(d->findWidget(parsedTerm("`Id(`ok)")), nullptr);
        } else {
            // A dialog that fits must get exactly the size it asked for.
            EXPECT_EQ(d->size(), wanted);
        }
        gui->CloseDialog(id);
    }
}

TEST_F(ZGuiQtTest, FactoryNamesAndFontTerms) {
    ZSLTerm id = dialog("`Dialog()");
    ZDialog* d = gui->findDialog(id);
    // Terms the factory turns down: names it does not build, a name in the wrong case, and font
    // terms without a widget term inside.
    const char* empty[] = {"`Stretch()",   "`Spacing(3)",          "`Item(`Id(1), \"a\")",
                           "`vbox()",      "`FixedFont(\"text\")", "`FontSize(14, \"x\")",
                           "`FontSize(14)"};
    QFont before = gui->uiFont();
    for (const char* t : empty) {
        EXPECT_EQ(gui->createWidget(d, parsedTerm(t)), nullptr) << t;
        // A font term changes the font for what it wraps, so it must be put back even when nothing
        // was built.
        EXPECT_EQ(gui->uiFont(), before) << t;
    }
    EXPECT_EQ(gui->createWidget(d, ZSLValue(ZSLNull())), nullptr);
    EXPECT_EQ(gui->createWidget(d, ZSLString("Dialog")), nullptr);

    // The size reaches the wrapped widget, while the front-end's own font is as before once the
    // call returns.
    ZWidget* big = gui->createWidget(d, parsedTerm("`FontSize(14, `Dialog(`Id(`big)))"));
    ASSERT_NE(big, nullptr);
    EXPECT_EQ(static_cast<QWidget*>(big->widgetRep())->font().pointSize(), 14);
    EXPECT_EQ(text(big->id()), "`Id(`big)");
    EXPECT_EQ(gui->uiFont(), before);
    ZWidget* fixed = gui->createWidget(d, parsedTerm("`FixedFont(`FontSize(9, `Dialog()))"));
    ASSERT_NE(fixed, nullptr);
    QFont f = static_cast<QWidget*>(fixed->widgetRep())->font();
    // Nested font terms add up: the family comes from the outer term and the size from the inner
    // one.
    EXPECT_EQ(f.family(), "fixed");
    EXPECT_EQ(f.pointSize(), 9);
    EXPECT_TRUE(fixed->id().isNull());
    EXPECT_EQ(gui->uiFont(), before);
    EXPECT_TRUE(fixed->hStretchable() && fixed->vStretchable());

    // A widget term the factory cannot build still opens a numbered dialog.
    ZSLTerm emptyDialog = dialog("`Nothing()");
    // The number follows directly on the first dialog's, so the widgets created in between used up
    // none.
    EXPECT_EQ(number(emptyDialog), number(id) + 1);
    EXPECT_TRUE(gui->findDialog(emptyDialog)->children().empty());
}

TEST_F(ZGuiQtTest, DialogsEmbeddedInADialogWidget) {
    ZSLTerm outer = dialog("`Dialog(`Id(`host))");
    ZSLTerm inner = dialog("`Dialog(`Id(`x))");
    ZDialog* o = gui->findDialog(outer);
    // A Dialog term inside a dialog becomes a host widget, found by its id like other widgets.
    auto* host = dynamic_cast<ZDialogWidget*>(o->findWidget(parsedTerm("`Id(`host)")));
    ASSERT_NE(host, nullptr);
    gui->ShowDialog(outer);
    ZSLTerm show("ShowDialog", true);
    show->add(inner);
    ZSLTerm close("CloseDialog", true);
    close->add(inner);

    // The second round repeats the same command and must find everything as the first left it.
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(text(gui->ControlWidget(show, parsedTerm("`Id(`host)"), outer)), "nil");
        // One page is the host's own, which remains after the embedded dialog is closed; the other
        // is that dialog.
        EXPECT_EQ(host->stack()->count(), 2) << "showing again adds no page";
        ASSERT_EQ(host->embedded().size(), 1u);
        EXPECT_EQ(host->stack()->currentWidget(), host->embedded()[0]);
        EXPECT_EQ(host->embedded()[0]->hostDialog(), o);
    }
    // The embedded dialog defers to its host's filter.
    QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
    ZDialog* in = host->embedded()[0];
    // The inner dialog alone is enabled, so the swallowed key shows that the outer dialog's state
    // decides.
    in->setInputEnabled(true);
    o->setInputEnabled(false);
    EXPECT_TRUE(in->eventFilter(in, &key));

    // A dialog shown inside itself, or inside a dialog it holds, stays out.
    UILogCatcher log;
    ZSLTerm itself("ShowDialog", true);
    itself->add(outer);
    host->controlWidget(itself);
    // This host sits inside the embedded dialog, so showing the outer dialog in it would close a
    // circle.
    auto* innerHost = new ZDialogWidget(gui.get(), ZSLValue(ZSLNull()), in, in);
    innerHost->showDialog(o);
    EXPECT_EQ(host->embedded().size(), 1u);
    EXPECT_TRUE(innerHost->embedded().empty());
    // Each of the two refusals is logged once.
    EXPECT_EQ(log.texts.size(), 2u);

    gui->ControlWidget(close, parsedTerm("`Id(`host)"), outer);
    EXPECT_TRUE(host->embedded().empty());
    EXPECT_EQ(host->stack()->count(), 1);
    // Closing through the host also removes the dialog from the front-end, so a query by its id
    // finds nothing.
    EXPECT_EQ(gui->dialogs().size(), 1u);
    EXPECT_EQ(text(gui->QueryDialog(inner)), "nil");

    // Other commands go to the base; a dialog deleted with its host goes too.
    EXPECT_EQ(text(host->controlWidget(parsed("`ShowDialog()"))), "null");
    ZSLTerm again = dialog("`Dialog(`Id(`y))");
    ZSLTerm showAgain("ShowDialog", true);
    showAgain->add(again);
    host->controlWidget(showAgain);
    EXPECT_EQ(host->embedded().size(), 1u);
    // The second dialog is still embedded here and must leave the list together with its host.
    gui->CloseDialog(outer);
    EXPECT_TRUE(gui->dialogs().empty());
}

TEST_F(ZGuiQtTest, ButtonGroupsByIdInTheCurrentDialog) {
    EXPECT_EQ(gui->currentButtonGroup(), nullptr) << "no dialog";
    ZSLTerm id = dialog("`Dialog()");
    // The result is dropped; the call serves to have the dialog current, since the group lookups
    // work on the current dialog.
    gui->findDialog(id);
    ZSLValue g = parsed("`Id(`g)");
    EXPECT_EQ(gui->findButtonGroup(g, false), nullptr);
    auto* made = static_cast<ZButtonGroup*>(gui->findButtonGroup(g, true));
    ASSERT_NE(made, nullptr);
    // A lookup may create a group before it is opened. It stays unclaimed until openButtonGroup
    // finds it by the same id.
    EXPECT_FALSE(made->claimed);
    // The id is parsed anew, so the match must go by content and not by a shared rep.
    EXPECT_EQ(gui->openButtonGroup(parsed("`Id(`g)")), made);
    EXPECT_TRUE(made->claimed);
    void* current = gui->currentButtonGroup();
    EXPECT_NE(current, nullptr);
    // A plain integer is no id term, so the current group is returned.
    EXPECT_EQ(gui->openButtonGroup(ZSLInteger(1)), current);
    gui->setCurrentButtonGroup(made);
    EXPECT_EQ(gui->currentButtonGroup(), made);
    // Two groups in all: finding and opening them again added no duplicates.
    EXPECT_EQ(gui->findDialog(id)->buttonGroups.size(), 2u);
}
