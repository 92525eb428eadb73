// The channel dialog (its list from CHANNELS, OK, Names/Whois, DCC Chat,
// Close, Return) and the ban dialog (its preset message, the mask check,
// Return in the Nick line, the two message buttons).
#include <gtest/gtest.h>

#include <QSignalSpy>

#include <string>

#include "test_widgets.h"
#include "toolkit_env.h"
#include "xChannelQuery.h"
#include "xDefaults.h"
#include "zPelBanDialog.h"
#include "zPelCommands.h"

namespace {
xDefaults& defaults() {
    static xDefaults* d = xDefaults::instance() ? xDefaults::instance() : new xDefaults;
    return *d;
}
} // namespace

TEST(ChannelQuery, ListAndButtons) {
    testApp();
    defaults().set("CHANNELS", "");
    {
        xChannelQuery q(&xWidgetResInfo::root(), nullptr, "Channels & People");
        EXPECT_EQ(editListItems(*q.list()), "[#chatzone]");
    }
    defaults().set("CHANNELS", "#a  #b\t#a");
    xChannelQuery q(&xWidgetResInfo::root(), nullptr, "Channels & People");
    EXPECT_EQ(q.windowTitle(), "Channels & People");
    EXPECT_EQ(editListItems(*q.list()), "[#a][#b]");
    QSignalSpy results(&q, &xChannelQuery::hasResult);
    std::vector<std::string> sent;
    QObject::connect(&q, &xChannelQuery::ircMessageOut, [&sent](zPelMessage* m) {
        sent.push_back(std::string(zPelCommands::name(m->rspCode)) + " " + m->dstStr.toStdString());
    });

    // OK with an empty line takes the current item.
    q.buttonPressed(0);
    EXPECT_STREQ(q.text(), "#a");
    q.setText("  #chan");
    q.buttonPressed(3);
    q.setText("bob");
    q.buttonPressed(3);
    // Blanks alone name no one: nothing goes out.
    q.setText("   ");
    q.buttonPressed(3);
    EXPECT_EQ(sent, (std::vector<std::string>{"NAMES #chan", "WHOIS bob"}));

    Boxes boxes;
    q.setText("#x");
    q.buttonPressed(5);
    q.setText("bob");
    q.buttonPressed(5);
    ASSERT_EQ(boxes.captioned.size(), 1u);
    EXPECT_EQ(boxes.captioned[0], "Error Cannot DCC Chat to a channel");
    q.buttonPressed(2);
    EXPECT_STREQ(q.text(), "");
    q.show();
    q.buttonPressed(1);
    EXPECT_EQ(q.result(), 1);
    q.show();
    q.gotReturnFromChannel("#b");
    EXPECT_EQ(q.result(), 1);
    EXPECT_FALSE(q.isVisible());
    std::vector<int> got;
    for (const auto& r : results)
        got.push_back(r.at(0).toInt());
    EXPECT_EQ(got, (std::vector<int>{0, 5, 1, 0}));

    // Nothing typed and no item: OK emits nothing.
    defaults().set("CHANNELS", "#a");
    xChannelQuery empty(&xWidgetResInfo::root(), nullptr, "c");
    empty.list()->clear();
    QSignalSpy none(&empty, &xChannelQuery::hasResult);
    empty.buttonPressed(0);
    empty.buttonPressed(3);
    EXPECT_EQ(none.count(), 0);
}

TEST(BanDialog, MaskAndMessage) {
    testApp();
    defaults().set("BANMESSAGE", "behave");
    zPelBanDialog d(&xWidgetResInfo::root(), nullptr, nullptr);
    EXPECT_EQ(d.windowTitle(), "Ban");
    EXPECT_EQ(d.message(), "behave");
    d.setNick("bob");
    d.setChannel("#c");
    Boxes boxes;
    d.show();
    d.gotButton(2);
    ASSERT_EQ(boxes.captioned.size(), 1u);
    EXPECT_EQ(boxes.captioned[0], "Error: No Ban Mask Specified");
    EXPECT_TRUE(d.isVisible());
    d.gotButton(5);
    EXPECT_EQ(d.message(), "");
    EXPECT_EQ(d.nick(), "bob");
    d.gotButton(4);
    EXPECT_EQ(d.message(), "behave");
    d.setBanMask("*!*@h");
    d.gotButton(2);
    EXPECT_EQ(d.result(), 2);
    // Return in the Nick line accepts whatever the mask.
    d.setBanMask("");
    d.show();
    emit d.nickLine()->returnPressed();
    EXPECT_EQ(d.result(), 1);
}

// The dialog opens with the keyboard in its edit line.
TEST(ChannelQuery, OpensReadyForTyping) {
    testApp();
    xChannelQuery q(&xWidgetResInfo::root(), nullptr, "Channels & People");
    q.show();
    EXPECT_EQ(q.focusWidget(), q.list()->lineEdit()->edit());
    q.hide();
}
