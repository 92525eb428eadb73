// Shortcut marks, text sizes and printable copies over multibyte texts:
// widths count screen columns, which for ASCII are the characters.
#include "labelText.h"

#include <algorithm>
#include <cwchar>
#include <cwctype>

namespace {
// One step through a multibyte text: the character at `pos`, its length in
// bytes (1 for a byte that starts no character) and whether it decoded.
struct Step {
    wchar_t ch;
    size_t length;
    bool valid;
};

// Decodes with the state the caller carries through its loop. The length returned is at least 1,
// so loops that advance by it always end; `pos` must lie inside the text.
Step stepAt(const std::string& text, size_t pos, std::mbstate_t& state) {
    wchar_t ch = 0;
    size_t n = std::mbrtowc(&ch, text.data() + pos, text.size() - pos, &state);
    if (n == static_cast<size_t>(-1) || n == static_cast<size_t>(-2)) {
        // After a failed or incomplete sequence the state is of no more use; a fresh one lets
        // decoding resume at the next byte.
        state = std::mbstate_t();
        return {static_cast<wchar_t>(static_cast<unsigned char>(text[pos])), 1, false};
    }
    // mbrtowc reports 0 for a NUL, which still takes one byte of the string.
    if (n == 0) return {L'\0', 1, true};
    return {ch, n, true};
}

int columnsOf(const Step& step) {
    if (!step.valid) return 1;
    int w = ::wcwidth(step.ch);
    // wcwidth answers -1 for an unprintable character, counted here as the one column of its "?"
    // replacement.
    return w < 0 ? 1 : w;
}
} // namespace

void StripShortcut(std::string& text) {
    text.erase(std::remove(text.begin(), text.end(), '&'), text.end());
}

NCSize TextSize(const std::string& text, int room) {
    // With room 5, full is 4: in "abcdef" the "e" arrives at w 4, completes a line of 5 columns
    // and starts the next, so the result is 2 lines by 5 columns.
    const int full = std::max(room, 2) - 1;
    int w = 0;
    int n = 1;
    int m = 1;
    std::mbstate_t state{};
    for (size_t pos = 0; pos < text.size();) {
        Step step = stepAt(text, pos, state);
        pos += step.length;
        bool newline = step.valid && step.ch == L'\n';
        // A newline counts as a column of its line, and a zero-width character counts as one here,
        // unlike in textColumns.
        int c = w + (newline ? 1 : std::max(columnsOf(step), 1));
        if (w >= full || newline) {
            ++n;
            m = std::max(m, c);
            c = 0;
        }
        w = c;
    }
    return NCSize(static_cast<uint32_t>(n), static_cast<uint32_t>(std::max(m, w)));
}

std::string printableText(const std::string& text, bool keepNewlines) {
    std::string out;
    out.reserve(text.size());
    std::mbstate_t state{};
    for (size_t pos = 0; pos < text.size();) {
        Step step = stepAt(text, pos, state);
        if (step.valid && keepNewlines && step.ch == L'\n')
            out += '\n';
        else if (step.valid && step.ch != L'\0' && std::iswprint(static_cast<wint_t>(step.ch)))
            out.append(text, pos, step.length);
        else
            out += '?';
        pos += step.length;
    }
    return out;
}

int textColumns(const std::string& text) {
    int columns = 0;
    std::mbstate_t state{};
    for (size_t pos = 0; pos < text.size();) {
        Step step = stepAt(text, pos, state);
        pos += step.length;
        columns += columnsOf(step);
    }
    return columns;
}

std::string cutToColumns(const std::string& text, int columns) {
    std::string out;
    int used = 0;
    std::mbstate_t state{};
    for (size_t pos = 0; pos < text.size();) {
        Step step = stepAt(text, pos, state);
        used += columnsOf(step);
        // The test comes before the append, so a double-width character that would straddle the
        // limit is left out whole. Zero-width marks after a full line still fit.
        if (used > columns) break;
        out.append(text, pos, step.length);
        pos += step.length;
    }
    return out;
}
