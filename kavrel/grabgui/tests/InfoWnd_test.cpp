// The device report for a simulated card, the null device and a missing
// path; the about box's texts.
#include "InfoWnd.h"

#include "AboutBox.h"

#include "grabEnv.h"

#include <gtest/gtest.h>

namespace {

// Checks the device report as a list of lines, then the dialogs that show such texts. The expected
// lists come from with(), which puts the fixed header before the lines a test names, so a failed
// device query must still yield the header.
const char* const header[] = {"kavrelgrab 0.15.2 [1999-03-16] - Video4Linux Informations",
                              "*****************************************************", ""};

QStringList with(std::initializer_list<const char*> lines) {
    QStringList all;
    for (const char* l : header)
        all << l;
    for (const char* l : lines)
        all << l;
    return all;
}

TEST(InfoWnd, ReportsWhatTheDriverSays) {
    grabApp();
    QStringList lines = InfoWnd::report("/dev/kg-flags");
    EXPECT_EQ(lines,
              with({"card_name     : Flag card", "flags         : capture tuner overlay",
                    "channels      : 3 ( Television Composite1 S-Video )", "audio devices : 1",
                    "size (max/min): 640*480/32*24", "tuner         : Tuner (Freq.: 720-14000)",
                    "grab_buffer   : base=0 size=800*600 depth=16 bpl=1600"}))
        << lines.join('\n').toStdString();
}

TEST(InfoWnd, FailuresEndTheReportWithTheSystemsText) {
    grabApp();
    // The null device opens but rejects the request with ENOTTY; the path below does not exist,
    // which gives ENOENT.
    EXPECT_EQ(InfoWnd::report("/dev/null"), with({"Inappropriate ioctl for device"}));
    EXPECT_EQ(InfoWnd::report("/no/such/card"), with({"No such file or directory"}));
}

TEST(InfoWnd, TheWindowShowsTheReportSelectable) {
    // A QApplication has to exist before the first widget is built.
    grabApp();
    InfoWnd w("/no/such/card");
    EXPECT_EQ(w.windowTitle(), "kavrelgrab info");
    EXPECT_EQ(w.MultiLineEdit_1->toPlainText(), with({"No such file or directory"}).join('\n'));
    EXPECT_TRUE(w.MultiLineEdit_1->isReadOnly());
    // A read-only text edit can be selected from by keyboard only with this flag set.
    EXPECT_TRUE(w.MultiLineEdit_1->textInteractionFlags() & Qt::TextSelectableByKeyboard);
    EXPECT_TRUE(w.PushButton_20->isDefault());
}

TEST(AboutBox, NamesTheProgramAndItsVersion) {
    grabApp();
    AboutBox about;
    EXPECT_EQ(about.windowTitle(), "About kavrelgrab...");
    EXPECT_EQ(about.Label_24->text(), "This is kavrelgrab 0.15.2 [1999-03-16]");
    EXPECT_TRUE(about.PushButton_19->isDefault());
    about.show();
    // A click runs its connected slots before returning, so the result can be read on the next
    // line.
    about.PushButton_19->click();
    EXPECT_EQ(about.result(), QDialog::Accepted);
}

} // namespace
