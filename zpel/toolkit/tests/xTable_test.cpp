// The cell table: geometry, highlighting and enabling rows, clearing and
// shifting texts, mouse relaying, and fitting inside a frame.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMouseEvent>

#include <string>

#include "toolkit_env.h"
#include "xEdit.h"
#include "xFrame.h"
#include "xLabel.h"
#include "xTable.h"

namespace {
// Checks the cell table by its visible results: positions and sizes after fitFrame, frame shadows
// and field states after highlighting, and cell texts after rows are shifted. Cells are created as
// children of the table and then handed over with addWidget, whose order decides their place, row
// by row from the left. Geometry settings are read back after a fitFrame, which applies them. The
// mouse tests send events straight to a cell and expect the table to emit the signal.
std::string positions(const xTable& t) {
    std::string out;
    for (QWidget* w : t.iterator())
        out += std::to_string(w->x()) + "," + std::to_string(w->y()) + " ";
    return out + std::to_string(t.width()) + "x" + std::to_string(t.height());
}

// A 2 x 3 table of labels (column 0) and edit fields (column 1).
struct Grid {
    // Owns the cells through Qt's parent link, so the plain pointers below need no delete and are
    // valid as long as the table is.
    xTable table{&xWidgetResInfo::root(), nullptr, nullptr, 2, 3};
    xLabel* label[3];
    xEdit* edit[3];
    Grid() {
        for (int r = 0; r < 3; ++r) {
            label[r] = new xLabel(table.resInfo(), ("l" + std::to_string(r)).c_str(), &table);
            edit[r] = new xEdit(table.resInfo(), &table);
            edit[r]->setText(("e" + std::to_string(r)).c_str());
            // Label and field alternate, so with two columns row r holds cells 2r and 2r + 1.
            table.addWidget(label[r]);
            table.addWidget(edit[r]);
        }
    }
    std::string texts() const {
        std::string out;
        for (int r = 0; r < 3; ++r)
            out +=
                "[" + label[r]->text().toStdString() + "|" + edit[r]->rawText().toStdString() + "]";
        return out;
    }
};
} // namespace

TEST(Table, Geometry) {
    testApp();
    xTable t(&xWidgetResInfo::root(), nullptr, nullptr, 2, 3);
    for (int i = 0; i < 6; ++i)
        t.addWidget(new xLabel(t.resInfo(), &t));
    t.fitFrame();
    // Cells are 10 by 10 inside margins of 5, with no gap between columns and 3 between rows. The
    // width is 5 + 20 + 5 = 30, and the height is 5 + 30 + 6 + 5 = 46.
    EXPECT_EQ(positions(t), "5,5 15,5 5,18 15,18 5,31 15,31 30x46");
    t.setColumnWidth(0, 100);
    t.setRowHeight(20);
    t.fitFrame();
    EXPECT_EQ(t.totalWidth(), 120);
    // Three rows of 20, two gaps of 3 and two margins of 5 make 76.
    EXPECT_EQ(t.totalHeight(), 76);
    EXPECT_EQ(t.cell(1)->geometry(), QRect(105, 5, 10, 20));
    t.setMargins(1, 2);
    t.setColumnSpacing(4);
    t.setRowSpacing(0);
    t.setFrameShape(QFrame::Box);
    t.setLineWidth(2);
    t.fitFrame();
    EXPECT_EQ(t.cell(3)->pos(), QPoint(3 + 100 + 4, 4 + 20));
    EXPECT_EQ(t.size(), QSize(2 + 4 + 4 + 110, 4 + 4 + 60));
    // The arguments are column, then row: 2 * 2 + 1 = 5. Row 3 lies past the end and gives null.
    EXPECT_EQ(t.widget(1, 2), t.cell(5));
    EXPECT_EQ(t.widget(0, 3), nullptr);

    xFrame frame(&xWidgetResInfo::root());
    xTable* inner = new xTable(frame.resInfo(), &frame, nullptr, 1, 1);
    inner->addWidget(new xLabel(inner->resInfo(), inner));
    frame.addWidget(inner);
    frame.fitFrame(nullptr, false);
    // One cell of 10 and two margins of 5 make the table 20 wide. The frame then adds 20 in each
    // direction around it, which works only if the table got its size first.
    EXPECT_EQ(inner->size(), QSize(20, 20)) << "a frame fits its tables first";
    EXPECT_EQ(frame.size(), QSize(40, 40));
}

TEST(Table, HighlightAndEnable) {
    testApp();
    Grid g;
    QWidget stranger;
    EXPECT_EQ(g.table.rowOf(&stranger), -1);
    // A widget outside the table leaves the highlight as it was, here at none.
    g.table.highlightRowOf(&stranger);
    EXPECT_EQ(g.table.highlightedRow(), -1);

    g.table.highlightRowOf(g.edit[1]);
    EXPECT_EQ(g.table.highlightedRow(), 1);
    EXPECT_TRUE(g.edit[1]->isHighlighted());
    EXPECT_EQ(g.label[1]->frameShadow(), QFrame::Sunken);
    g.table.highlightRowOf(g.label[2]);
    EXPECT_FALSE(g.edit[1]->isHighlighted()) << "the old row is unmarked first";
    EXPECT_EQ(g.label[1]->frameShadow(), QFrame::Raised);
    EXPECT_TRUE(g.edit[2]->isHighlighted());
    g.table.clearHighlight();
    EXPECT_EQ(g.label[2]->frameShadow(), QFrame::Raised);
    EXPECT_TRUE(g.edit[2]->isHighlighted()) << "the row's first cell, a label, decides";
    EXPECT_EQ(g.table.highlightedRow(), 2) << "the row number stays";
    // The counterpart of the case above: where the first cell is an edit field, clearing does
    // remove its highlight.
    xTable edits(&xWidgetResInfo::root(), nullptr, nullptr, 1, 1);
    auto* only = new xEdit(edits.resInfo(), &edits);
    edits.addWidget(only);
    edits.highlightRowOf(only);
    edits.clearHighlight();
    EXPECT_FALSE(only->isHighlighted());

    // Enabling also moves the current row, here from 2 to 0, which is why the fields of row 2 are
    // expected to be disabled.
    g.table.enable(g.edit[0]);
    EXPECT_EQ(g.table.highlightedRow(), 0);
    EXPECT_TRUE(g.edit[0]->isFieldEnabled());
    EXPECT_FALSE(g.edit[2]->isFieldEnabled()) << "the old row's fields are disabled";
    EXPECT_EQ(g.label[0]->frameShadow(), QFrame::Sunken);
    g.table.disable();
    EXPECT_EQ(g.label[0]->frameShadow(), QFrame::Raised)
        << "the first cell is a label: the row is raised";
}

TEST(Table, ClearAndShiftRows) {
    testApp();
    Grid g;
    // Texts move down one row from the given row on, and the last row's texts, l2 and e2, fall
    // out. The cell widgets themselves stay in place.
    g.table.insertRow(0);
    EXPECT_EQ(g.texts(), "[|][l0|e0][l1|e1]");
    g.table.insertRowAfter(-1);
    EXPECT_EQ(g.texts(), "[|][l0|e0][|]") << "-1 only empties the last row";
    // Row 0 stays, the texts of row 1 move to row 2, and row 1 is left empty.
    g.table.insertRowAfter(0);
    EXPECT_EQ(g.texts(), "[|][|][l0|e0]");
    g.table.clear();
    EXPECT_EQ(g.texts(), "[|][|][|]");
}

TEST(Table, RelaysMouseSignals) {
    testApp();
    Grid g;
    int pressed = 0, doubled = 0;
    QWidget* seen = nullptr;
    QObject::connect(&g.table, &xTable::mousePressed, [&](xMouseEvent*) { ++pressed; });
    QObject::connect(&g.table, &xTable::mouseDoubleClicked, [&](xMouseEvent* e) {
        ++doubled;
        seen = e->widget;
    });
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(2, 2), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(2, 2), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
    QCoreApplication::sendEvent(g.label[1], &press);
    QCoreApplication::sendEvent(g.edit[2], &dbl);
    EXPECT_EQ(pressed, 1);
    ASSERT_EQ(doubled, 1);
    // The relayed event names the cell that was hit, not the table, so a receiver can get the row
    // with rowOf.
    EXPECT_EQ(seen, g.edit[2]);
    EXPECT_EQ(g.table.rowOf(seen), 2);
}

namespace {
// A cell that lays its table out again whenever its geometry changes.
class Reentrant : public xHooked<QWidget> {
  public:
    Reentrant(xTable* t, int& calls) : xHooked<QWidget>(t), table_(t), calls_(calls) {}
    void setGeometry(int x, int y, int w, int h) override {
        xHooked<QWidget>::setGeometry(x, y, w, h);
        // The limit of 50 ends the recursion even if the table did not stop it, so the test would
        // fail on its count and not overflow the stack.
        if (++calls_ < 50) table_->fitFrame();
    }

  private:
    xTable* table_;
    int& calls_;
};
} // namespace

TEST(Table, ReentryStopsAtTheSecondLevel) {
    testApp();
    xTable t(&xWidgetResInfo::root(), nullptr, nullptr, 1, 1);
    int calls = 0;
    t.addWidget(new Reentrant(&t, calls));
    t.fitFrame();
    // The outer layout sets the geometry (1), the nested fitFrame sets it again (2), and the
    // fitFrame called from there returns without touching the cell.
    EXPECT_EQ(calls, 2) << "the nested layout's own geometry change returns at once";
}
