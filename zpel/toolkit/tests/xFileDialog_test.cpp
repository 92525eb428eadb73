// The file dialog on a temporary tree: listing and filters, hidden files,
// moving between directories, selections with and without "File Must
// Exist", the error texts, and relative names against the dialog's own
// directory.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFileInfo>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "scratch_dir.h"
#include "test_widgets.h"
#include "toolkit_env.h"
#include "xFileDialog.h"
#include "xMessageBox.h"

namespace fs = std::filesystem;

namespace {
// Each test builds its own tree, so changes made by one do not show in another. Below the root lie
// a.txt, b.log, .hidden and sub, which holds inner.txt and an empty directory, deeper.
struct Tree {
    zarntest::ScratchDir scratch{"zpel-filedialog"};
    // Members are initialised in the order of declaration, so scratch has to stay above root,
    // which takes its path.
    fs::path root = scratch.path();
    Tree() {
        // The directories come first: opening sub/inner.txt for writing does not create a missing
        // parent.
        fs::create_directories(root / "sub" / "deeper");
        for (const char* f : {"a.txt", "b.log", ".hidden", "sub/inner.txt"})
            std::ofstream(root / f) << "x";
    }
};

// Joins the rows in list order, each in brackets, so that one comparison checks names, order and
// count together; rows a.txt and b.log give "[a.txt][b.log]" and an empty list gives "".
std::string items(const xListBox* l) {
    std::string out;
    for (int i = 0; i < l->count(); ++i)
        out += "[" + l->text(i).toStdString() + "]";
    return out;
}
} // namespace

TEST(FileDialog, ListsFiltersAndHidden) {
    testApp();
    Tree t;
    xFileDialog d(&xWidgetResInfo::root(), t.root.c_str(), nullptr, nullptr, nullptr, nullptr, true,
                  true);
    EXPECT_EQ(items(d.directoryList()), "[.][..][sub]");
    EXPECT_EQ(items(d.fileList()), "[a.txt][b.log]");
    EXPECT_EQ(d.pathLine()->edit()->rawText(), QByteArray(t.root.c_str()));
    EXPECT_EQ(d.filterLine()->edit()->rawText(), "*");
    // The list highlights its first file without any click, which
    // PresetNameStaysUntilAFileIsPicked depends on.
    EXPECT_EQ(d.fileList()->currentItem(), 0);
    d.filterLine()->setText("*.log");
    // Id 1 applies the filter line; calling the handler directly stands for pressing the button.
    d.haveButton(1);
    EXPECT_EQ(items(d.fileList()), "[b.log]");
    d.filterLine()->setText("");
    d.haveButton(1);
    EXPECT_EQ(d.filterLine()->edit()->rawText(), "*") << "an empty filter becomes *";
    // No button is needed this time: the switch lists the directory again by itself, and the dot
    // sorts .hidden before the letters.
    d.setShowHidden(true);
    EXPECT_EQ(items(d.fileList()), "[.hidden][a.txt][b.log]");
}

TEST(FileDialog, MovesAndReportsErrors) {
    testApp();
    Tree t;
    // Gathers the texts of the error boxes in the order they appear, so it has to exist before the
    // first failing step.
    Boxes boxes;
    xFileDialog d(&xWidgetResInfo::root(), t.root.c_str(), nullptr, nullptr, nullptr, nullptr, true,
                  true);
    d.moveToDirectory("sub");
    EXPECT_EQ(d.pathLine()->edit()->rawText(), QByteArray((t.root / "sub").c_str()));
    EXPECT_EQ(items(d.fileList()), "[inner.txt]");
    // The overload taking a number goes by row of the directory list, where row 0 is "." and row 1
    // is "..".
    d.moveToDirectory(1); // ".."
    EXPECT_EQ(d.pathLine()->edit()->rawText(), QByteArray(t.root.c_str()));
    // Three failures follow, one for each way in: a direct move, Return in the path line and
    // Return in the file line. None may change the dialog's directory, since "sub" is resolved
    // against the tree's root afterwards.
    d.moveToDirectory("nowhere");
    d.pathLine()->setText("/no/such/dir");
    emit d.pathLine()->edit()->returnPressed();
    d.fileLine()->setText("missing.txt");
    emit d.fileLine()->edit()->returnPressed();
    EXPECT_FALSE(d.isVisible());
    // accept() would have set the result to 1.
    EXPECT_EQ(d.result(), 0) << "the dialog stays open";
    d.fileLine()->setText("sub");
    d.haveSelection();
    EXPECT_EQ(d.pathLine()->edit()->rawText(), QByteArray((t.root / "sub").c_str()))
        << "a directory name is entered, relative to the dialog's directory";
    EXPECT_EQ(d.fileLine()->edit()->rawText(), "");
    const std::vector<std::string> want = {
        "Error: nowhere: Directory does not exist!",
        "Error: No Such Directory: /no/such/dir",
        "Error: missing.txt: File Does Not exists",
    };
    EXPECT_EQ(boxes.texts, want);
    fs::permissions(t.root / "sub" / "deeper", fs::perms::none);
    // For a directory the execute right is the right to enter it. Root keeps that right whatever
    // the mode says, so the error can only be expected when the directory is really closed to this
    // user.
    if (!QFileInfo((t.root / "sub" / "deeper").c_str()).isExecutable()) {
        d.moveToDirectory("deeper");
        // back() on an empty vector is undefined, and the count also shows that exactly one more
        // box came up.
        ASSERT_EQ(boxes.texts.size(), 4u);
        EXPECT_EQ(boxes.texts.back(), "Error: deeper: Directory is not Readable!");
    } // as root every directory stays readable
    // Without the owner's rights a recursive delete of the tree could fail at this directory.
    fs::permissions(t.root / "sub" / "deeper", fs::perms::owner_all);
}

TEST(FileDialog, SelectingFiles) {
    testApp();
    Tree t;
    Boxes boxes;
    QByteArray picked;
    // getSaveFileName blocks in a modal dialog and gives out no pointer to it. The timer is queued
    // first, fires inside the dialog's event loop and finds the dialog as the active modal widget.
    // A failing ASSERT in the lambda leaves only the lambda.
    QTimer::singleShot(0, [&] {
        auto* d = qobject_cast<xFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->windowTitle(), "Save As");
        d->fileLine()->setText("new.txt");
        emit d->fileLine()->edit()->returnPressed();
    });
    picked =
        xFileDialog::getSaveFileName(&xWidgetResInfo::root(), t.root.c_str(), nullptr, nullptr);
    // The typed name comes back joined to the dialog's directory, as a full path, although no such
    // file exists.
    EXPECT_EQ(picked, QByteArray((t.root / "new.txt").c_str()))
        << "without File Must Exist a new name is accepted";

    QTimer::singleShot(0, [&] {
        auto* d = qobject_cast<xFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->windowTitle(), "Open");
        EXPECT_TRUE(d->hiddenBox()->isChecked()) << "a name beginning with . shows hidden files";
        // The list of buttons counts from 0, so at(2) is the third one, Cancel.
        d->buttonRow()->buttons().at(2)->click();
    });
    EXPECT_EQ(
        xFileDialog::getOpenFileName(&xWidgetResInfo::root(), t.root.c_str(), ".hidden", nullptr),
        "")
        << "Cancel gives the empty text";

    QTimer::singleShot(0, [&] {
        auto* d = qobject_cast<xFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        // Row 1 is b.log, as .hidden is not listed. Emptying the File line afterwards forces the
        // answer to come from the highlighted row.
        d->fileList()->setCurrentItem(1);
        d->fileLine()->setText("");
        // This 2 is a button id and not a position: haveButton(2) accepts, while at(2) in the row
        // of buttons was Cancel.
        d->haveButton(2);
    });
    EXPECT_EQ(
        xFileDialog::getOpenFileName(&xWidgetResInfo::root(), t.root.c_str(), nullptr, nullptr),
        QByteArray((t.root / "b.log").c_str()));

    QTimer::singleShot(0, [&] {
        if (QWidget* d = QApplication::activeModalWidget()) d->close();
    });
    EXPECT_EQ(
        xFileDialog::getOpenFileName(&xWidgetResInfo::root(), t.root.c_str(), nullptr, nullptr), "")
        << "closing gives the empty text";
    // None of the four dialogs above, accepted, cancelled or closed, may have raised an error box.
    EXPECT_TRUE(boxes.texts.empty());
}

// A name the caller gives stays in the File line although the list
// highlights its first file by itself (here ".zPel", which one Return must
// never overwrite); a click on a listed file still picks that one.
TEST(FileDialog, PresetNameStaysUntilAFileIsPicked) {
    testApp();
    Tree t;
    for (const char* f : {".zPel", ".zPel.notify"})
        std::ofstream(t.root / f) << "keep";
    // Saving is tried with a name that does not exist yet, opening with one that does. The filter
    // ".zPel*" lists both files made above, with ".zPel" sorted into row 0.
    const struct {
        bool open;
        const char* preset;
    } cases[] = {{false, ".zPel.ignore"}, {true, ".zPel.notify"}};
    for (const auto& c : cases) {
        for (const bool click : {false, true}) {
            QTimer::singleShot(0, [&] {
                auto* d = qobject_cast<xFileDialog*>(QApplication::activeModalWidget());
                ASSERT_NE(d, nullptr);
                d->fileList()->setFocus();
                // The File line may only be checked once the list has highlighted row 0 by itself,
                // since that is the event which could replace the preset name.
                EXPECT_TRUE(waitFor([&] { return d->fileList()->currentItem() == 0; }));
                EXPECT_EQ(d->fileList()->text(0), ".zPel");
                EXPECT_EQ(d->fileLine()->text(), QByteArray(c.preset)) << c.preset;
                if (click) {
                    xQListBox* list = d->fileList();
                    const QRect first = list->itemRect(0);
                    // itemRect is in the coordinates of the viewport, which is also the widget
                    // that receives mouse events in a scrolling view.
                    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                                      first.center());
                }
                emit d->fileLine()->edit()->returnPressed();
            });
            const QByteArray picked =
                c.open ? xFileDialog::getOpenFileName(&xWidgetResInfo::root(), t.root.c_str(),
                                                      c.preset, ".zPel*")
                       : xFileDialog::getSaveFileName(&xWidgetResInfo::root(), t.root.c_str(),
                                                      c.preset, ".zPel*");
            // A click makes the answer ".zPel" in both modes; without it the preset comes back
            // although another row is highlighted.
            EXPECT_EQ(picked, QByteArray((t.root / (click ? ".zPel" : c.preset)).c_str()))
                << c.preset << (click ? " after a click on .zPel" : "");
        }
    }
}

// Names that are no UTF-8 or hold control characters are listed one row
// each and come back byte for byte, a directory of that kind included.
TEST(FileDialog, OddNamesListedAndGivenBackExactly) {
    testApp();
    Tree t;
    // A lone \xe9 followed by "i" is no valid UTF-8, and the bytes \xff and \xfe occur nowhere in
    // it; the last two names would break a row in two if drawn as they are.
    const std::string files[] = {"lat\xe9in", "bad\xff\xfeutf8", "nl\nname", "cr\rname"};
    for (const std::string& f : files)
        std::ofstream(t.root / f) << "x";
    // The literal is split because a hex escape takes every hex digit that follows: b, a and d are
    // such digits, so "\xffbad" in one piece would be read as a single, too large escape.
    fs::create_directory(t.root / "dir\xff"
                                  "bad");
    std::ofstream(t.root /
                  "dir\xff"
                  "bad" /
                  "in\xe9")
        << "x";
    xFileDialog d(&xWidgetResInfo::root(), t.root.c_str(), nullptr, nullptr, nullptr, nullptr, true,
                  true);
    EXPECT_EQ(items(d.directoryList()), "[.][..][dir\xff"
                                        "bad][sub]");
    // The four odd names plus a.txt and b.log; .hidden stays out.
    EXPECT_EQ(d.fileList()->count(), 6);
    // shownText is what the row displays, with the line break replaced, while text() keeps the
    // name's true bytes.
    for (int i = 0; i < d.fileList()->count(); ++i)
        EXPECT_FALSE(d.fileList()->shownText(i).contains('\n'));
    for (const std::string& f : files) {
        // The name is looked up by its exact bytes. A negative row means not found, so the loop
        // must not go on to use it.
        const int row = d.fileList()->findSorted(QByteArray(f.data(), int(f.size())));
        ASSERT_GE(row, 0) << f;
        d.fileList()->setCurrentItem(row);
        d.haveHighlight(row);
        EXPECT_EQ(d.selectedFile().toStdString(), (t.root / f).string());
    }
    // The directory is entered by its row, so its name makes the way from the list to the file
    // system without being typed.
    d.moveToDirectory(d.directoryList()->findSorted("dir\xff"
                                                    "bad"));
    ASSERT_EQ(items(d.fileList()), "[in\xe9]");
    d.haveHighlight(0);
    EXPECT_EQ(d.selectedFile().toStdString(), (t.root /
                                               "dir\xff"
                                               "bad" /
                                               "in\xe9")
                                                  .string());
}

// A dialog built once lists the directory as it is when it is shown again.
TEST(FileDialog, ListsTheDirectoryOfNowWhenShown) {
    testApp();
    Tree t;
    xFileDialog d(&xWidgetResInfo::root(), t.root.c_str(), nullptr, nullptr, nullptr, nullptr, true,
                  true);
    // Created after the constructor has read the directory, so it can only be listed if showing
    // the dialog reads it again.
    std::ofstream(t.root / "later.txt") << "x";
    std::string listed;
    // The rows are copied while the dialog is up, and reject() then ends the exec() below, which
    // would otherwise wait for a user.
    QTimer::singleShot(0, [&] {
        listed = items(d.fileList());
        d.reject();
    });
    d.exec(nullptr);
    EXPECT_EQ(listed, "[a.txt][b.log][later.txt]");
}
