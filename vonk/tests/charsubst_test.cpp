// The transfer decoders (malformed input too) and the display substitution
// modes with the columns they report.
#include "charsubst.h"
#include "cmpr.h"
#include "sw.h"
#include "utf8.h"

#include <gtest/gtest.h>

#include <string>

using namespace vonk;

namespace {

// The decoders change a NUL-terminated string in place, so s is taken by value to give them a
// writable copy. Returning s.c_str() ends the result at the first NUL left in it; bytes behind
// that are not compared.
std::string run(void (*f)(char*), std::string s) {
    f(s.data());
    return s.c_str();
}

} // namespace

// Malformed encoded words come back unchanged, and the blank between two good ones is kept.
// YQ0KYg== holds a, CR, LF, b, and each line-end byte turns into a blank, hence two. AAAA holds
// three NUL bytes, which must drop out or the C string would end before tail.
TEST(Decode, Table) {
    struct {
        void (*f)(char*);
        const char* in;
        const char* out;
    } cases[] = {
        {decode_1522, "=?iso-8859-1?q?Gr=FC_Gott?=", "Gr\xfc Gott"},
        {decode_1522, "=?us-ascii?B?QQ==?=", "A"},
        {decode_1522, "a =?x?Q?b?= =?x?b?Yw==?= d", "a b c d"},
        {decode_1522, "=?x?X?b?= =?x?Q?unterminated", "=?x?X?b?= =?x?Q?unterminated"},
        {decode_1522, "=?nocharset", "=?nocharset"},
        {decode_1522, "=?x?B?AAAA?=tail", "tail"},
        // a line end never comes out of a header value
        {decode_1522, "=?x?Q?root=0ABcc:_x@y?= <a@b>", "root Bcc: x@y <a@b>"},
        {decode_1522, "=?x?B?YQ0KYg==?=", "a  b"},
        {decode_qp, "a=3Db", "a=b"},
        {decode_qp, "ab=4", "ab=4"},
        {decode_qp, "=5\n", "\x50"},
        {decode_qp, "=zz!", "\x00!"},
        {decode_qp, "=3d", "="},
        {decode_b64, "SGVsbG8=", "Hello"},
        {decode_b64, "SGV s*bG8", "Hello"},
        {decode_b64, "SGVsbA", "Hell"},
        {decode_b64, "", ""},
    };
    for (auto& c : cases)
        EXPECT_EQ(run(c.f, c.in), std::string(c.out)) << c.in;
}

// The calls build on each other: the mode steps through p, a, t and m as the charsets string lists
// them, then wraps to p. A check moved elsewhere would run in another mode.
TEST(Substitute, Modes) {
    switches().charsets = "patm";
    reset_charsubst();
    EXPECT_EQ(*charsubst_state().charsubst, 'p');
    EXPECT_EQ(putsubstchar(177, 10, false), 1);
    advance_charsubst();
    EXPECT_EQ(*charsubst_state().charsubst, 'a');
    EXPECT_STREQ(current_charsubst(), switches().verbose ? "[ISO->ASCII] " : "[A] ");
    EXPECT_EQ(putsubstchar(177, 10, false), 3);
    EXPECT_EQ(putsubstchar(177, 2, false), -1);
    EXPECT_EQ(strcharsubst("x\xb1\xa3\xe4y"), "x+/-aey");
    advance_charsubst();
    EXPECT_EQ(*charsubst_state().charsubst, 't');
    // A character held over from earlier would change the next counts. In this mode a quote or
    // backslash reports 0 columns and waits for its successor: quote and a make one column, quote
    // and x take two.
    charsubst_state().texchar = 0;
    EXPECT_EQ(putsubstchar('"', 10, false), 0);
    EXPECT_EQ(putsubstchar('a', 10, false), 1);
    EXPECT_EQ(putsubstchar('"', 10, false), 0);
    EXPECT_EQ(putsubstchar('x', 10, false), 2);
    EXPECT_EQ(putsubstchar('"', 10, false), 0);
    EXPECT_EQ(putsubstchar('x', 1, false), -2);
    EXPECT_EQ(putsubstchar('\\', 10, false), 0);
    EXPECT_EQ(putsubstchar('\\', 10, false), 1);
    EXPECT_EQ(putsubstchar('n', 10, false), 2);
    advance_charsubst();
    EXPECT_EQ(*charsubst_state().charsubst, 'm');
    EXPECT_EQ(putsubstchar(177, 10, false), 0);
    EXPECT_EQ(strcharsubst("\xbc\xe4"), "a");
    EXPECT_EQ(Latin1toASCII("\xbc\xfe", 2), " 1/4th");
    advance_charsubst();
    EXPECT_EQ(*charsubst_state().charsubst, 'p');
}

// On a UTF-8 terminal headers are shown in UTF-8, Latin-1 (raw or in
// encoded words) converted, and names are cut by columns, never inside a
// character; elsewhere the bytes stay as they are.
TEST(Utf8Display, HeadersAndNames) {
    // The display flag is global, so the destructor clears it for later tests however this one is
    // left.
    struct Restore {
        ~Restore() { set_utf8_display(false); }
    } restore;
    set_utf8_display(true);
    struct {
        const char* raw;
        const char* shown;
    } headers[] = {
        {"=?ISO-8859-1?Q?Sch=F6ne?= Gr\xfc\xdf"
         "e",
         "Sch\xc3\xb6ne Gr\xc3\xbc\xc3\x9f"
         "e"},
        {"=?UTF-8?B?5bGx55Sw?= plain", "\xe5\xb1\xb1\xe7\x94\xb0 plain"},
        {"Sch\xc3\xb6ne", "Sch\xc3\xb6ne"},
        {"caf\xe9 =?utf-8?q?caf=C3=A9?=", "caf\xc3\xa9 caf\xc3\xa9"},
        {"ascii only", "ascii only"},
    };
    for (const auto& h : headers)
        EXPECT_EQ(decode_header(h.raw), h.shown) << h.raw;
    // 山田太郎: two columns a character
    const std::string yamada = "\xe5\xb1\xb1\xe7\x94\xb0\xe5\xa4\xaa\xe9\x83\x8e";
    EXPECT_EQ(text_width(yamada), 8);
    for (int width : {3, 5, 6, 7, 8, 9}) {
        std::string col = compress_from_text(yamada + " <y@x.jp>", width);
        EXPECT_TRUE(valid_utf8(col)) << width;
        EXPECT_EQ(text_width(col), width) << width;
    }
    // Three characters fill 6 of the 7 columns with 9 bytes. The fourth needs two columns, so a
    // blank takes the last one.
    EXPECT_EQ(compress_from_text(yamada + " <y@x.jp>", 7), yamada.substr(0, 9) + " ");
    // The limit of 8 counts columns, not bytes: the expected text has 10 bytes. The literals are
    // split because an e right after \x9f would be read as a further hex digit.
    std::string subj = compress_subj_text("Gr\xc3\xbc\xc3\x9f"
                                          "e aus K\xc3\xb6ln",
                                          false, 8);
    EXPECT_EQ(subj, "Gr\xc3\xbc\xc3\x9f"
                    "e au");

    set_utf8_display(false);
    EXPECT_EQ(decode_header("=?ISO-8859-1?Q?Sch=F6ne?= Gr\xfc\xdf"
                            "e"),
              "Sch\xf6ne Gr\xfc\xdf"
              "e");
    EXPECT_EQ(compress_from_text("abcdefghij", 4), "abcd");
}
