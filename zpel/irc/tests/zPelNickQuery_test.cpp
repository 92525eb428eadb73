// The nickname dialog's choices from NICKS, from NICK with its warning, or
// neither; nextNick's wrap; OK and Clear; and the one-line query's text().
#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>

#include <string>
#include <vector>

#include "test_widgets.h"
#include "toolkit_env.h"
#include "xDefaults.h"
#include "xMessageBox.h"
#include "zPelLineEditQuery.h"
#include "zPelNickQuery.h"

namespace {
std::string items(const xEditList& l) {
    return editListItems(l);
}

xDefaults& defaults() {
    // An existing instance is reused, and one made here is never deleted. Values set in one test
    // therefore remain for the next, so each test sets the keys it depends on.
    static xDefaults* d = xDefaults::instance() ? xDefaults::instance() : new xDefaults;
    return *d;
}
} // namespace

TEST(NickQuery, Choices) {
    testApp();
    const struct {
        const char *nicks, *nick, *want, *box;
    } cases[] = {
        {"ann bob ann cy", "old", "[ann][bob][cy]", ""},
        {"", "old older", "[old][older]",
         "Warning: Obsolete Definition used: New Definition is NICKS"},
        {"", "", "[Who-Am-I]", ""},
    };
    // The second "ann" is dropped from the choices. NICK is read only when NICKS is empty, and
    // only then does the warning appear.
    for (const auto& c : cases) {
        defaults().set("NICKS", c.nicks);
        defaults().set("NICK", c.nick);
        // The recorder has to exist before the dialog, because the warning is raised while the
        // dialog is being constructed.
        Boxes boxes;
        zPelNickQuery q(nullptr, nullptr, "Nick");
        EXPECT_EQ(items(*q.list()), c.want);
        EXPECT_EQ(q.list()->currentItem(), 0);
        EXPECT_STREQ(q.nick(), "");
        EXPECT_TRUE(q.autoNick());
        std::string shown;
        for (auto& t : boxes.captioned)
            shown += t;
        EXPECT_EQ(shown, c.box) << c.want;
    }
}

TEST(NickQuery, NextNickOkAndClear) {
    testApp();
    defaults().set("NICKS", "ann bob");
    Boxes boxes;
    zPelNickQuery q(nullptr, nullptr, nullptr);
    // The first item, ann, is current at the start, so the next is bob. Past the end the result is
    // null, and the selection goes back to item 0.
    EXPECT_STREQ(q.nextNick(), "bob");
    EXPECT_EQ(q.nextNick(), nullptr);
    EXPECT_EQ(q.list()->currentItem(), 0);

    q.show();
    // nick() stays empty until OK (1) copies the current item into it. Button 3 empties it again.
    q.gotButton(1);
    EXPECT_STREQ(q.nick(), "ann");
    EXPECT_EQ(q.result(), 1);
    q.gotButton(3);
    EXPECT_STREQ(q.nick(), "");

    q.list()->clear();
    q.show();
    // With no choice left, OK reports the error and keeps the dialog open. Button 0 then sets the
    // result to 0.
    q.gotButton(1);
    ASSERT_EQ(boxes.captioned.size(), 1u);
    EXPECT_EQ(boxes.captioned[0], "Error: No Nick Specified");
    EXPECT_TRUE(q.isVisible());
    q.gotButton(0);
    EXPECT_EQ(q.result(), 0);
}

TEST(LineEditQuery, TextTranslatesEscapes) {
    testApp();
    zPelLineEditQuery q(nullptr, "Enter Kick Message", "", nullptr, "Kick Message", "KICKMESSAGE",
                        &defaults());
    q.setText("  bye now");
    EXPECT_STREQ(q.text(), "bye now");
    // Each typed \B becomes the byte 0x02, while leading blanks are dropped. The first result is
    // copied so that a second call can be compared with it: asking twice must not change the text.
    q.setText("\\Bbold\\B x");
    std::string first = q.text();
    EXPECT_EQ(first, "\x02"
                     "bold\x02 x");
    EXPECT_EQ(std::string(q.text()), first);
}
