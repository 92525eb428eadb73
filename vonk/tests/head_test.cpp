// Header kinds and the parse of a HEAD reply: first lines give the offsets
// and the cached values, continuation lines belong to their line, long
// names are unrecognized and a missing Subject reads "<NONE>".
#include "head.h"
#include "newsfix.h"

#include <map>

using namespace vonk;
using vonktest::NewsTest;

namespace {

// The sink's functions write here, so a test calls use_sink before a parse whose results it
// checks. Reading got[kind] inserts an empty entry for a kind not yet present, and has_cached
// would then report that kind as cached.
std::map<int, std::string> got;
std::vector<long> gone;
time_t got_date;

void use_sink() {
    got.clear();
    gone.clear();
    got_date = 0;
    // The sink is emptied first, so that a function set by another test and not set below does not
    // stay installed.
    header_state().head_sink = {};
    header_state().head_sink.cached = [](long, int kind, const std::string& v) { got[kind] = v; };
    header_state().head_sink.has_cached = [](long, int kind) { return got.count(kind) > 0; };
    header_state().head_sink.date = [](long, time_t t) { got_date = t; };
    header_state().head_sink.gone = [](long n) { gone.push_back(n); };
}

} // namespace

TEST(Head, Kinds) {
    head_init();
    std::string n27(27, 'x'), n28(28, 'x');
    // Kinds are indexes into htype. The cases show that letter case is ignored, that a longer word
    // such as "Subjects" does not match by its beginning, and that a name may not start with a
    // digit.
    struct {
        std::string line;
        int kind;
    } cases[] = {
        {"Subject: x", SUBJ_LINE},
        {"SUBJECT: x", SUBJ_LINE},
        {"sender: x", 33},
        {"slugword: x", 37},
        {"Article-I.D.: x", 2},
        {"X-Supersedes: x", 39},
        {"Xref: x", XREF_LINE},
        {"Newsgroups: x", NGS_LINE},
        {"Note: x", 24},
        {"Subjects: x", SOME_LINE},
        {"1foo: x", SOME_LINE},
        {n27 + ": x", SOME_LINE},
        {"content-transfer-encoding: x", 8},
    };
    for (auto& c : cases) {
        const char* s = c.line.c_str();
        EXPECT_EQ(set_line_type(s, strchr(s, ':')), c.kind) << c.line;
    }
    // a 27-character known name is looked up, a 28-character one is not
    HeaderType saved = htype[39];
    static const char long_name[] = "x-supersedes-abcdefghijklmn";
    htype[39].name = long_name;
    htype[39].length = 27;
    std::string l27 = std::string(long_name) + ": v";
    EXPECT_EQ(set_line_type(l27.c_str(), l27.c_str() + 27), 39);
    std::string l28 = std::string(long_name) + "o: v";
    EXPECT_EQ(set_line_type(l28.c_str(), l28.c_str() + 28), SOME_LINE);
    htype[39] = saved;
    EXPECT_EQ(set_line_type(n28.c_str(), n28.c_str() + 28), SOME_LINE);

    // set_header_flags changes the global table, so a copy of all of it is restored at the end.
    // The text is a name prefix: "re" reaches entries 30 to 32, among them "references" at 31. The
    // second argument picks the magic flag instead of the hidden one, and the third switches it on
    // or off.
    HeaderType table[HEAD_LAST];
    memcpy(table, htype, sizeof table);
    EXPECT_STREQ(header_type_name(31), "references");
    EXPECT_TRUE(header_type_hidden(31));
    set_header_flags("re", false, false);
    EXPECT_FALSE(header_type_hidden(30));
    EXPECT_FALSE(header_type_hidden(31));
    EXPECT_FALSE(header_type_hidden(32));
    set_header_flags("re", false, true);
    EXPECT_TRUE(header_type_hidden(30) && header_type_hidden(31) && header_type_hidden(32));
    set_header_flags("", true, true);
    EXPECT_TRUE(htype[1].flags & HT_MAGIC);
    memcpy(htype, table, sizeof table);
}

TEST_F(NewsTest, HeadParse) {
    use_sink();
    // With lastart at 100, article 101 is refused further down without a reply being queued for
    // it. Setting parsed_art to 0 makes the first parse ask the server.
    active_state().lastart = 100;
    header_state().parsed_art = 0;
    reply("221 5 <a@b> head\r\n"
          "Path: x!y\r\n"
          "From: Ann Lee <ann@example.org>\r\n"
          "Subject: =?iso-8859-1?q?Gr=FC_Gott?=\r\n"
          "  and more\r\n"
          "Subject: second\r\n"
          "Date: Mon, 12 Jan 1998 10:20:30 GMT\r\n"
          "..dotted: yes\r\n"
          "Message-ID: <a@b>\r\n"
          ".\r\n");
    ASSERT_TRUE(parseheader(5));
    EXPECT_EQ(sent(), "HEAD 5\r\n");
    EXPECT_EQ(got[FROM_LINE], "Ann Lee <ann@example.org>");
    // The encoded word is decoded to the byte 0xFC, the continuation keeps its two blanks after a
    // line end, and the second Subject does not replace the first.
    EXPECT_EQ(got[SUBJ_LINE], "Gr\xfc Gott\n  and more");
    EXPECT_EQ(got[MSGID_LINE], "<a@b>");
    EXPECT_EQ(got[XREF_LINE], "");
    // 12 January 1998 begins at 884563200, and 10:20:30 adds 37230 seconds.
    EXPECT_EQ(got_date, 884600430);
    // A line starting with a dot is sent with that dot doubled, so one dot is gone in the buffer.
    // The offset stored for SOME_LINE leads to this unrecognized line.
    EXPECT_EQ(server_state().headbuf.substr(static_cast<size_t>(htype[SOME_LINE].minpos), 11),
              ".dotted: ye");
    EXPECT_EQ(header_value(26), "x!y");
    EXPECT_EQ(htype[0].minpos, static_cast<long>(server_state().headbuf.size()) + 1);
    EXPECT_TRUE(parseheader(5)); // already in the buffer: nothing sent
    EXPECT_EQ(sent(), "");

    use_sink();
    reply("221 6 <c@d> head\r\nFrom: x@y\r\n.\r\n");
    ASSERT_TRUE(parseheader(6));
    EXPECT_EQ(got[SUBJ_LINE], "<NONE>");
    EXPECT_FALSE(parseheader(101));

    // A refused HEAD makes the parse fail and also reports the article number through the gone
    // function.
    reply("423 no such article\r\n");
    EXPECT_FALSE(parseheader(7));
    EXPECT_EQ(gone, std::vector<long>{7});
    header_state().head_sink = {};
}
