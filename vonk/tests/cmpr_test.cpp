// Name, address and subject compression by the fixed rules the thread
// database and the own-postings check rely on.
#include "cmpr.h"
#include "sw.h"

#include <gtest/gtest.h>

using namespace vonk;

// A name that fits is kept whole, such as the 16 characters of Zelmar Quon Pith. One that is too
// long first loses its middle names to initials (21 characters become Anwe B C Dovek, 14), then
// the first name shrinks too (T Osmer), and a last name still too long is cut at the limit.
TEST(Compress, Names) {
    struct {
        const char* in;
        int max;
        const char* out;
    } cases[] = {
        {"Orvan J. Telmik, Jr. (Quarq Ltd.)", 16, "Orvan J. Telmik"},
        {"Anwe Belo Cardu Dovek", 16, "Anwe B C Dovek"},
        {"Zelmar Quon Pith Jr.", 16, "Zelmar Quon Pith"},
        {"Dr. Kelvo Brimstad-Oru III", 16, "Dr. K B III"},
        {"Tavin Osmer", 10, "T Osmer"},
        {"Bartholomew \"Bo\" Quintanilla", 12, "\"Bo\""},
        {"Bartholomew \"Bo Bo Bo Bo Bo\" Quintanilla", 12, "Bo B B B Bo"},
        {"J. Orlando Pemberton", 18, "Orlando Pemberton"},
        {"  Ann   Lee  ", 16, "Ann   Lee"},
        {"Supercalifragilistic", 8, "Supercal"},
        {"Kel Omar 1999 2000", 9, "Kel Omar"},
        {"Anne Smith -- editor", 16, "Anne Smith"},
        {"Anne-Marie Smithsonianfield", 14, "A Smithsonianf"},
        {"", 5, ""},
    };
    for (auto& c : cases)
        EXPECT_EQ(compress_name(c.in, c.max), c.out) << c.in;
}

// A name in parentheses wins even when it contains angle brackets. Text before an address keeps
// its trailing blank unless quotes delimit it, and a bare address yields an empty name.
TEST(Compress, DisplayNames) {
    struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"user@host (Ann Lee)", "Ann Lee"},
        {"Ann Lee <user@host>", "Ann Lee "},
        {"\"Ann Lee\" <user@host>", "Ann Lee"},
        {"<user@host>", ""},
        {"user@host ()", ""},
        {"(Ann <ann@x> Lee)", "Ann <ann@x> Lee"},
        {"user@host", ""},
    };
    for (auto& c : cases)
        EXPECT_EQ(extract_name(c.in), c.out) << c.in;
}

TEST(Compress, AddressesAndAuthors) {
    // Dropping the leading host leaves exactly 10 characters, so nothing more has to go.
    EXPECT_EQ(compress_address("host1!host2!user", 10), "host2!user");
    EXPECT_EQ(compress_address("<ann@host>", 16), "ann@host");
    EXPECT_EQ(compress_address("verylongusername@host", 8), "verylong");
    EXPECT_EQ(compress_address("a!b%c@d", 3), "b%c");
    EXPECT_EQ(compress_address("abcd!b%c@d", 3), "b%c");
    EXPECT_EQ(compress_address("has a space in it", 5), "has a");
    EXPECT_EQ(compress_from_text("", 10), "NO NAME   ");
    EXPECT_EQ(compress_from_text("<ann.lee.longname@example.org>", 12), "ann.lee.long");
    EXPECT_EQ(compress_from_text("Ann\tLee <a@b>", 10), "Ann Lee   ");
}

TEST(Compress, Subjects) {
    EXPECT_STREQ(get_subject_start("Re: Re^2: RE:x"), "x");
    EXPECT_STREQ(get_subject_start("  re^: y"), "y");
    EXPECT_STREQ(get_subject_start("Rex: y"), "Rex: y");
    EXPECT_EQ(compress_subj_text("Meeting tomorrow (was: Meeting today)", false, 60),
              "Meeting tomorrow ");
    EXPECT_EQ(compress_subj_text("Hello (re^2: old)", true, 60), ">Hello ");
    // The parenthesis begins with re but holds no reply mark, so it stays, unlike the one above.
    EXPECT_EQ(compress_subj_text("Hello (remarks)", false, 60), "Hello (remarks)");
    std::string sixty = "The quick brown fox jumps over the lazy dog again and later.";
    ASSERT_EQ(sixty.size(), 60u);
    std::string r = compress_subj_text(sixty, false, 40);
    // The middle is left out between words: 26 characters of the start, three dots and 10 of the
    // end make 39, one below the limit.
    EXPECT_EQ(r.size(), 39u);
    EXPECT_EQ(r, "The quick brown fox jumps ...and later.");
    EXPECT_EQ(compress_subj_text("nospacesatallinthissubject", false, 10), "nospacesat");
    // With this switch the same subject is simply cut at 40. It is global, so it is turned off
    // again below.
    switches().unbroken_subjects = true;
    EXPECT_EQ(compress_subj_text(sixty, false, 40), sixty.substr(0, 40));
    switches().unbroken_subjects = false;
}
