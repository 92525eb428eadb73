// Attribute translation both ways (see zPelAttributes.h).
#include "zPelAttributes.h"

#include <QTextCodec>

#include <cstdio>
#include <cstring>

#include "xMultiLineBuf.h"
#include "xMultiLineWin.h"

// Translates text attributes between the control codes sent over IRC and the bracket markup of the
// text window. translateAttributes handles received text; translateEscapes handles typed backslash
// escapes and calls parseAttr for each one that is not a doubled backslash. decodeReceived settles
// the character encoding, and withoutUndrawn strips control bytes without making markup. The
// colour tables hold RGB values, and the markup refers to a colour by one hex digit. On/off states
// belong to a single translateAttributes call, so each text starts with its attributes off.
const int zPelStandardColors[16][3] = {
    {0, 0, 0},     {0, 0, 128},     {0, 128, 0},     {0, 128, 128},  {128, 0, 0}, {128, 0, 128},
    {128, 128, 0}, {204, 204, 204}, {128, 128, 128}, {0, 0, 255},    {0, 255, 0}, {0, 255, 255},
    {255, 0, 0},   {255, 0, 255},   {255, 255, 0},   {255, 255, 255}};
// The same digit means another colour here: 1 is black, but dark blue in the standard table.
const int zPelMircColors[16][3] = {
    {255, 255, 255}, {0, 0, 0},     {0, 0, 100},     {0, 180, 0},    {180, 0, 0},   {128, 100, 0},
    {128, 0, 128},   {220, 145, 0}, {255, 255, 0},   {138, 255, 0},  {0, 128, 128}, {0, 255, 255},
    {0, 0, 255},     {255, 0, 255}, {128, 128, 128}, {190, 190, 190}};

void selectColorTable(xMultiLineWin*, bool mircColors) {
    xSetColorTable(mircColors ? zPelMircColors : zPelStandardColors);
}

QByteArray decodeReceived(const QByteArray& bytes) {
    bool ascii = true;
    for (char c : bytes)
        if (uchar(c) >= 0x80) {
            ascii = false;
            break;
        }
    if (ascii) return bytes;
    QTextCodec::ConverterState state;
    QTextCodec::codecForMib(106)->toUnicode(bytes.constData(), bytes.size(), &state);
    // remainingChars catches a sequence cut off at the end, which is not counted as invalid. Text
    // that fails either test is reread as Latin-1, so a lone E9 becomes C3 A9.
    if (state.invalidChars == 0 && state.remainingChars == 0) return bytes;
    return QString::fromLatin1(bytes).toUtf8();
}

namespace {
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}
char upper(char c) {
    return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
}
const char hexDigits[] = "0123456789abcdef";
// The codes that become markup, and how many of them one text may have:
// thousands of nested codes would cost the text window far more than the
// text they colour.
const char attributeCodes[] = "\x02\x03\x06\x0f\x16\x1f";
constexpr int maxAttributeCodes = 256;

int hexValue(char c) {
    c = upper(c);
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Up to two digits at text[i]; i moves past them.
int number(const QByteArray& text, int& i) {
    int v = 0;
    // A third digit is left as text: "123" gives 12 and the '3' is shown.
    for (int k = 0; k < 2 && i < text.size() && isDigit(text[i]); ++k)
        v = v * 10 + text[i++] - '0';
    return v;
}

void toggle(bool* states, int index, QByteArray& out, const char* on, const char* off) {
    states[index] = !states[index];
    out += states[index] ? on : off;
}
} // namespace

QByteArray translateAttributes(const QByteArray& text) {
    // Indexed by control code, or by letter minus 64, so 0x02 and 'B' (66 - 64 = 2) switch the
    // same state. The 256 places cover any index that went through uchar.
    bool states[256] = {};
    QByteArray out;
    out.reserve(text.size() + 16);
    const int n = text.size();
    int codes = 0;
    for (int i = 0; i < n; ++i) {
        const char c = text[i];
        // Remembers where this character's output starts, so that a code beyond the bound can be
        // cut off whole.
        const int mark = out.size();
        switch (c) {
        case '[':
            // Literal brackets and backslashes are escaped, or the window would read them as
            // markup.
            out += "\\[";
            break;
        case '\\':
            out += "\\\\";
            break;
        case 0x06: {
            out += '[';
            if (++i >= n) {
                out += ']';
                break;
            }
            const char x = text[i++];
            const int close = text.indexOf('\x06', i);
            // Without a closing 0x06 the code runs to the end of the text.
            const int stop = close < 0 ? n : close;
            if (x == 'C' || x == 'c') {
                if (stop == i) {
                    out += '/';
                    out += x;
                } else {
                    out += x;
                    out += text.mid(i, stop - i);
                }
            } else {
                const char X = upper(x);
                // A character below '@' wraps round instead of going negative: '1' gives 49 - 64 =
                // -15, which becomes 241.
                const int index = uchar(X - 64);
                // '-' and '+' set the state outright; without a sign it flips. 0x06 "B+" 0x06 thus
                // gives "[B]" even when bold is already on.
                if (i < stop && text[i] == '-') {
                    states[index] = false;
                    ++i;
                } else if (i < stop && text[i] == '+') {
                    states[index] = true;
                    ++i;
                } else {
                    states[index] = !states[index];
                }
                if (!states[index]) out += '/';
                out += X;
                out += text.mid(i, stop - i);
            }
            out += ']';
            i = stop; // the closing 0x06 (or the end) is dropped
            break;
        }
        case 0x02:
            toggle(states, 2, out, "[B]", "[/B]");
            break;
        case 0x16:
            toggle(states, 22, out, "[V]", "[/V]");
            break;
        case 0x1F:
            toggle(states, 31, out, "[U]", "[/U]");
            break;
        case 0x0F:
            out += "[N]";
            // Forgetting the states makes the next 0x02 open bold again instead of closing it.
            for (bool& s : states)
                s = false;
            break;
        case 0x03: {
            out += '[';
            // A colour code with no digit after it ends the colour.
            if (i + 1 >= n || !isDigit(text[i + 1])) {
                out += "/C]";
                break;
            }
            ++i;
            const int f = number(text, i);
            out += "C ";
            // The remainder keeps the number within the 16 colours: 17 becomes '1'. 0x03 "04,12x"
            // gives "[C 4 c]" and then the 'x'.
            out += hexDigits[f % 16];
            if (i < n && text[i] == ',' && i + 1 < n && isDigit(text[i + 1])) {
                ++i;
                const int b = number(text, i);
                out += ' ';
                out += hexDigits[b % 16];
            } else {
                // A comma with no digit behind it is dropped, and '.' stands in for the
                // background: 0x03 "4,hi" gives "[C 4 .]hi".
                if (i < n && text[i] == ',') ++i;
                out += " .";
            }
            out += ']';
            // number() stopped on the first unread character; stepping back lets the loop's ++i
            // land on it.
            --i;
            break;
        }
        case '\r':
        case 0x01:
            break;
        default:
            // Control bytes no rule takes (italic among them) have no glyph.
            if (uchar(c) >= 0x20 || c == '\n' || c == '\t') out += c;
        }
        // Past the bound a code and its parameters are still read, so they
        // do not show as text, but they draw nothing.
        if (std::strchr(attributeCodes, c) && c && ++codes > maxAttributeCodes) out.truncate(mark);
    }
    return out;
}

QByteArray withoutUndrawn(const QByteArray& text) {
    QByteArray out;
    out.reserve(text.size());
    // The cast matters: where char is signed, bytes of UTF-8 sequences would compare as negative
    // and be dropped.
    for (const char c : text)
        if (uchar(c) >= 0x20 || c == '\n' || c == '\t') out += c;
    return out;
}

// The cursor enters on the character after the backslash and leaves behind the last one consumed.
// At the end of the text it does not move and the result is empty.
QByteArray parseAttr(const char** cursor, const char* end, bool mircMode, bool ctcp2) {
    const char* p = *cursor;
    QByteArray out;
    if (p >= end) return out;
    const char letter = upper(*p++);
    auto ctcp2Code = [&](char l) {
        out += '\x06';
        out += l;
        out += '\x06';
    };
    switch (letter) {
    case 'B':
        ctcp2 ? ctcp2Code('B') : void(out += '\x02');
        break;
    case 'U':
        ctcp2 ? ctcp2Code('U') : void(out += '\x1F');
        break;
    case 'V':
        ctcp2 ? ctcp2Code('V') : void(out += '\x16');
        break;
    case 'N':
        ctcp2 ? ctcp2Code('N') : void(out += '\x0F');
        break;
    case 'C': {
        if (p < end && upper(*p) == 'X') {
            ++p;
            // Colours follow mircMode alone; without it they take the 0x06 form whatever ctcp2
            // says.
            if (mircMode)
                out += '\x03';
            else
                ctcp2Code('C');
            break;
        }
        // One item: a character, or '#' and six more (as far as the text goes).
        auto item = [&]() {
            const char* start = p;
            if (p < end) p += *p == '#' ? std::min<long>(7, end - p) : 1;
            return QByteArray(start, int(p - start));
        };
        // The order counts, since each call moves p: "4c" gives foreground '4' and background 'c'.
        const QByteArray fg = item(), bg = item();
        if (mircMode) {
            // A '#' colour has no mIRC number: it is left out.
            const int f = fg.isEmpty() ? -1 : hexValue(fg[0]);
            if (f >= 0 && fg.size() == 1) {
                char digits[8];
                // Two digits are always written, so that a digit in the text behind is not read as
                // part of the colour. "\C4.5" becomes 0x03 "04" and then the text "5"; '.' is no
                // hex digit and yields no background.
                std::snprintf(digits, sizeof digits, "\x03%02d", f);
                out += digits;
                const int b = bg.size() == 1 ? hexValue(bg[0]) : -1;
                if (b >= 0) {
                    std::snprintf(digits, sizeof digits, ",%02d", b);
                    out += digits;
                }
            }
        } else {
            // The literal is split because "\x06C" would be read as the single character 0x6C.
            out += "\x06"
                   "C";
            out += fg;
            out += bg;
            out += '\x06';
        }
        break;
    }
    default:
        // The character is taken from the text, not from letter, so its case is kept: "\q" gives
        // "q".
        out += p[-1]; // no attribute letter: the letter stays
    }
    *cursor = p;
    return out;
}

QByteArray translateEscapes(const QByteArray& text, bool mircMode, bool ctcp2) {
    const char* p = text.constData();
    const char* end = p + text.size();
    while (p < end &&
           (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\v' || *p == '\f'))
        ++p;
    QByteArray out;
    while (p < end) {
        if (*p != '\\') {
            out += *p++;
            continue;
        }
        // A lone backslash at the very end is dropped.
        if (++p >= end) break;
        if (*p == '\\') {
            out += '\\';
            ++p;
            continue;
        }
        out += parseAttr(&p, end, mircMode, ctcp2);
    }
    return out;
}
