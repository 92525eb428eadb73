// DCC offers: the texts sent, reading received file and chat offers, and
// the checks on where an offer may connect and what file it may create.
#include <gtest/gtest.h>

#include "zPelDccOffer.h"

using namespace zPelDccOffer;

namespace {
const std::uint32_t lan = (192u << 24) | (168u << 16) | (1u << 8) | 2u;
}

TEST(DccOffer, TextsSent) {
    EXPECT_EQ(address(lan), "3232235778");
    EXPECT_EQ(chatNotice(lan), "Initiating DCC Chat (192.168.1.2)");
    EXPECT_EQ(chatOffer(lan, 4000), "\x01"
                                    "DCC CHAT chat 3232235778 4000\x01");
    EXPECT_EQ(fileNotice(lan, 4001), "Initiating DCC File Send (192.168.1.2:4001)");
    // The size is above 2^32, so a 32-bit count anywhere on the way would show here.
    EXPECT_EQ(fileOffer("a_b.txt", lan, 4001, 5000000000ull),
              "\x01"
              "DCC SEND a_b.txt 3232235778 4001 5000000000\x01");
    // Only the last path component is offered, and its blank becomes an underscore because blanks
    // separate the fields of an offer.
    EXPECT_EQ(offeredName("/home/u/my file.txt"), "my_file.txt");
    EXPECT_EQ(offeredName("plain"), "plain");
}

TEST(DccOffer, ReadingReceivedOffers) {
    struct Case {
        const char *msg, *name, *host, *service;
        std::uint64_t size;
    } cases[] = {
        {" f.txt 3232235778 4001 5000", "f.txt", "3232235778", "4001", 5000},
        {" big 1 2 5000000000", "big", "1", "2", 5000000000ull},
        {" my file 1 2 3", "my", "file", "1", 2}, // a blank shifts the words
        {" \\[x\\] 1 2 3", "\\[x\\]", "1", "2", 3},
        {" nosize 1 2", "nosize", "1", "2", 0},
        {" n 1 2 x9", "n", "1", "2", 0},
        {" n 1 2 99999999999999999999999", "n", "1", "2", 0},
        {"", "", "", "", 0},
    };
    // A size that is missing, not a number or too large for 64 bits reads as 0, and an empty
    // message gives empty fields instead of an error.
    for (const Case& c : cases) {
        const FileOffer o = readFileOffer(c.msg);
        EXPECT_EQ(o.name, c.name) << c.msg;
        // netAddr keeps address and port together as text; na2Host takes its first word and
        // na2Service its second.
        EXPECT_EQ(na2Host(o.netAddr), c.host) << c.msg;
        EXPECT_EQ(na2Service(o.netAddr), c.service) << c.msg;
        EXPECT_EQ(o.size, c.size) << c.msg;
    }
    // The first word is dropped whatever it says, and the blank before the address stays.
    EXPECT_EQ(readChatOffer(" chat 3232235778 4000"), " 3232235778 4000");
    EXPECT_EQ(na2Host(readChatOffer(" anyword 1 2")), "1");
}

TEST(DccOffer, WhereAnOfferMayConnect) {
    std::uint32_t a = 0;
    ASSERT_TRUE(numericHost("3232235778", &a));
    EXPECT_EQ(a, lan);
    ASSERT_TRUE(numericHost("192.168.1.2", &a));
    EXPECT_EQ(a, lan);
    // 2^32 is one past the largest address and must fail rather than wrap round to 0.
    EXPECT_FALSE(numericHost("4294967296", &a));
    struct Case {
        const char *host, *port;
        bool ok;
    } cases[] = {
        {"3232235778", "4000", true},  {"127.0.0.1", "1024", true},
        {"irc.example", "5000", true}, {"3232235778", "1023", false},
        {"3232235778", "0", false},    {"3232235778", "", false},
        {"3232235778", "ftp", false},  {"3232235778", "70000", false},
        {"0", "4000", false},          {"0.0.0.0", "4000", false},
        {"3758096385", "4000", false}, // 224.0.0.1
        {"239.1.2.3", "4000", false},  {"4294967295", "4000", false},
    };
    // Ports from 1024 to 65535 pass, so 1023 fails and 1024 does not. A host name is accepted as
    // well as a number, while address 0, multicast and broadcast are refused in dotted or decimal
    // form.
    for (const Case& c : cases)
        EXPECT_EQ(checkPeer(c.host, c.port).isEmpty(), c.ok) << c.host << " " << c.port;
}

TEST(DccOffer, ReceivedFileNames) {
    struct Case {
        const char* offered;
        const char* name; // "" refused
    } cases[] = {
        {"report.txt", "report.txt"},
        {"../../etc/passwd", "passwd"},
        {"/abs/x", "x"},
        {"a/", ""},
        {"", ""},
        {".", ""},
        {"..", ""},
        {"x/..", ""},
        {".bashrc", ""},
        {"a\x01"
         "b",
         ""},
        {"a\nb", ""},
        {"\\[x\\]", "\\[x\\]"},
    };
    // Directories are cut off first and the remainder is judged, so "../../etc/passwd" becomes
    // "passwd" but "x/.." is left with ".." and refused. Leading dots and control characters are
    // refused too.
    for (const Case& c : cases) {
        QByteArray why;
        EXPECT_EQ(safeFileName(c.offered, &why), c.name) << c.offered;
        // A reason must be given exactly when the name is refused.
        EXPECT_EQ(why.isEmpty(), *c.name != 0) << c.offered;
    }
    // The name must leave room for the ".part" it is received under.
    const QByteArray longest(250, 'n'), tooLong(251, 'n');
    QByteArray why;
    // 250 bytes and the 5 of ".part" make 255, the usual limit for one name. The directory in
    // front does not count.
    EXPECT_EQ(safeFileName("dir/" + longest, &why), longest);
    EXPECT_EQ(safeFileName(tooLong, &why), "");
    EXPECT_EQ(why, "file name longer than the file system allows");
}

TEST(DccOffer, LongNamesShownElided) {
    const QByteArray name = QByteArray(100, 'a') + QByteArray(150, 'z');
    // 28 characters from each end and three dots make 59; a name of 60 is still shown whole.
    EXPECT_EQ(shownName(name), QByteArray(28, 'a') + "..." + QByteArray(28, 'z'));
    EXPECT_EQ(shownName(QByteArray(60, 'x')), QByteArray(60, 'x'));
    // Characters, not bytes: no UTF-8 sequence is cut.
    const QByteArray wide = QString(70, QChar(0xe9)).toUtf8();
    // Each of the 70 characters takes two bytes in UTF-8, so cutting by bytes would keep only 14
    // at each end.
    EXPECT_EQ(shownName(wide),
              QString(28, QChar(0xe9)).toUtf8() + "..." + QString(28, QChar(0xe9)).toUtf8());
    zPelMessage m;
    m.msgTyp = zPelMessage::DccSend;
    m.ctcpRaw = m.msgStr = " " + name + " 2130706433 4001 7";
    EXPECT_EQ(refusal(m), "");
    // Shortening is for display only: refusal has just accepted the full 250-byte name.
    EXPECT_EQ(queryKind(m), "Send: " + shownName(name) + " Size: 7 Bytes\n");
}

TEST(DccOffer, ReceivedOffersRefusedOrPutToTheUser) {
    struct Case {
        int kind;
        const char *raw, *refused, *kind_text, *target;
    } cases[] = {
        {zPelMessage::DccSend, " f.txt 3232235778 4001 5000", "", "Send: f.txt Size: 5000 Bytes\n",
         "address 192.168.1.2 port 4001"},
        {zPelMessage::DccSend, " f.txt 2130706433 4001", "", "Send: f.txt Size:  Bytes\n",
         "address 127.0.0.1 port 4001"},
        {zPelMessage::DccSend, " f.txt 3232235778 80 5", "port 80 refused", nullptr, nullptr},
        {zPelMessage::DccSend, " ../../.profile 3232235778 4001 5",
         "file name with a leading \".\"", nullptr, nullptr},
        {zPelMessage::DccSend, " .. 3232235778 4001 5", "file name \"..\"", nullptr, nullptr},
        {zPelMessage::DccChat, " chat 3232235778 4002", "", "Chat",
         "address 192.168.1.2 port 4002"},
        {zPelMessage::DccChat, " chat 0 4002", "address 0 refused", nullptr, nullptr},
        {zPelMessage::DccChat, " chat 3758096385 4002", "multicast address 224.0.0.1 refused",
         nullptr, nullptr},
        {zPelMessage::DccChat, " chat 4294967295 4002", "broadcast address 255.255.255.255 refused",
         nullptr, nullptr},
    };
    for (const Case& c : cases) {
        zPelMessage m;
        m.msgTyp = c.kind;
        m.ctcpRaw = c.raw;
        m.msgStr = c.raw;
        EXPECT_EQ(refusal(m), c.refused) << c.raw;
        // A null text marks an offer that is refused, for which no question is worded.
        if (c.kind_text) {
            EXPECT_EQ(queryKind(m), c.kind_text) << c.raw;
        }
        if (c.target) {
            EXPECT_EQ(queryTarget(m), c.target) << c.raw;
        }
    }
}

TEST(DccOffer, QuestionShowsTheTranslatedNameButReadsTheRawOne) {
    zPelMessage m;
    m.msgTyp = zPelMessage::DccSend;
    m.ctcpRaw = " [x].txt 2130706433 4001 7";
    m.msgStr = " \\[x].txt 2130706433 4001 7";
    EXPECT_EQ(queryKind(m), "Send: \\[x].txt Size: 7 Bytes\n");
    // params picks ctcpRaw, so the name that is read is the one the peer sent, without the
    // backslash the display text has.
    EXPECT_EQ(readFileOffer(params(m)).name, "[x].txt");
    EXPECT_EQ(refusal(m), "");
}

TEST(DccOffer, HomeInStartDirectories) {
    // The environment is shared by the whole process, so the old value is kept for the last line
    // to put back.
    const QByteArray saved = qgetenv("HOME");
    qputenv("HOME", "/home/zed");
    EXPECT_EQ(expandHome("~/"), "/home/zed/");
    EXPECT_EQ(expandHome("~/in/box"), "/home/zed/in/box");
    // Only "~/" at the very start is replaced; a tilde further on, or one followed by a user name,
    // stays as it is.
    EXPECT_EQ(expandHome("/srv/~/x"), "/srv/~/x");
    EXPECT_EQ(expandHome("~zed/x"), "~zed/x");
    qunsetenv("HOME");
    // Without HOME a dot takes its place, making the path relative to the current directory.
    EXPECT_EQ(expandHome("~/in"), "./in");
    qputenv("HOME", saved);
}
