// Parsing the tag language, wrapping lines at blanks or hard, painting.
// Both passes are linear in the text: the scan for a tag's ">" is cached,
// and a wrap splits elements by their offsets into the store.
#include "WText.h"

#include <cctype>
#include <cstring>
#include <iterator>
#include <string_view>

namespace {
// The format element a known tag makes; -1 for the line tags.
int formatKind(const std::string& tag) {
    static const char* const formats[] = {"<b>", "</b>", "<em>", "</em>", "<tt>", "</tt>"};
    for (int k = 0; k < 6; ++k)
        if (tag == formats[k]) return k + 1;
    return -1;
}
} // namespace

void WText::place(const WTextEl& element) {
    std::list<WTextEl>& chain = lines.back().chain;
    chain.insert(std::prev(chain.end()), element);
}

void WText::flush() {
    if (cur != runStart) {
        if (!openText) openText = WTextEl{WTextEl::Text, store.size(), store.size()};
        store.append(runStart, cur);
        openText->end = store.size();
    }
    runStart = cur;
}

void WText::Parse(const char* source) {
    runStart = cur = source;
    openText.reset();
    pushLine();
    // The next ">" at or after cur, or null when there is none.
    const char* nextClose = std::strchr(source, '>');
    while (*cur) {
        if (*cur == '\n') {
            flush();
            if (!openText) openText = WTextEl{WTextEl::Text, store.size(), store.size()};
            store += ' ';
            openText->end = store.size();
            runStart = ++cur;
            continue;
        }
        if (*cur != '<') {
            ++cur;
            continue;
        }
        if (nextClose && nextClose < cur) nextClose = std::strchr(cur, '>');
        if (!nextClose) {
            ++cur;
            continue;
        }
        tagEnd = nextClose;
        std::string tag(cur, tagEnd + 1);
        for (char& c : tag)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        int format = formatKind(tag);
        bool lineTag = tag == "<br>" || tag == "<p>";
        if (format < 0 && !lineTag && tag != "</p>") {
            ++cur;
            continue;
        }
        flush();
        runStart = cur = tagEnd + 1;
        if (tag == "</p>") continue;
        if (openText) {
            place(*openText);
            openText.reset();
        }
        if (format > 0) place(WTextEl{format});
        if (!lineTag) continue;
        pushLine();
        if (tag == "<p>") pushLine();
        while (*cur == '\n')
            ++cur;
        runStart = cur;
    }
    flush();
    if (openText) {
        place(*openText);
        openText.reset();
    }
}

size_t WText::lastBlank(size_t begin, size_t end) const {
    // Searched within the element only: the store before it is not its text.
    size_t at = std::string_view(store).substr(begin, end - begin).rfind(' ');
    return at == std::string_view::npos ? std::string::npos : begin + at;
}

void WText::wrapLine(WTextLine& line, uint32_t width) {
    std::list<WTextEl>& chain = line.chain;
    uint64_t c = 0;
    for (auto it = chain.begin(); it != chain.end();) {
        WTextEl& e = *it;
        c += e.Width();
        if (e.isBreak()) {
            c = 0;
            ++it;
            continue;
        }
        if (c < width) {
            ++it;
            continue;
        }
        // The index in e of the character that would stand in column W - 1.
        uint64_t k = width - 1 - (c - e.Width());
        c = 0;
        if (k == 0 || e.kind != WTextEl::Text) {
            chain.insert(it, WTextEl{WTextEl::BR});
            continue;
        }
        // A blank to break at: in e up to index k - 1, else in an earlier
        // text element of this screen line.
        auto x = chain.end();
        size_t s = 0;
        size_t found = lastBlank(e.begin, e.begin + k);
        if (found != std::string::npos) {
            x = it;
            s = found - e.begin;
        } else {
            for (auto back = it; back != chain.begin();) {
                --back;
                if (back->isBreak()) break;
                if (back->kind != WTextEl::Text || back->end == back->begin) continue;
                size_t blank = lastBlank(back->begin, back->end);
                if (blank != std::string::npos) {
                    x = back;
                    s = blank - back->begin;
                    break;
                }
            }
        }
        if (x == chain.end()) {
            // No blank: a hard cut at k.
            WTextEl rest{WTextEl::Text, e.begin + k, e.end};
            e.end = e.begin + k;
            auto after = std::next(it);
            chain.insert(after, WTextEl{WTextEl::BR});
            it = chain.insert(after, rest);
            continue;
        }
        size_t blank = x->begin + s;
        WTextEl rest{WTextEl::Text, blank + 1, x->end};
        x->end = blank;
        auto after = std::next(x);
        auto next = after;
        if (rest.end > rest.begin) next = chain.insert(after, rest);
        chain.insert(next, WTextEl{WTextEl::BR});
        if (x->end == x->begin) chain.erase(x);
        it = next;
    }
}

void WText::Wrap(uint32_t width) {
    // A screen line holds width - 1 characters and its break: at least one.
    if (width == 1) width = 2;
    for (WTextLine& line : lines) {
        if (width) wrapLine(line, width);
        uint32_t rows = 0;
        for (const WTextEl& e : line.chain)
            if (e.isBreak()) ++rows;
        line.rows = rows;
        height += rows;
    }
}

void WText::Paint(z2nc::NCursesWindow& pad) const {
    pad.clear();
    pad.move(0, 0);
    for (const WTextLine& line : lines) {
        for (const WTextEl& e : line.chain) {
            if (e.kind == WTextEl::Text && e.end > e.begin)
                pad.addstr(store.data() + e.begin, static_cast<int>(e.end - e.begin));
            else if (e.isBreak())
                pad.addch('\n');
        }
    }
}
