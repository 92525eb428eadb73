// Nick actions: the record each sending action builds, the channel rule
// and unknown ids.
#include <gtest/gtest.h>

#include "zPelCommands.h"
#include "zPelNickActions.h"

TEST(NickActions, RecordsChannelRuleAndUnknownIds) {
    // Here window is the name of the window the action was chosen from, and dst and text are the
    // record's expected fields. Channel actions put the channel and the nick together in dst, as
    // in "#c +o joe", and leave text empty. The window "c" is refused like an empty one, since it
    // lacks the leading '#'.
    struct Case {
        int id;
        const char* window;
        zPelNickAction::Kind kind;
        int code;
        const char *dst, *text;
    } cases[] = {
        {1, "", zPelNickAction::Send, zPelCommands::WHOIS, "joe", ""},
        {2, "", zPelNickAction::Send, zPelCommands::PRIVMSG, "joe", "\x01PING 1700000000\x01"},
        {3, "#c", zPelNickAction::Send, zPelCommands::MODE, "#c +o joe", ""},
        {4, "#c", zPelNickAction::Send, zPelCommands::MODE, "#c -o joe", ""},
        {3, "", zPelNickAction::NoChannel, -1, "", ""},
        {4, "c", zPelNickAction::NoChannel, -1, "", ""},
        {6, "", zPelNickAction::Send, zPelCommands::WHOWAS, "joe", ""},
        {7, "#c", zPelNickAction::Kick, zPelCommands::KICK, "#c joe", ""},
        {7, "", zPelNickAction::NoChannel, -1, "", ""},
        {8, "", zPelNickAction::Send, zPelCommands::PRIVMSG, "joe", "\x01USERINFO\x01"},
        {11, "", zPelNickAction::Send, zPelCommands::PRIVMSG, "joe", "\x01VERSION\x01"},
        {12, "", zPelNickAction::Send, zPelCommands::WHO, "joe", ""},
        {13, "#c", zPelNickAction::BanWho, zPelCommands::WHO, "joe", ""},
        {13, "", zPelNickAction::NoChannel, -1, "", ""},
        {15, "", zPelNickAction::IgnoreWho, zPelCommands::WHO, "joe", ""},
        {16, "", zPelNickAction::NotifyWho, zPelCommands::WHO, "joe", ""},
        {0, "", zPelNickAction::DccChat, -1, "", ""},
        {5, "", zPelNickAction::PrivChat, -1, "", ""},
        {14, "", zPelNickAction::Close, -1, "", ""},
        {17, "", zPelNickAction::FileSend, -1, "", ""},
        {18, "#c", zPelNickAction::None, -1, "", ""},
        {-1, "#c", zPelNickAction::None, -1, "", ""},
    };
    for (const Case& c : cases) {
        // The time is passed in, not read from a clock, so the PING text can be compared exactly:
        // 1700000000 appears unchanged between the \x01 bytes.
        const zPelNickAction a = zPelNickAction::make(c.id, "joe", c.window, 1700000000);
        EXPECT_EQ(a.kind, c.kind) << c.id << " " << c.window;
        // Kinds that build no record must leave the message at its defaults, code -1 with empty
        // strings. This is checked for refused and unknown actions too, so no half-filled record
        // goes unnoticed.
        EXPECT_EQ(a.msg.rspCode, c.code) << c.id;
        EXPECT_EQ(a.msg.dstStr, c.dst) << c.id;
        EXPECT_EQ(a.msg.msgStr, c.text) << c.id;
    }
}
