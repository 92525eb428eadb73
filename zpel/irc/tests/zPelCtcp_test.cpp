// CTCP answers: each request kind's NOTICE, the PING echo, the version
// from its release tag, the ping answer's age, and records that get none.
#include <gtest/gtest.h>

#include <sys/utsname.h>

#include <string>

#include "zPelCommands.h"
#include "zPelCtcp.h"

namespace {
// Builds CTCP requests as plain records, hands them to zPelCtcpReply and compares the reply text,
// including the \x01 that frames it. The helper answer turns a refused request into "(none)" and
// checks that a given reply is a NOTICE sent back to the asker. The second test calls the version
// and ping-age functions directly with fixed strings and times.
zPelMessage request(int kind, const char* raw = "") {
    zPelMessage m;
    m.rspCode = zPelCommands::PRIVMSG;
    m.msgTyp = kind;
    m.srcNick = "joe";
    m.ctcpRaw = raw;
    m.msgStr = raw;
    return m;
}

std::string answer(const zPelMessage& req, const zPelCtcpIdentity& who = {"Joe Q", QByteArray()}) {
    zPelMessage r;
    if (!zPelCtcpReply(req, who, 1700000000, &r)) return "(none)";
    EXPECT_EQ(r.rspCode, zPelCommands::NOTICE);
    EXPECT_EQ(r.dstStr, "joe");
    return r.msgStr.toStdString();
}
} // namespace

TEST(Ctcp, Replies) {
    utsname u{};
    ::uname(&u);
    // Taken from uname at run time, so the expected prefix fits whatever host runs the test.
    const std::string version =
        std::string("\x01VERSION zPel-2.2p1 ") + u.sysname + "-" + u.release + " ";
    EXPECT_EQ(answer(request(zPelMessage::Ping, " 12345")), "\x01PING 12345\x01");
    // The double blank must survive: the echo is the sender's raw text, not words joined again.
    EXPECT_EQ(answer(request(zPelMessage::Ping, " 1 2  x")), "\x01PING 1 2  x\x01");
    EXPECT_EQ(answer(request(zPelMessage::Version)).rfind(version, 0), 0u);
    EXPECT_EQ(answer(request(zPelMessage::UserInfo)), "\x01USERINFO None Available\x01");
    EXPECT_EQ(answer(request(zPelMessage::UserInfo), {"", "hi there"}),
              "\x01USERINFO hi there\x01");
    // The literal is split after \x01 because a hex escape swallows following hex digits, and C is
    // one.
    EXPECT_EQ(
        answer(request(zPelMessage::ClientInfo)),
        "\x01"
        "CLIENTINFO CLIENTINFO PING SOURCE FINGER USERINFO VERSION TIME DCC-CHAT DCC-SEND\x01");
    EXPECT_EQ(answer(request(zPelMessage::Finger)), "\x01"
                                                    "FINGER Joe Q\x01");
    const std::string t = answer(request(zPelMessage::Time));
    EXPECT_EQ(t.rfind("\x01TIME ", 0), 0u);
    // A newline, such as ctime appends, would end the IRC line early.
    EXPECT_EQ(t.find('\n'), std::string::npos);
    EXPECT_EQ(t.back(), '\x01');
    EXPECT_EQ(answer(request(zPelMessage::Source)).rfind("\x01SOURCE ", 0), 0u);
    // Answers, actions, errors and DCC offers get none here.
    zPelMessage notice = request(zPelMessage::Version);
    notice.rspCode = zPelCommands::NOTICE;
    EXPECT_EQ(answer(notice), "(none)");
    EXPECT_EQ(answer(request(zPelMessage::Action, " waves")), "(none)");
    EXPECT_EQ(answer(request(zPelMessage::ErrMsg)), "(none)");
    EXPECT_EQ(answer(request(zPelMessage::DccChat)), "(none)");
}

TEST(Ctcp, VersionAndPingAge) {
    const struct {
        const char *tag, *want;
    } tags[] = {{"$Name: zPel-2-2p1 $", "zPel-2.2p1"},
                {"$Name:   a-b-c-d$", "a-b.c-d"},
                {"$Name: $", "zPel-2.x"},
                {"no colon", "zPel-2.x"}};
    // The second dash becomes a dot, blanks around the name go, and a tag without a name gives
    // "zPel-2.x".
    for (const auto& c : tags)
        EXPECT_EQ(zPelVersion(c.tag), c.want) << c.tag;
    zPelMessage a;
    a.srcNick = "joe";
    a.msgStr = "1000";
    EXPECT_EQ(zPelPingElapsed(a, 1075), "*** Ping from joe: 1:15 minutes\n");
    EXPECT_EQ(zPelPingElapsed(a, 1005), "*** Ping from joe: 5 seconds\n");
    // Text that is no number counts as time 0, so 120 - 0 gives 2:00.
    a.msgStr = "x";
    EXPECT_EQ(zPelPingElapsed(a, 120), "*** Ping from joe: 2:00 minutes\n");
}
