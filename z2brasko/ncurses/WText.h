// The rich-text document of the text front-end: a source in the small tag
// language parsed into lines of elements (text runs, format marks, line
// ends and breaks), wrapped to a width by inserting breaks, and painted
// into a pad.  Only the line structure reaches the screen.
#pragma once

#include <cstdint>
#include <list>
#include <optional>
#include <string>
#include <vector>

#include "NCursesWindow.h"

// One element; a text element's characters are a range of the document's
// store, so splitting one never copies the rest of the text.
struct WTextEl {
    enum Kind : int32_t {
        Text = 0,
        BoldOn = 1,
        BoldOff = 2,
        EmOn = 3,
        EmOff = 4,
        TtOn = 5,
        TtOff = 6,
        Eol = 7,
        BR = 8,
    };
    int32_t kind;
    size_t begin = 0;
    size_t end = 0;

    bool isBreak() const { return kind == Eol || kind == BR; }
    uint32_t Width() const {
        if (kind == Text) return static_cast<uint32_t>(end - begin);
        return isBreak() ? 1 : 0;
    }
};

// A line of the source as the tags divide it; its chain ends in its end.
struct WTextLine {
    WTextLine() { chain.push_back(WTextEl{WTextEl::Eol}); }
    uint32_t rows = 1;
    std::list<WTextEl> chain;
};

class WText {
  public:
    // Parses the whole source.
    void Parse(const char* source);
    // Starts parsing: lines are parsed as wrapping reaches them, so a long
    // text costs only what is shown.  The source must outlive the parse;
    // its length, where the caller knows it, saves counting it.
    void BeginParse(const char* source);
    void BeginParse(const char* source, size_t length);
    bool Parsed() const { return parsed; }
    // Wraps the whole document.
    void Wrap(uint32_t width);
    // Wrapping as far as it is needed: BeginWrap, then WrapRows for at
    // least `rows` screen lines (all there are when fewer); the height so
    // far.
    void BeginWrap(uint32_t width);
    uint32_t WrapRows(uint32_t rows);
    bool Wrapped() const { return parsed && line == lines.end(); }
    // Paints the screen lines from `row` on into the whole window, each
    // from its `column`: only what the window shows is ever drawn.
    void PaintRows(z2nc::NCursesWindow& window, uint32_t row, uint32_t column) const;

    // The lines of the pad: one more than the document's screen lines
    // wrapped so far.
    uint32_t Height() const {
        return Wrapped() ? height : static_cast<uint32_t>(rowStarts.size()) + 1;
    }
    const std::list<WTextLine>& Lines() const { return lines; }
    std::string TextOf(const WTextEl& element) const {
        return store.substr(element.begin, element.end - element.begin);
    }

  private:
    void pushLine() { lines.emplace_back(); }
    // Parses on until one more line begins, about `budget` bytes are read
    // or the source ends; what was read is in the last line then.
    void parseSome(size_t budget);
    // Wrapping has reached the end of what is parsed of the last line: the
    // next piece is parsed and wrapping goes on at its start.
    void feedLastLine();
    void place(const WTextEl& element);
    void flush();
    // Wraps at the element `at` of the current line; true when a screen
    // line starts at `at` afterwards.
    bool wrapStep();
    // The store index of the last blank in [begin, end), or npos.
    size_t lastBlank(size_t begin, size_t end) const;

    std::string store;
    std::list<WTextLine> lines;
    // Where each screen line starts, found while wrapping.
    std::vector<std::list<WTextEl>::const_iterator> rowStarts;
    // Where wrapping goes on: the line, its element and the columns taken
    // of the screen line that element is in.
    uint32_t wrapWidth = 0;
    std::list<WTextLine>::iterator line = lines.end();
    std::list<WTextEl>::iterator at;
    uint64_t column = 0;
    uint32_t lineRows = 0;
    uint32_t height = 1;
    const char* runStart = nullptr;
    const char* cur = nullptr;
    const char* tagEnd = nullptr;
    std::optional<WTextEl> openText;
    // The next ">" at or after cur, or null when there is none; searched
    // for when a "<" comes.
    const char* nextClose = nullptr;
    bool closeSearched = false;
    bool parsed = true;
};
