// The rich-text document: the tag language's lines and elements, and the
// screen lines that wrapping makes (no terminal needed: the screen lines
// are read back from the elements).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "WText.h"

namespace {
// The screen lines of a wrapped document, "|"-joined.
std::string screenLinesOf(const WText& doc) {
    std::string out;
    std::string line;
    for (const WTextLine& l : doc.Lines()) {
        for (const WTextEl& e : l.chain) {
            if (e.kind == WTextEl::Text) line += doc.TextOf(e);
            if (!e.isBreak()) continue;
            out += (out.empty() ? "" : "|") + line;
            line.clear();
        }
    }
    return out;
}

std::string screenLines(const char* source, uint32_t width) {
    WText doc;
    doc.Parse(source);
    doc.Wrap(width);
    return screenLinesOf(doc);
}

// The parsed lines as the kinds of their elements ("T:text", "F1", "E").
std::string parsed(const char* source) {
    WText doc;
    doc.Parse(source);
    std::string out;
    for (const WTextLine& l : doc.Lines()) {
        if (!out.empty()) out += " / ";
        for (const WTextEl& e : l.chain) {
            if (e.kind == WTextEl::Text)
                out += "T:" + doc.TextOf(e) + " ";
            else if (e.kind == WTextEl::Eol)
                out += "E";
            else
                out += "F" + std::to_string(e.kind) + " ";
        }
    }
    return out;
}
} // namespace

TEST(WText, Parse) {
    const struct {
        const char* source;
        const char* want;
    } cases[] = {
        {"", "E"},
        {"a<br>b", "T:a E / T:b E"},
        {"a<p>b", "T:a E / E / T:b E"},
        {"a</p>b", "T:ab E"},
        {"a<BR>b<Em>c</em>", "T:a E / T:b F3 T:c F4 E"},
        {"<b>x</b><tt>y</TT>", "F1 T:x F2 F5 T:y F6 E"},
        // not tags: shown as they are
        {"a<br/>b", "T:a<br/>b E"},
        {"a<br >b", "T:a<br >b E"},
        {"a< b>c", "T:a< b>c E"},
        {"<a href=x>y", "T:<a href=x>y E"},
        {"a<b", "T:a<b E"},
        {"1 < 2 <br> 3", "T:1 < 2  E / T: 3 E"},
        {"&lt;", "T:&lt; E"},
        {"one\ntwo", "T:one two E"},
        {"x<br>\n\ny", "T:x E / T:y E"},
        {"\n", "T:  E"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parsed(c.source), c.want) << c.source;
}

TEST(WText, Wrap) {
    const struct {
        const char* source;
        uint32_t width;
        const char* want;
    } cases[] = {
        {"aaaa bbbbbbb", 10, "aaaa|bbbbbbb"},
        {"abcdefghijklmnop", 10, "abcdefghi|jklmnop"},
        // a blank in column W - 1 is no break point
        {"abcdefghi jk", 10, "abcdefghi| jk"},
        // a blank of an earlier element, then a hard cut
        {"ab cd<b>efghijkl", 10, "ab|cdefghijk|l"},
        // a format mark takes no column
        {"abc<b>defghijkl", 10, "abcdefghi|jkl"},
        {"a<br>b c d e f g h i j k l", 6, "a|b c|d e|f g|h i|j k l"},
        // the blank that is the first character of its element disappears
        {"abcdefgh<b> ijk", 10, "abcdefgh|ijk"},
        // width 0 wraps nothing; width 1 is taken as 2
        {"abcdefghijklmnop", 0, "abcdefghijklmnop"},
        {"abc", 1, "a|b|c"},
        {"", 10, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(screenLines(c.source, c.width), c.want) << c.source << " at " << c.width;
}

TEST(WText, HeightCountsScreenLinesAndOne) {
    WText empty;
    empty.Parse("");
    empty.Wrap(10);
    EXPECT_EQ(empty.Lines().front().rows, 1u);
    EXPECT_EQ(empty.Height(), 2u);
    WText doc;
    doc.Parse("abcdefghijklmnop<p>x");
    doc.Wrap(10);
    EXPECT_EQ(doc.Height(), 1u + 2 + 1 + 1);
}

TEST(WText, LongTextsStayLinear) {
    // One word of a million characters at width 2: half a million cuts.
    std::string word(1000000, 'x');
    WText doc;
    doc.Parse(word.c_str());
    doc.Wrap(2);
    EXPECT_EQ(doc.Height(), 1u + 1000000);
    std::string angles(200000, '<');
    WText tags;
    tags.Parse(angles.c_str());
    EXPECT_EQ(tags.Lines().size(), 1u);
}

TEST(WText, WrapsOnlyAsFarAsAsked) {
    std::string word(1000000, 'x');
    WText doc;
    doc.Parse(word.c_str());
    doc.BeginWrap(2);
    EXPECT_EQ(doc.WrapRows(16), 17u);
    EXPECT_FALSE(doc.Wrapped());
    EXPECT_EQ(doc.WrapRows(UINT32_MAX), 1u + 1000000);
    EXPECT_TRUE(doc.Wrapped());
    // Line by line, the same screen lines as all at once.
    for (const char* source : {"ab cd<b>efghijkl", "a<br>b c d e f g h i j k l", "abcdefgh<b> ijk",
                               " x  y   z<p>q r s t u v w"}) {
        WText stepped;
        stepped.Parse(source);
        stepped.BeginWrap(6);
        for (uint32_t rows = 1; !stepped.Wrapped(); ++rows)
            stepped.WrapRows(rows);
        std::string whole = screenLines(source, 6);
        EXPECT_EQ(screenLinesOf(stepped), whole) << source;
        EXPECT_EQ(stepped.Height(), 2 + std::count(whole.begin(), whole.end(), '|')) << source;
    }
}

// A text parsed as far as it is wrapped, piece by piece, gives the screen
// lines that parsing it whole gives: across pieces that end inside a word,
// a tag, a multibyte character or a line with no break in 200 KB; and the
// first screens need only the first piece.
TEST(WTextTest, LazyParseWrapsAsTheWholeParse) {
    std::string words;
    for (int i = 0; words.size() < 200 * 1024; ++i)
        words += "word" + std::to_string(i) + (i % 7 ? " " : "\n");
    std::string tags;
    for (int i = 0; tags.size() < 200 * 1024; ++i)
        tags += "<b>bold</b> caf\xc3\xa9 x" + std::to_string(i) + (i % 50 ? " " : "<br>") +
                (i % 333 ? "" : "<p>");
    std::string hard(150 * 1024, 'x');
    for (const std::string* source : {&words, &tags, &hard}) {
        for (uint32_t width : {2u, 17u, 60u}) {
            WText lazy;
            lazy.BeginParse(source->c_str());
            lazy.BeginWrap(width);
            lazy.WrapRows(40);
            if (width == 60) {
                EXPECT_FALSE(lazy.Parsed()) << "the first screens read the whole text";
            }
            lazy.WrapRows(UINT32_MAX);
            EXPECT_TRUE(lazy.Wrapped());
            EXPECT_EQ(screenLinesOf(lazy), screenLines(source->c_str(), width)) << width;
        }
    }
}
