// The server table's scrolling and selection (page moves, highlighting a
// row out of view, the short list), its masks (Return on an unchanged mask,
// a changed one), deleting the last shown entry, and the entry editor.
#include <gtest/gtest.h>

#include <QLabel>
#include <QSignalSpy>

#include <string>

#include "toolkit_env.h"
#include "zPelServerTable.h"

namespace {
// Adds n entries, then calls newMask(true) for the whole batch. The padding to two digits keeps
// text order equal to number order, c09 before c10, for n up to 100.
void fill(zPelServerTable& t, int n, const char* group = "G") {
    for (int i = 0; i < n; ++i) {
        // Cities sort in the order added: c00, c01, ...
        const QByteArray city = QByteArray("c") + (i < 10 ? "0" : "") + QByteArray::number(i);
        t.addEntry(zPelServerEntry(group, "X", "", city, group + QByteArray::number(i), "6667"));
    }
    t.newMask(true);
}

// Reads column 3, the city, of a row counted from the top of the view, not from the start of the
// list. A cell that holds no label gives "?", which tells it apart from a label with empty text.
std::string firstCell(zPelServerTable& t, int visibleRow) {
    auto* l = qobject_cast<QLabel*>(t.dataTable()->widget(3, visibleRow));
    return l ? l->text().toStdString() : "?";
}
} // namespace

TEST(ServerTable, ScrollAndHighlight) {
    testApp();
    zPelServerTable t(nullptr, nullptr, "servertable", 10);
    fill(t, 25);
    EXPECT_EQ(t.scrollBar()->minimum(), 0);
    EXPECT_EQ(t.scrollBar()->maximum(), 15);
    EXPECT_EQ(firstCell(t, 0), "c00");

    t.scrollPageFwd();
    EXPECT_EQ(t.topRow(), 10);
    EXPECT_EQ(firstCell(t, 0), "c10");
    EXPECT_EQ(firstCell(t, 9), "c19");
    EXPECT_EQ(t.selectedRow(), 10);
    EXPECT_EQ(t.dataTable()->highlightedRow(), 0);
    t.scrollPageBack();
    EXPECT_EQ(t.topRow(), 0);
    EXPECT_EQ(t.selectedRow(), 0);

    t.highlightRow(12);
    // Row 12 lies below the view of rows 0 to 9; the top moves to 11, so the highlight sits at 12
    // - 11 = 1.
    EXPECT_EQ(t.topRow(), 11);
    EXPECT_EQ(t.selectedRow(), 12);
    EXPECT_EQ(t.dataTable()->highlightedRow(), 1);
    t.highlightRow(24);
    // The top stops at the scroll limit, 25 entries - 10 rows = 15, which puts row 24 at 24 - 15 =
    // 9, the bottom visible row.
    EXPECT_EQ(t.topRow(), 15);
    EXPECT_EQ(firstCell(t, 9), "c24");
    EXPECT_EQ(t.dataTable()->highlightedRow(), 9);
    // Down at the last entry stays; Up walks back into view.
    t.highlightNext();
    EXPECT_EQ(t.selectedRow(), 24);
    // Nine Ups go from 24 to 15, the top of the view; the other three must take the top along to
    // 12.
    for (int i = 0; i < 12; ++i)
        t.highlightPrev();
    EXPECT_EQ(t.selectedRow(), 12);
    EXPECT_EQ(t.topRow(), 12);
    EXPECT_EQ(t.dataTable()->highlightedRow(), 0);

    // Deleting the only entry in view moves the view up a row.
    t.highlightRow(24);
    t.showRows(24);
    t.deleteEntry(24);
    EXPECT_EQ(t.count(), 24);
    EXPECT_EQ(t.fullList().count(), 24);
    // Row 23 is now the last entry, so the view has to start there; the second visible row keeps
    // its label but with empty text.
    EXPECT_EQ(t.topRow(), 23);
    EXPECT_EQ(firstCell(t, 0), "c23");
    EXPECT_EQ(firstCell(t, 1), "");
}

TEST(ServerTable, ShortListAndMasks) {
    testApp();
    zPelServerTable t(nullptr, nullptr, "servertable", 10);
    fill(t, 4, "A");
    fill(t, 2, "B");
    for (int i = 0; i < 8; ++i)
        t.highlightNext();
    // Eight Downs on six entries stop at index 5, and nothing scrolls because all six fit in ten
    // rows.
    EXPECT_EQ(t.selectedRow(), 5);
    EXPECT_EQ(t.topRow(), 0);
    EXPECT_EQ(t.dataTable()->highlightedRow(), 5);

    QSignalSpy ret(&t, &zPelServerTable::returnPressed);
    t.setNewMask();
    // Return on the unchanged mask is passed on as a signal and leaves the selection alone; the
    // changed mask below filters instead, so the count stays at 1.
    EXPECT_EQ(ret.count(), 1);
    EXPECT_EQ(t.selectedRow(), 5);

    t.maskField(0)->setText("B");
    t.setNewMask();
    EXPECT_EQ(ret.count(), 1);
    EXPECT_EQ(t.count(), 2);
    EXPECT_EQ(t.selectedRow(), 0);
    EXPECT_EQ(t.fullList().count(), 6);
    t.maskField(0)->setText("");
    t.setNewMask();
    EXPECT_EQ(t.count(), 6);
}

TEST(ServerEdit, ReturnTakesAllFieldsCancelNone) {
    testApp();
    zPelServerEntry e("G", "C", "S", "T", "host", "1");
    {
        zPelServerEdit ed(nullptr, nullptr, "edit", "Server Entry Edit", &e);
        EXPECT_EQ(ed.windowTitle(), "Server Entry Edit");
        ed.field(0)->setText("G2");
        ed.field(5)->setText("6667,6668");
        ed.gotButton(0);
        EXPECT_EQ(ed.result(), 0);
    }
    EXPECT_EQ(e.group(), "G");
    zPelServerEdit ed(nullptr, nullptr, "edit", "Server Entry Edit", &e);
    ed.field(0)->setText("G2");
    ed.field(5)->setText("6667,6668");
    // Return in field 3 has to store the edits made in fields 0 and 5 too, while the untouched
    // city stays "T".
    emit ed.field(3)->returnPressed();
    EXPECT_EQ(ed.result(), 1);
    EXPECT_EQ(e.group(), "G2");
    EXPECT_EQ(e.city(), "T");
    EXPECT_EQ(e.ports(), "6667,6668");
}
