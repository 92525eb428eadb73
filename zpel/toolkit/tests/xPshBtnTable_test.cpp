// Button rows and the button grid: ids through rows, the grid shapes for
// 0 to 20 buttons, rebuilding, and templates that are never shown.
#include <gtest/gtest.h>

#include <QSignalSpy>

#include <string>

#include "toolkit_env.h"
#include "xPshBtnTable.h"

namespace {
// Runs button rows and button grids through real clicks and layouts, flattening a grid to text
// such as "3 2" so that one expectation covers the button count of each column in order. The grid
// tests add buttons first, then call arrangeButtons, and read columns() only after that. A click
// on a visible button comes out of the row or the table as clicked with that button's id. The
// expected column pointers are fetched afresh after a rebuild, because the earlier ones no longer
// belong to the grid.
std::string shape(xPshBtnTable& table) {
    std::string out;
    for (xPshBtnFrame* c : table.columns())
        out += (out.empty() ? "" : " ") + std::to_string(c->buttons().count());
    return out;
}
} // namespace

TEST(PushButtons, RowReemitsTheButtonsId) {
    testApp();
    xPshBtnFrame row(&xWidgetResInfo::root(), nullptr, nullptr, true);
    xPshBtn* b = row.addButton("Seven", 7);
    QSignalSpy fromButton(b, &xPshBtn::clicked);
    QSignalSpy fromRow(&row, &xPshBtnFrame::clicked);
    b->click();
    b->click();
    ASSERT_EQ(fromRow.count(), 2);
    EXPECT_EQ(fromButton.at(1).at(0).toInt(), 7);
    EXPECT_EQ(fromRow.at(1).at(0).toInt(), 7);
    EXPECT_FALSE(b->autoDefault()) << "Return must not press a button";
    EXPECT_EQ(b->resInfo()->classPath(), "ZPEL.PushBtn");
    EXPECT_EQ(b->font().weight(), 75) << "buttons are bold by their built-in line";
    row.removeButton(7);
    EXPECT_EQ(row.buttons().count(), 0u);
    EXPECT_EQ(row.layoutChildren().count(), 0u);
}

TEST(PushButtons, GridShapes) {
    testApp();
    // Indexed by the number of buttons, so its 21 entries must match the loop from 0 to 20:
    // want[11] is "6 5", eleven buttons in two columns.
    const char* want[] = {"",    "1",     "2",       "3",       "2 2",   "3 2",   "3 3",
                          "4 3", "4 4",   "3 3 3",   "5 5",     "6 5",   "4 4 4", "5 4 4",
                          "7 7", "5 5 5", "4 4 4 4", "5 4 4 4", "6 6 6", "7 6 6", "5 5 5 5"};
    for (int n = 0; n <= 20; ++n) {
        xPshBtnTable table(&xWidgetResInfo::root(), nullptr);
        for (int i = 0; i < n; ++i)
            table.addButton(("b" + std::to_string(i)).c_str(), i);
        table.arrangeButtons(0);
        EXPECT_EQ(shape(table), want[n]) << n << " buttons";
    }
}

TEST(PushButtons, GridRebuildsFromTemplates) {
    testApp();
    xPshBtnTable table(&xWidgetResInfo::root(), nullptr);
    xPshBtn* wide = table.addButton("A much wider label", 3);
    for (int i = 0; i < 4; ++i)
        table.addButton("x", 10 + i);
    table.arrangeButtons(0);
    // The second call replaces the automatic shape: five buttons arranged with 2 show as two
    // columns of two, and the fifth is left out.
    table.arrangeButtons(2);
    EXPECT_EQ(shape(table), "2 2") << "a given count shows no remainder";
    EXPECT_EQ(table.layoutChildren().count(), 2u) << "the old columns left the layout";
    xPshBtn* shown = table.columns().at(0)->buttons().at(0);
    EXPECT_NE(shown, wide) << "the visible buttons are new ones";
    EXPECT_EQ(shown->id(), 3);
    EXPECT_EQ(shown->text(), "A much wider label");
    EXPECT_EQ(wide->parentWidget(), nullptr);
    EXPECT_EQ(table.columns().at(1)->buttons().at(1)->width(), wide->width())
        << "every button takes the widest template's width";

    QSignalSpy spy(&table, &xPshBtnTable::clicked);
    // The ids in order are 3, 10, 11, 12, 13. Column 0 takes 3 and 10, so the first button of
    // column 1 carries 11.
    table.columns().at(1)->buttons().at(0)->click();
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).toInt(), 11);
}

TEST(PushButtons, RebuildFromInsideAClick) {
    testApp();
    xPshBtnTable table(&xWidgetResInfo::root(), nullptr);
    table.addButton("a", 1);
    table.addButton("b", 2);
    table.arrangeButtons(0);
    QObject::connect(&table, &xPshBtnTable::clicked, &table, [&] { table.arrangeButtons(0); });
    table.columns().at(0)->buttons().at(0)->click();
    // No event loop runs here, so deletions posted with deleteLater would stay pending. Delivering
    // them now makes the shape check run after they have taken effect.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(shape(table), "2");
}
