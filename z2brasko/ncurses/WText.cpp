// Parsing the tag language, wrapping lines at blanks or hard, painting.
// Both passes are linear in the text: the scan for a tag's ">" is cached,
// and a wrap splits elements by their offsets into the store.  A lazy
// parse reads the source in pieces as wrapping needs them.
#include "WText.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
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

namespace {
// What one step of a lazy parse reads: far more than a screen needs.
constexpr size_t parsePiece = 64 * 1024;
} // namespace

void WText::Parse(const char* source) {
    BeginParse(source);
    while (!parsed)
        parseSome(SIZE_MAX);
}

void WText::BeginParse(const char* source) {
    BeginParse(source, std::strlen(source));
}

void WText::BeginParse(const char* source, size_t length) {
    runStart = cur = source;
    openText.reset();
    nextClose = nullptr;
    closeSearched = false;
    parsed = false;
    // The store never holds more than the source: one allocation.
    store.reserve(store.size() + length);
    pushLine();
}

void WText::feedLastLine() {
    std::list<WTextEl>& chain = line->chain;
    auto before = at == chain.begin() ? chain.end() : std::prev(at);
    parseSome(parsePiece);
    auto first = before == chain.end() ? chain.begin() : std::next(before);
    // A screen line that started at the line's end starts with the piece.
    if (!rowStarts.empty() && rowStarts.back() == at) rowStarts.back() = first;
    at = first;
}

void WText::parseSome(size_t budget) {
    const size_t before = lines.size();
    const char* const from = cur;
    while (*cur && lines.size() == before) {
        // A piece ends before a character, not inside one.
        if (static_cast<size_t>(cur - from) >= budget && static_cast<unsigned char>(*cur) < 0x80)
            break;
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
        if (!closeSearched || (nextClose && nextClose < cur)) {
            nextClose = std::strchr(cur, '>');
            closeSearched = true;
        }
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
    if (!*cur) parsed = true;
}

size_t WText::lastBlank(size_t begin, size_t end) const {
    // Searched within the element only: the store before it is not its text.
    size_t at = std::string_view(store).substr(begin, end - begin).rfind(' ');
    return at == std::string_view::npos ? std::string::npos : begin + at;
}

bool WText::wrapStep() {
    std::list<WTextEl>& chain = line->chain;
    auto& it = at;
    WTextEl& e = *it;
    uint64_t& c = column;
    const uint32_t width = wrapWidth;
    c += e.Width();
    if (e.isBreak()) {
        c = 0;
        ++lineRows;
        ++it;
        return it != chain.end();
    }
    if (width == 0 || c < width) {
        ++it;
        return false;
    }
    // The index in e of the character that would stand in column W - 1.
    uint64_t k = width - 1 - (c - e.Width());
    c = 0;
    if (k == 0 || e.kind != WTextEl::Text) {
        chain.insert(it, WTextEl{WTextEl::BR});
        ++lineRows;
        return true;
    }
    // A blank to break at: in e up to index k - 1, else in an earlier text
    // element of this screen line.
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
    ++lineRows;
    if (x == chain.end()) {
        // No blank: a hard cut at k.
        WTextEl rest{WTextEl::Text, e.begin + k, e.end};
        e.end = e.begin + k;
        auto after = std::next(it);
        chain.insert(after, WTextEl{WTextEl::BR});
        it = chain.insert(after, rest);
        return true;
    }
    size_t blank = x->begin + s;
    WTextEl rest{WTextEl::Text, blank + 1, x->end};
    x->end = blank;
    auto after = std::next(x);
    auto next = after;
    if (rest.end > rest.begin) next = chain.insert(after, rest);
    auto lineEnd = chain.insert(next, WTextEl{WTextEl::BR});
    if (x->end == x->begin) {
        // The screen line that started with x starts with its break now.
        if (!rowStarts.empty() && rowStarts.back() == x) rowStarts.back() = lineEnd;
        chain.erase(x);
    }
    it = next;
    return true;
}

void WText::Wrap(uint32_t width) {
    BeginWrap(width);
    WrapRows(UINT32_MAX);
}

void WText::BeginWrap(uint32_t width) {
    // A screen line holds width - 1 characters and its break: at least one.
    wrapWidth = width == 1 ? 2 : width;
    rowStarts.clear();
    height = 1;
    column = 0;
    lineRows = 0;
    line = lines.begin();
    if (line == lines.end()) return;
    at = line->chain.begin();
    rowStarts.push_back(at);
}

uint32_t WText::WrapRows(uint32_t rows) {
    // Every chain ends in a break, which ends its last screen line.
    while (line != lines.end() && rowStarts.size() < rows) {
        // The end of the last line is its end only once the source is read.
        if (!parsed && std::next(line) == lines.end() && std::next(at) == line->chain.end()) {
            feedLastLine();
            continue;
        }
        bool starts = wrapStep();
        if (at == line->chain.end()) {
            line->rows = lineRows;
            height += lineRows;
            lineRows = 0;
            column = 0;
            if (++line == lines.end()) break;
            at = line->chain.begin();
            starts = true;
        }
        if (starts) rowStarts.push_back(at);
    }
    return Height();
}

void WText::PaintRows(z2nc::NCursesWindow& window, uint32_t row, uint32_t column) const {
    window.erase();
    int rows = window.height();
    for (int r = 0; r < rows && row + static_cast<size_t>(r) < rowStarts.size(); ++r) {
        window.move(r, 0);
        size_t skip = column;
        for (auto it = rowStarts[row + static_cast<size_t>(r)]; !it->isBreak(); ++it) {
            if (it->kind != WTextEl::Text) continue;
            size_t begin = it->begin + std::min(skip, it->end - it->begin);
            skip -= begin - it->begin;
            if (begin < it->end)
                window.addstr(store.data() + begin, static_cast<int>(it->end - begin));
        }
    }
}
