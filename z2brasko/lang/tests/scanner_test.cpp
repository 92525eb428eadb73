// Scanner: tokens with their values, comments, strings, lines, end of
// input and reading no further than a token needs.
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "ZSLScanner.h"
#include "ZSLTestSupport.h"
#include "ZSLTokens.h"
#include "wait_scale.h"

namespace {
// Tokens as "code" or "code:value text", joined by blanks.
std::string tokens(const char* text, bool buffered = false) {
    ZSLScanner s(text);
    if (buffered) s.setBuffered();
    std::string out;
    for (int i = 0; i < 1000; ++i) {
        int t = s.yylex();
        if (t == 0) break;
        if (!out.empty()) out += ' ';
        if (t < 256) {
            out += static_cast<char>(t);
            continue;
        }
        out += std::to_string(t);
        if (t >= ZSL_VOID && t <= ZSL_DECLTYPE) out += ":" + s.value().toString();
    }
    return out;
}
} // namespace

TEST(Scanner, TokensAndValues) {
    LogCapture log;
    struct Case {
        const char* text;
        const char* tokens;
    } cases[] = {
        {"nil", "275:nil"},
        {"true false", "276:true 276:false"},
        {"123", "277:123"},
        {"0", "277:0"},
        {"0777", "277:511"},
        {"0x1F", "277:31"},
        {"0xffffffffffffffff", "277:-1"},
        {"0X1f", "277:0 282:X1f"},
        {"1.5", "278:1.50000000000000"},
        {"1e5", "278:100000.000000000"},
        {"1.5E-3", "278:0.00150000000000000"},
        {".", "281:."},
        {".a.b", "281:.a.b"},
        {"`x", "282:`x"},
        {"x", "282:x"},
        {"any", "283:any"},
        {"integer", "284:integer"},
        {"locale", "284:locale"},
        {"list", "260"},
        {"\"a\\tb\"", "279:\"a\\tb\""},
        {"-1", "- 277:1"},
        {"08", "277:0 277:8"},
        {"1.", "277:1 281:."},
        {".5", "281:.5"},
        {"...", "274 281:."},
        {".a.", "281:.a 281:."},
        {".a-b", "281:.a - 282:b"},
        {"integer(5)", "259 ( 277:5 )"},
        {"integer (5)", "284:integer ( 277:5 )"},
        {"_(\"Yes\")", "263 ( 279:\"Yes\" )"},
        {"_a", "282:_a"},
        {"123abc", "277:123 282:abc"},
        {"nilx Return NIL", "282:nilx 282:Return 282:NIL"},
        {"`return", "282:`return"},
        {"<= < >= > == != = && || !", "292 290 293 291 288 289 285 287 286 !"},
        {"``x", "295 282:x"},
        {"return define continue break if else do while repeat until for in empty",
         "264 261 265 266 267 294 268 269 270 271 272 273 258"},
        {"$%&()*+,-/:;[]{}|", "$ % & ( ) * + , - / : ; [ ] { } |"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(tokens(c.text), c.tokens) << c.text;
        EXPECT_EQ(tokens(c.text, true), c.tokens) << c.text << " (buffered)";
    }
    EXPECT_TRUE(log.entries.empty()) << log.texts();
}

TEST(Scanner, StringEscapes) {
    LogCapture log;
    ZSLScanner s("\"\\101\\12\" \"\\000\" \"\\400\" \"a\\qb\\\"\\\\\"");
    ASSERT_EQ(s.yylex(), ZSL_STRING);
    EXPECT_EQ(static_cast<ZSLStringRep*>(s.value().rep())->value(), "A12");
    ASSERT_EQ(s.yylex(), ZSL_STRING);
    EXPECT_EQ(static_cast<ZSLStringRep*>(s.value().rep())->value(), "");
    ASSERT_EQ(s.yylex(), ZSL_STRING);
    EXPECT_EQ(static_cast<ZSLStringRep*>(s.value().rep())->value(), "");
    EXPECT_EQ(log.count(1004), 2);
    ASSERT_EQ(s.yylex(), ZSL_STRING);
    EXPECT_EQ(static_cast<ZSLStringRep*>(s.value().rep())->value(), "aqb\"\\");
}

TEST(Scanner, LiteralsOverLinesAndLineCount) {
    ZSLScanner s("\"a\nb\" \"c\\\nd\" x");
    ASSERT_EQ(s.yylex(), ZSL_STRING);
    EXPECT_EQ(static_cast<ZSLStringRep*>(s.value().rep())->value(), "a\nb");
    EXPECT_EQ(s.lineno(), 2);
    ASSERT_EQ(s.yylex(), ZSL_STRING);
    EXPECT_EQ(static_cast<ZSLStringRep*>(s.value().rep())->value(), "cd");
    EXPECT_EQ(s.lineno(), 3);
}

TEST(Scanner, Comments) {
    LogCapture log;
    EXPECT_EQ(tokens("# x\ny"), "282:y");
    EXPECT_EQ(tokens("  # x\ny"), "282:y");
    EXPECT_EQ(tokens("#!/bin/z2brasko\n# two\n  # three\nz"), "282:z");
    EXPECT_EQ(tokens("/* a ***/ b"), "282:b");
    EXPECT_EQ(tokens("/**/b"), "282:b");
    EXPECT_EQ(tokens("/***/"), "/ * * * /");
    EXPECT_EQ(tokens("a // c\nb"), "282:a 282:b");
    EXPECT_EQ(tokens("a // c"), "282:a / / 282:c");
    EXPECT_TRUE(log.entries.empty()) << log.texts();
    EXPECT_EQ(tokens("a\n  # x\n"), "282:a 282:x");
    ASSERT_EQ(log.count(1003), 1);
    EXPECT_EQ(log.entries[0].text, "Scanner: Syntax error in line 2: Unexpected char '#' ignored");
    log.entries.clear();
    EXPECT_EQ(tokens("# x"), "282:x");
    EXPECT_EQ(log.count(1003), 1);
}

TEST(Scanner, LineCommentReportsNextLine) {
    LogCapture log;
    ZSLScanner s("a // c\nb ?");
    EXPECT_EQ(s.yylex(), ZSL_SYMBOL);
    EXPECT_EQ(s.yylex(), ZSL_SYMBOL);
    EXPECT_EQ(s.lineno(), 2);
    EXPECT_EQ(s.yylex(), 0);
    ASSERT_EQ(log.count(1003), 1);
    EXPECT_EQ(log.entries[0].text, "Scanner: Syntax error in line 2: Unexpected char '?' ignored");
}

TEST(Scanner, UnexpectedCharacters) {
    LogCapture log;
    EXPECT_EQ(tokens("a\r\nb\r\n"), "282:a 282:b");
    EXPECT_EQ(log.count(1003), 2);
    log.entries.clear();
    EXPECT_EQ(tokens("' ? @ \\ ^ ~ ` \177 \310"), "");
    EXPECT_EQ(log.count(1003), 9);
}

TEST(Scanner, EndOfInputInsideLiteralAndAfterwards) {
    ZSLScanner s("\"abc");
    EXPECT_EQ(s.yylex(), 0);
    EXPECT_EQ(s.yylex(), 0);
    ZSLScanner empty("");
    EXPECT_EQ(empty.yylex(), 0);
    EXPECT_EQ(empty.yylex(), 0);
}

TEST(Scanner, LongLiteralGrowsBuffer) {
    std::string text = "\"" + std::string(10000, 'x') + "\"";
    ZSLScanner s(text.c_str());
    ASSERT_EQ(s.yylex(), ZSL_STRING);
    EXPECT_EQ(static_cast<ZSLStringRep*>(s.value().rep())->value().size(), 10000u);
    int capacity = s.literalBufferCapacity();
    EXPECT_GE(capacity, 10001);
    EXPECT_EQ(capacity, 16384); // 1024, doubled
}

TEST(Scanner, LongTokensInATextTakeLinearTime) {
    // a long comment, a long run of blanks and a comment that never ends:
    // read byte by byte each of these cost seconds to minutes
    const std::string body(400000, 'x');
    EXPECT_EQ(tokens(("/*" + body + "*/ b").c_str()), "282:b");
    EXPECT_EQ(tokens((std::string(400000, ' ') + "b").c_str()), "282:b");
    EXPECT_EQ(tokens(("# " + body + "\nb").c_str()), "282:b");
    std::string open = "/*";
    for (int i = 0; i < 100000; ++i)
        open += " +";
    EXPECT_EQ(tokens(open.c_str()).substr(0, 9), "/ * + + +");
}

TEST(Scanner, NoInputLogs) {
    LogCapture log;
    ZSLScanner s(static_cast<FILE*>(nullptr), nullptr);
    EXPECT_EQ(s.yylex(), 0);
    EXPECT_TRUE(log.has(19));
}

TEST(Scanner, LexerErrorNamesInput) {
    LogCapture log;
    ZSLScanner named(-1, "script.zsl");
    named.LexerError("oops");
    ZSLScanner unnamed("x");
    unnamed.LexerError("oops");
    ASSERT_EQ(log.entries.size(), 2u);
    EXPECT_EQ(log.entries[0].text, "Syntax error in script.zsl, line 1: oops");
    EXPECT_EQ(log.entries[1].text, "Syntax error in ZSL stream, line 1: oops");
    EXPECT_EQ(log.entries[1].number, 21);
}

namespace {
// Bytes still unread in the pipe after one parse of what was written.
std::string leftAfterParse(const char* written, std::string* parsed) {
    int fds[2];
    EXPECT_EQ(pipe(fds), 0);
    EXPECT_EQ(write(fds[1], written, strlen(written)), static_cast<ssize_t>(strlen(written)));
    close(fds[1]);
    {
        ZSLParser parser(fds[0], "pipe");
        ZSLValue v = parser.parse();
        *parsed = v.isNull() ? "<null>" : v.toString();
    }
    char buf[256];
    ssize_t n = read(fds[0], buf, sizeof buf);
    close(fds[0]);
    return std::string(buf, n > 0 ? n : 0);
}
} // namespace

TEST(Scanner, NoReadAheadOnAPipe) {
    std::string parsed;
    EXPECT_EQ(leftAfterParse("(5)rest", &parsed), "rest");
    EXPECT_EQ(parsed, "5");
    EXPECT_EQ(leftAfterParse("5\nrest", &parsed), "rest");
    EXPECT_EQ(parsed, "5");
    EXPECT_EQ(leftAfterParse("[1, 2]more", &parsed), "more");
    EXPECT_EQ(leftAfterParse("foo(1)more", &parsed), "more");
    EXPECT_EQ(leftAfterParse("$[1: 2]more", &parsed), "more");
    EXPECT_EQ(leftAfterParse("{ x = 1; }more", &parsed), "more");
    EXPECT_EQ(leftAfterParse("\"s\"more", &parsed), "more");
    EXPECT_EQ(parsed, "\"s\"");
}

// A value is answered before the writer sends anything more.
TEST(Scanner, ValueFromPipeBeforeMoreInput) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    ASSERT_EQ(write(fds[1], "(1 + 2)", 7), 7);
    ZSLParser parser(fds[0], "pipe");
    ZSLValue v = parser.parse(); // would block here if it read ahead
    EXPECT_EQ(v.toString(), "(1 + 2)");
    ASSERT_EQ(write(fds[1], " [3]", 4), 4);
    EXPECT_EQ(parser.parse().toString(), "[3]");
    close(fds[1]);
    EXPECT_TRUE(parser.parse().isNull());
    close(fds[0]);
}

TEST(Scanner, StreamInput) {
    FILE* f = tmpfile();
    ASSERT_TRUE(f);
    fputs("[1] [2]", f);
    rewind(f);
    ZSLParser parser(f, "tmp");
    EXPECT_EQ(parser.parse().toString(), "[1]");
    parser.setBuffered();
    EXPECT_EQ(parser.parse().toString(), "[2]");
    EXPECT_TRUE(parser.parse().isNull());
    fclose(f);
}

namespace {
// What a peer on the other side of a pipe writes before it goes away.
void writeAndClose(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    close(fd);
}
} // namespace

// White space that comes through a pipe a read at a time: a long run goes
// over in one piece per read, line numbers hold, and where a read ends
// after a newline inside the run, what follows on the next read is still
// not at the beginning of a line (one run of white space is one token).
TEST(Scanner, BlankRunsThroughAPipe) {
    LogCapture log;
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    std::string first(100, ' ');
    first += '\n';
    ASSERT_EQ(write(fds[1], first.data(), first.size()), static_cast<ssize_t>(first.size()));
    std::thread writer([&] {
        // The scanner takes what it read before it asks for more.
        auto until =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(zarn_scaled(20000));
        int ready = 1;
        while (ioctl(fds[0], FIONREAD, &ready) == 0 && ready > 0 &&
               std::chrono::steady_clock::now() < until)
            std::this_thread::yield();
        std::string rest = "  # x\n";
        rest += std::string(3000000, ' ') + "\n\n" + std::string(3000000, '\n') + "b\n";
        writeAndClose(fds[1], rest);
    });
    std::string got;
    int lineOfLast = 0;
    {
        ZSLScanner s(fds[0], "pipe");
        for (int t; (t = s.yylex()) != 0; lineOfLast = s.lineno())
            got += (got.empty() ? "" : " ") + s.value().toString();
    }
    writer.join();
    close(fds[0]);
    EXPECT_EQ(got, "x b");
    EXPECT_EQ(lineOfLast, 3000005);
    ASSERT_EQ(log.count(1003), 1);
    EXPECT_EQ(log.entries[0].text, "Scanner: Syntax error in line 2: Unexpected char '#' ignored");
}

namespace {
// Tokens of a text that comes through a pipe from another thread, as
// tokens() gives them, but a symbol longer than 20 bytes as its length.
std::string pipeTokens(const std::string& text, int* lastLine = nullptr) {
    int fds[2];
    EXPECT_EQ(pipe(fds), 0);
    std::thread writer([&] { writeAndClose(fds[1], text); });
    std::string out;
    {
        ZSLScanner s(fds[0], "pipe");
        for (int t; (t = s.yylex()) != 0;) {
            if (!out.empty()) out += ' ';
            if (t < 256) {
                out += static_cast<char>(t);
            } else if (t == ZSL_SYMBOL &&
                       static_cast<ZSLSymbolRep*>(s.value().rep())->symbol().size() > 20) {
                out += "symbol of " +
                       std::to_string(static_cast<ZSLSymbolRep*>(s.value().rep())->symbol().size());
            } else {
                out += std::to_string(t);
                if (t >= ZSL_VOID && t <= ZSL_DECLTYPE) out += ":" + s.value().toString();
            }
            if (lastLine) *lastLine = s.lineno();
        }
    }
    writer.join();
    close(fds[0]);
    return out;
}
} // namespace

// Comments and names of megabytes through a pipe, where the scanner looks
// at a part at a time: each is one token or none, and a comment that the
// input ends inside is still scanned as tokens.
TEST(Scanner, LongCommentsAndNamesThroughAPipe) {
    LogCapture log;
    const std::string x(3000000, 'x');
    EXPECT_EQ(pipeTokens("# " + x + "\n/* " + x + "\n */ // " + x + "\nb"), "282:b");
    EXPECT_EQ(pipeTokens(x + " `" + x + "_1(2)"), "symbol of 3000000 symbol of 3000002 ( 277:2 )");
    EXPECT_TRUE(log.entries.empty()) << log.texts();
    int line = 0;
    EXPECT_EQ(pipeTokens("a\n/* " + x + "\n**/ b", &line),
              "282:a / * symbol of 3000000 * * / 282:b");
    EXPECT_EQ(line, 3);
    EXPECT_EQ(pipeTokens("a // " + x), "282:a / / symbol of 3000000");
    EXPECT_EQ(pipeTokens("# " + x), "symbol of 3000000");
    EXPECT_EQ(log.count(1003), 1);
}
