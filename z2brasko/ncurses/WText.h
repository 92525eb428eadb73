// The rich-text document of the text front-end: a source in the small tag
// language parsed into lines of elements (text runs, format marks, line
// ends and breaks), wrapped to a width by inserting breaks, and painted
// into a pad.  Only the line structure reaches the screen.
#pragma once

#include <cstdint>
#include <list>
#include <optional>
#include <string>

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
    void Parse(const char* source);
    void Wrap(uint32_t width);
    void Paint(z2nc::NCursesWindow& pad) const;

    // The lines of the pad: one more than the document's screen lines.
    uint32_t Height() const { return height; }
    const std::list<WTextLine>& Lines() const { return lines; }
    std::string TextOf(const WTextEl& element) const {
        return store.substr(element.begin, element.end - element.begin);
    }

  private:
    void pushLine() { lines.emplace_back(); }
    void place(const WTextEl& element);
    void flush();
    void wrapLine(WTextLine& line, uint32_t width);
    // The store index of the last blank in [begin, end), or npos.
    size_t lastBlank(size_t begin, size_t end) const;

    std::string store;
    std::list<WTextLine> lines;
    uint32_t height = 1;
    const char* runStart = nullptr;
    const char* cur = nullptr;
    const char* tagEnd = nullptr;
    std::optional<WTextEl> openText;
};
