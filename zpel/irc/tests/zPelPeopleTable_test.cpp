// The people table (greyed empty rows, the row buttons' flags after a
// scroll, deleting), the entry editor (opening flags, Return, switching
// off, Cancel), the notify and ignore windows' list file at start and their
// editors, Folks Online and the nick action dialog.
#include <gtest/gtest.h>

#include <QLabel>
#include <QSignalSpy>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "modal_answer.h"
#include "read_text.h"
#include "scratch_dir.h"
#include "toolkit_env.h"
#include "xFileDialog.h"
#include "xMessageBox.h"
#include "xMultiLineBuf.h"
#include "xResources.h"
#include "zPelIgnoreQuery.h"
#include "zPelNickActionQuery.h"
#include "zPelNotifyQuery.h"
#include "zPelNotifyTable.h"
#include "zPelPeopleEdit.h"
#include "zPelPeopleTable.h"

namespace {
// Pads to two digits so that text order matches number order: 5 gives "05", which sorts before
// "10", while a bare "5" would sort after it. Entries sort by nick, so below 100 the number in a
// nick is also its index.
QByteArray two(int i) {
    return (i < 10 ? "0" : "") + QByteArray::number(i);
}

// Entry i gets the flag i % 3 - 1, so the flags run -1, 0, 1, -1 and so on: by nick, off, by
// address. The masks differ because a list takes one entry per mask; a repeated one would be
// dropped and shift the indexes the tests count on.
void fill(zPelPeopleTable& t, int n) {
    for (int i = 0; i < n; ++i)
        t.addEntry(zPelPeopleEntry("n" + two(i), "u@h" + two(i), "m" + two(i), i % 3 - 1));
    t.showRows(0);
}

// Takes the column before the row, as widget() does. A cell without a label gives "?", which keeps
// it apart from the "" of an empty row.
std::string cell(zPelPeopleTable& t, int column, int row) {
    auto* l = qobject_cast<QLabel*>(t.dataTable()->widget(column, row));
    return l ? l->text().toStdString() : "?";
}
} // namespace

TEST(PeopleTable, ShortListAndFlags) {
    testApp();
    zPelPeopleTable t(nullptr, nullptr, "servertable", "Notify", 10);
    fill(t, 3);
    for (int r = 0; r < 3; ++r) {
        EXPECT_EQ(cell(t, 0, r), "n" + two(r).toStdString());
        EXPECT_EQ(cell(t, 3, r), "m" + two(r).toStdString());
        EXPECT_TRUE(t.flagCell(r)->onBox()->isEnabled());
        // fill() gave entry r the flag r - 1 for these three rows, so the flag cell must show the
        // same number.
        EXPECT_EQ(t.flagCell(r)->state(), r - 1) << "flags -1, 0, 1 shown as set";
    }
    for (int r = 3; r < 10; ++r) {
        EXPECT_EQ(cell(t, 1, r), "");
        EXPECT_FALSE(t.flagCell(r)->onBox()->isEnabled()) << r;
        EXPECT_FALSE(t.flagCell(r)->addressBox()->isEnabled()) << r;
        EXPECT_FALSE(t.flagCell(r)->onBox()->isChecked()) << r;
    }
    // Row 1 is switched off: "By Addr." alone leaves it off.
    t.flagCell(1)->addressBox()->click();
    EXPECT_EQ(t.entry(1)->flag(), 0);
    // The address box kept its check from the click made while the entry was off. Switching on
    // therefore gives 1, by address, and not -1; unchecking the address box next turns it into -1.
    t.flagCell(1)->onBox()->click();
    EXPECT_EQ(t.entry(1)->flag(), 1);
    t.flagCell(1)->addressBox()->click();
    EXPECT_EQ(t.entry(1)->flag(), -1);
    t.flagCell(1)->onBox()->click();
    EXPECT_EQ(t.entry(1)->flag(), 0);
}

TEST(PeopleTable, ScrollClickAndDelete) {
    testApp();
    zPelPeopleTable t(nullptr, nullptr, "servertable", "Notify", 10);
    fill(t, 20);
    // 20 entries less the 10 visible rows leave 10 as the last scroll position.
    EXPECT_EQ(t.scrollBar()->maximum(), 10) << "the range follows added entries";
    t.scrollBar()->setValue(5);
    ASSERT_EQ(t.topRow(), 5);
    EXPECT_EQ(cell(t, 0, 0), "n05");
    const int before = t.entry(5)->flag();
    t.flagCell(0)->onBox()->click();
    // Entry 5 starts with flag 5 % 3 - 1 = 1, so this click switches it off. The click has to
    // reach the entry at top row plus visible row, 5 + 0; using the visible row alone would change
    // entry 0.
    EXPECT_NE(t.entry(5)->flag(), before);
    EXPECT_EQ(t.entry(5)->flag(), t.flagCell(0)->state());
    EXPECT_EQ(t.entry(0)->flag(), -1) << "entry 0 is not the one on the first visible row";

    // An index below zero is accepted and deletes nothing.
    t.deleteEntry(-1);
    EXPECT_EQ(t.count(), 20);
    // The only entry in view goes: the view moves up one row.
    t.showRows(19);
    t.deleteEntry(19);
    EXPECT_EQ(t.count(), 19);
    // The 19 entries left end at index 18. Staying at top row 19 would show nothing but empty
    // rows.
    EXPECT_EQ(t.topRow(), 18);
    EXPECT_EQ(cell(t, 0, 0), "n18");
    EXPECT_EQ(cell(t, 0, 1), "");
    // Deleting a row in the middle takes exactly that entry.
    t.deleteEntry(10);
    EXPECT_EQ(t.count(), 18);
    // Entries 0 to 18 still matched their numbers before this, so n10 went and n11 moved into its
    // place.
    EXPECT_EQ(t.entry(10)->nick(), "n11");
}

TEST(PeopleEdit, OpensStoresAndCancels) {
    testApp();
    // How a flag maps to the two boxes: any flag but 0 checks the active box, and 1 alone checks
    // the address box. Off therefore opens with both unchecked, whichever rule was used before.
    const struct {
        int flag;
        bool active, byAddress;
    } opening[] = {{-1, true, false}, {0, false, false}, {1, true, true}};
    for (const auto& c : opening) {
        zPelPeopleEntry e("bob", "b@h", "hi", c.flag);
        zPelPeopleEdit d(nullptr, nullptr, "Notify", &e);
        EXPECT_EQ(d.activeBox()->isChecked(), c.active) << c.flag;
        EXPECT_EQ(d.addressBox()->isChecked(), c.byAddress) << c.flag;
        EXPECT_EQ(d.activeBox()->text(), "Notify");
    }
    // Return in any of the three lines confirms with what was typed.
    for (int line = 0; line < 3; ++line) {
        zPelPeopleEntry e("bob", "b@h", "hi", -1);
        zPelPeopleEdit d(nullptr, nullptr, "Notify Entry Edit", &e);
        d.nickLine()->setText("ann");
        d.maskLine()->setText("a@x.y");
        d.messageLine()->setText("hello");
        // The active box is already checked because the entry opened with -1, so checking this one
        // is enough to store 1.
        d.addressBox()->setChecked(true);
        xLineEdit* lines[] = {d.nickLine(), d.maskLine(), d.messageLine()};
        emit lines[line]->returnPressed();
        EXPECT_EQ(d.result(), 1);
        EXPECT_EQ(e.nick(), "ann");
        EXPECT_EQ(e.mask(), "a@x.y");
        EXPECT_EQ(e.message(), "hello");
        EXPECT_EQ(e.flag(), 1);
    }
    {
        zPelPeopleEntry e("bob", "b@h", "hi", 1);
        zPelPeopleEdit d(nullptr, nullptr, "Notify", &e);
        d.activeBox()->setChecked(false);
        d.gotButton(1);
        EXPECT_EQ(e.flag(), 0) << "switched off whatever By Address shows";
    }
    {
        // The dialog holds a pointer to the caller's entry but writes to it on confirmation, so
        // text typed before a Cancel must not show up here.
        zPelPeopleEntry e("bob", "b@h", "hi", -1);
        zPelPeopleEdit d(nullptr, nullptr, "Notify", &e);
        d.nickLine()->setText("changed");
        d.activeBox()->setChecked(false);
        d.gotButton(0);
        EXPECT_EQ(d.result(), 0);
        EXPECT_EQ(e.nick(), "bob");
        EXPECT_EQ(e.flag(), -1);
        // The nick line still holds "changed" at this point, so an id wrongly taken as a
        // confirmation would show in the entry.
        d.gotButton(7);
        EXPECT_EQ(e.nick(), "bob") << "other ids do nothing";
    }
}

TEST(PeopleWindows, ListFileAndEditors) {
    testApp();
    zarntest::ScratchDir dir;
    // Bob is written first on purpose: finding ann at index 0 below shows that loading sorts.
    std::ofstream(dir / ".zPel.notify") << "bob:b@h.x:+:hi\nann:a@h.x:-:\n";
    std::ofstream(dir / ".zPel.ignore") << "eve:e@h.x:.:\n";
    // The path resources must be in place before the windows are built, since the constructors
    // read the list files.
    testResources().put(&xWidgetResInfo::root(), "notifydialog.path", dir.path().c_str());
    testResources().put(&xWidgetResInfo::root(), "serverdialog.path", dir.path().c_str());
    zPelNotifyQuery n(&xWidgetResInfo::root());
    zPelIgnoreQuery i(&xWidgetResInfo::root());
    EXPECT_EQ(n.windowTitle(), "Notify List");
    EXPECT_EQ(i.windowTitle(), "Ignore List");
    ASSERT_EQ(n.list()->count(), 2);
    EXPECT_EQ(n.list()->at(0)->nick(), "ann");
    EXPECT_EQ(i.list()->count(), 1);
    EXPECT_EQ(i.table()->title(), "Ignore");
    EXPECT_FALSE(n.timer()->isActive()) << "polling waits for the main window";

    // Loading the same file again adds nothing.
    n.table()->loadFile((dir / ".zPel.notify").c_str());
    // Both masks in the file are already listed, and the list refuses a second entry with the same
    // mask.
    EXPECT_EQ(n.list()->count(), 2);

    // A double click on an empty row edits a new entry.
    {
        // The answer has to be set up before editEntry(), which does not return until the dialog
        // closes. The callback runs meanwhile and must close the dialog itself; a.done then tells
        // that it ran.
        ModalAnswer a([](QWidget* w) {
            auto* d = qobject_cast<zPelPeopleEdit*>(w);
            ASSERT_TRUE(d);
            EXPECT_EQ(d->windowTitle(), "Notify Entry Edit");
            EXPECT_TRUE(d->addressBox()->isChecked()) << "a new entry starts by address";
            d->nickLine()->setText("cy");
            d->maskLine()->setText("c@h.x");
            d->gotButton(1);
        });
        // With two entries, index 5 lies past the end, which is what makes this a new entry. "cy"
        // then sorts behind ann and bob, to index 2.
        n.editEntry(5);
        EXPECT_TRUE(a.done);
    }
    ASSERT_EQ(n.list()->count(), 3);
    EXPECT_EQ(n.list()->at(2)->nick(), "cy");
    // The selected entry is edited in place, under the short caption; the
    // list is not re-sorted.
    n.table()->highlightRow(0);
    {
        ModalAnswer a([](QWidget* w) {
            auto* d = qobject_cast<zPelPeopleEdit*>(w);
            ASSERT_TRUE(d);
            EXPECT_EQ(d->windowTitle(), "Notify");
            d->nickLine()->setText("zed");
            d->gotReturn();
        });
        n.editEntry();
        EXPECT_TRUE(a.done);
    }
    // "zed" would sort last, yet it stays at index 0. The highlight stays there too, so the
    // deletion that follows takes zed and leaves bob first.
    EXPECT_EQ(n.list()->at(0)->nick(), "zed");
    n.deleteEntry();
    EXPECT_EQ(n.list()->count(), 2);
    EXPECT_EQ(n.list()->at(0)->nick(), "bob");

    // "Save As" writes the list whole; a write that fails is said.
    {
        ModalAnswer a([](QWidget* w) {
            auto* d = qobject_cast<xFileDialog*>(w);
            ASSERT_TRUE(d);
            // A bare file name is resolved against the directory from the path resource, so the
            // file lands in the scratch directory.
            d->fileLine()->setText("saved.notify");
            emit d->fileLine()->edit()->returnPressed();
        });
        n.saveList();
        EXPECT_TRUE(a.done);
    }
    // cy is saved with "+" because a new entry starts by address, and its empty message leaves the
    // line ending in a colon.
    EXPECT_EQ(readText(dir / "saved.notify"), "bob:b@h.x:+:hi\ncy:c@h.x:+:\n");
    // A regular file used as a directory makes the write fail whatever the user's permissions,
    // even for root.
    std::ofstream(dir / "plain") << "x";
    {
        std::string said;
        // The callbacks answer the dialogs in the order they open: first the file dialog, then the
        // error box raised by the failed write.
        ModalAnswer a({[](QWidget* w) {
                           auto* d = qobject_cast<xFileDialog*>(w);
                           ASSERT_TRUE(d);
                           d->fileLine()->setText("plain/x.notify");
                           emit d->fileLine()->edit()->returnPressed();
                       },
                       [&said](QWidget* w) {
                           auto* box = qobject_cast<xMessageBox*>(w);
                           ASSERT_TRUE(box);
                           said = box->label()->text().toStdString();
                           box->gotButton(1);
                       }});
        n.saveList();
        EXPECT_TRUE(a.done);
        EXPECT_EQ(said, "Error writing file " + (dir / "plain/x.notify"));
    }

    // An entry from the main window with a mask already listed is dropped.
    zPelPeopleEntry dup("other", "b@h.x", "", 1);
    n.add(dup);
    EXPECT_EQ(n.list()->count(), 2);
}

TEST(PeopleWindows, IgnoreFileWithoutHome) {
    testApp();
    zarntest::ScratchDir dir;
    std::ofstream(dir / ".zPel.ignore") << "eve:e@h.x:+:\n";
    // Copied into a string before unsetenv(), because getenv() returns a pointer into the
    // environment. HOME must be set when the test starts.
    const std::string home = std::getenv("HOME");
    const std::string cwd = std::filesystem::current_path();
    unsetenv("HOME");
    std::filesystem::current_path(dir.path());
    // Under a path of its own, so no path resource applies.
    const xWidgetResInfo top(nullptr, "nohome", "NoHome");
    zPelIgnoreQuery i(&top);
    // Environment and working directory belong to the whole process, so both are put back before
    // the check. That is early enough, as the constructor has already read the file.
    std::filesystem::current_path(cwd);
    setenv("HOME", home.c_str(), 1);
    EXPECT_EQ(i.list()->count(), 1) << "read from ./.zPel.ignore";
}

TEST(FolksOnline, ListsThePresentAndHandsOnTheNick) {
    testApp();
    zPelPeopleList list;
    const struct {
        const char* nick;
        const char* realNick;
        int state;
    } people[] = {{"aa", "zed", 2}, {"bb", "bob", 3}, {"cc", "cy", 1}, {"dd", "dee", 0}};
    // The expected result is that states 2 and 3 are listed while 0 and 1 are not. Rows are
    // ordered by real nick and not by list order: aa comes first in the list, but as "zed" it is
    // shown after "bob".
    for (const auto& p : people) {
        // Real nick and state are set on the pointer add() returns, the list's own copy. Set on
        // the entry passed in, they would be lost, because copying an entry clears both.
        zPelPeopleEntry* e = list.add(zPelPeopleEntry(p.nick, p.nick + QByteArray("@h"), "", 1));
        e->setRealNick(p.realNick);
        e->setState(p.state);
    }
    zPelNotifyTable t(&xWidgetResInfo::root());
    EXPECT_EQ(t.windowTitle(), "Folks Online");
    t.update(&list);
    ASSERT_EQ(t.listBox()->count(), 2);
    EXPECT_EQ(t.listBox()->text(0), "bob (bb@h)");
    EXPECT_EQ(t.listBox()->text(1), "zed (aa@h)");

    zPelNickActionQuery a(&xWidgetResInfo::root());
    a.setChannel("#chan");
    QObject::connect(&t, &zPelNotifyTable::selected, &a,
                     qOverload<const char*>(&zPelNickActionQuery::wakeUp));
    t.haveSelection(0);
    // Row 0 stands for the entry "bb", but its real nick "bob" is handed on, the name the person
    // is using now.
    EXPECT_EQ(a.nick(), "bob");
    EXPECT_EQ(a.channel(), "#chan") << "the Channel line stays";
    EXPECT_TRUE(a.isVisible());

    zPelPeopleList none;
    t.update(&none);
    EXPECT_EQ(t.listBox()->count(), 0);
}

TEST(NickActionQuery, SelectionsAndButtons) {
    testApp();
    zPelNickActionQuery a(&xWidgetResInfo::root());
    xMultiLineTextSelection s;
    s.text = "bob";
    s.winName = "#chan";
    a.wakeUp(s);
    EXPECT_EQ(a.nick(), "bob");
    EXPECT_EQ(a.channel(), "#chan");
    // No text: the nick stays; an empty window name still replaces the channel.
    xMultiLineTextSelection empty;
    empty.winName = "";
    a.wakeUp(empty);
    EXPECT_EQ(a.nick(), "bob");
    EXPECT_EQ(a.channel(), "");

    QSignalSpy done(&a, &zPelNickActionQuery::done);
    // The dialog reports the action id together with nick and channel through done() and judges
    // none of it. Refusing an action that lacks a channel is left to the receiver.
    a.buttonPressed(3);
    ASSERT_EQ(done.count(), 1);
    const auto got = done.at(0).at(0).value<xMultiLineTextSelection>();
    EXPECT_EQ(got.text, "bob");
    EXPECT_EQ(got.winName, "");
    EXPECT_EQ(got.action, 3) << "Give Ops without a channel goes out anyway";
    EXPECT_TRUE(a.isVisible()) << "the dialog stays open";

    int buttons = 0;
    // The buttons are spread over several column frames, so the total is summed across them.
    for (xPshBtnFrame* c : a.buttons()->columns())
        buttons += int(c->buttons().count());
    EXPECT_EQ(buttons, 18);
}
