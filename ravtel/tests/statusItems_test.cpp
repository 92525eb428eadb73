// The main window's bars: status fields by number (initial texts reserve
// the width, later texts replace only their own field) and the tool bar's
// program number and the help menu.
#include "programDisplay.h"
#include "ravtelAbout.h"
#include "statusItems.h"
#include "testApplication.h"

#include <KHelpMenu>
#include <QAction>
#include <QLCDNumber>
#include <QLabel>
#include <QMenu>
#include <gtest/gtest.h>

namespace {

TEST(StatusItems, FieldsByNumberKeepTheirWidth) {
    ensureApp();
    statusItems bar;
    const char* initial[] = {"File:",   "WWWWWWWW", "Snap Shot:", "0000",
                             "Volume:", "00%",      "Size:",      "000x000"};
    for (int id = 1; id <= 8; ++id)
        bar.insertItem(initial[id - 1], id);
    QList<QLabel*> labels = bar.findChildren<QLabel*>();
    ASSERT_EQ(labels.size(), 8);
    // Field numbers start at 1 and the list at 0, so labels[1] is field 2, whose wide "WWWWWWWW"
    // sets the minimum width that the short "a" must not shrink.
    int width = labels[1]->minimumWidth();
    bar.changeItem("a", 2);
    bar.changeItem("35%", 6);
    // No field 9 was inserted: the change is dropped, and asking for its text gives an empty
    // string.
    bar.changeItem("lost", 9);
    EXPECT_EQ(bar.itemText(2), "a");
    EXPECT_EQ(bar.itemText(6), "35%");
    // Field 5 sits next to the changed field 6 and shows that a change stays within its own
    // number.
    EXPECT_EQ(bar.itemText(5), "Volume:");
    EXPECT_EQ(bar.itemText(9), QString());
    EXPECT_EQ(labels[1]->minimumWidth(), width);
    EXPECT_GT(width, 0);
    EXPECT_EQ(bar.objectName(), "statusbar");
}

TEST(ProgramDisplay, TwoDigitsAndTheirColours) {
    ensureApp();
    QWidget bar;
    QLCDNumber* lcd = makeProgramDisplay(&bar);
    EXPECT_EQ(lcd->objectName(), "LCD");
    EXPECT_EQ(lcd->digitCount(), 2);
    EXPECT_EQ(lcd->maximumSize(), QSize(99, 99));
    // The colours are looked up per group, because a palette holds separate Active, Inactive and
    // Disabled sets and a colour set for one group does not show in the others.
    const QPalette& p = lcd->palette();
    EXPECT_EQ(p.color(QPalette::Inactive, QPalette::WindowText), QColor(242, 152, 88));
    EXPECT_EQ(p.color(QPalette::Inactive, QPalette::Window), QColor(Qt::black));
    EXPECT_EQ(p.color(QPalette::Disabled, QPalette::Base), QColor(192, 192, 192));
    EXPECT_EQ(p.color(QPalette::Active, QPalette::Mid), QColor(164, 160, 160));
    lcd->display(7);
    EXPECT_EQ(lcd->intValue(), 7);
}

TEST(HelpMenu, AboutTextAndTheStandardItems) {
    ensureApp();
    // The version stands both in this text and in the about data, so a new version number has to
    // change in both expectations here.
    EXPECT_TRUE(ravtelAboutText().startsWith(QString(17, ' ') + "Ravtel Version 0.7.4\n\n"));
    EXPECT_EQ(ravtelAboutData().version(), "0.7.4");
    QWidget window;
    KHelpMenu* help = makeHelpMenu(&window);
    // Asserted, not just expected, so that the test stops here when there is no menu to hold the
    // two items.
    ASSERT_NE(help->menu(), nullptr);
    EXPECT_NE(help->action(KHelpMenu::menuAboutApp), nullptr);
    EXPECT_NE(help->action(KHelpMenu::menuAboutKDE), nullptr);
}

} // namespace
