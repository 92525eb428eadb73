// Ring of text rows and the attribute codes of a row (see xMultiLineBuf.h).
#include "xMultiLineBuf.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPalette>

// Keeps text rows in a ring of slots and turns bracket codes inside a row into font and colour
// state. Rows are written at pHead and the oldest lies at pTail; the two are equal only when the
// ring is empty, which the counting and walking methods rely on. A drawing pass calls reset() and
// setAttributes() first, then applySpec() for each code, and setAttributes() again to bring the
// change to the painter. Colour digits are looked up in one table shared by the process.
xMultiLineBuf::xMultiLineBuf(int n) : rows_(new QByteArray[n < 2 ? 2 : n]) {
    pFirst = pHead = pTail = rows_.get();
    pLast = pFirst + ((n < 2 ? 2 : n) - 1);
}

xMultiLineBuf::~xMultiLineBuf() = default;

const QByteArray* xMultiLineBuf::putString(const char* s) {
    QByteArray* row = pHead;
    *row = QByteArray(s ? s : "");
    pHead = pHead == pLast ? pFirst : pHead + 1;
    // When the head catches up with the tail, the tail moves on and the oldest row is given up;
    // otherwise a full ring would look empty. With 4 slots, the fourth row brings the head back to
    // slot 0 and pushes the tail to slot 1, leaving 3 rows.
    if (pHead == pTail) pTail = pTail == pLast ? pFirst : pTail + 1;
    return row;
}

int xMultiLineBuf::lineCount() const {
    if (pHead == pTail) return 0;
    if (pHead > pTail) return int(pHead - pTail);
    // The rows wrap past the last slot: those before the head plus those from the tail to the end.
    // Head at 0 and tail at 1 in 4 slots give 0 + 2 + 1 = 3.
    return int((pHead - pFirst) + (pLast - pTail) + 1);
}

const QByteArray* xMultiLineBuf::newest() const {
    if (pHead == pTail) return pHead;
    return pHead == pFirst ? pLast : pHead - 1;
}

const QByteArray* xMultiLineBuf::next(const QByteArray* row, bool wrap) const {
    // With wrap, the step after the newest row leads back to the oldest. Without it only the slots
    // wrap, so the caller must stop at the newest row itself, as nextEntry does.
    if (wrap && (pHead == pTail || row == newest())) return pTail;
    return row == pLast ? pFirst : row + 1;
}

const QByteArray* xMultiLineBuf::prev(const QByteArray* row, bool wrap) const {
    if (pHead == pTail) return pHead;
    if (wrap && row == pTail) return newest();
    return row == pFirst ? pLast : row - 1;
}

const QByteArray* xMultiLineBuf::nextEntry(const QByteArray* row, int* ok) const {
    *ok = pHead != pTail && row != newest();
    return *ok ? next(row, false) : row;
}

const QByteArray* xMultiLineBuf::prevEntry(const QByteArray* row, int* ok) const {
    *ok = pHead != pTail && row != pTail;
    return *ok ? prev(row, false) : row;
}

// Finds the row k places before the newest, with k clamped to the stored rows. The index counts
// from the oldest row, and count is how many rows remain from there through the newest: 10 rows
// and k = 3 give index 6 and count 4.
const QByteArray* xMultiLineBuf::fromNewest(int k, int* index, int* count) const {
    int n = lineCount();
    if (n == 0) {
        *index = *count = 0;
        return pHead;
    }
    if (k < 0) k = 0;
    if (k >= n) k = n - 1;
    *index = n - 1 - k;
    *count = n - *index;
    const QByteArray* row = pTail + *index;
    if (row > pLast) row -= (pLast - pFirst + 1);
    return row;
}

namespace {
// Not const: xSetColorTable overwrites it, and later colour codes use the new values. Colours
// already held in an attribute state are copies and stay as they were.
int colorTable[16][3] = {{0, 0, 0},       {0, 0, 128},   {0, 128, 0},   {0, 128, 128},
                         {128, 0, 0},     {128, 0, 128}, {128, 128, 0}, {204, 204, 204},
                         {128, 128, 128}, {0, 0, 255},   {0, 255, 0},   {0, 255, 255},
                         {255, 0, 0},     {255, 0, 255}, {255, 255, 0}, {255, 255, 255}};

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\v' || c == '\f';
}

// One colour item at row[pos]: sets colour (unless '.'), returns the
// position after it.  An item that is none of the four forms, or a '#'
// without six hexadecimal digits inside the row, leaves the colour as it is.
int gleanColor(const QByteArray& row, int pos, QColor& colour, const QColor& fallback) {
    if (pos >= row.size()) return pos;
    char c = row[pos];
    if (c == '-') {
        colour = fallback;
        return pos + 1;
    }
    if (c == '.') return pos + 1;
    if (c == '#') {
        int v[6];
        for (int i = 0; i < 6; ++i) {
            v[i] = pos + 1 + i < row.size() ? hexValue(row[pos + 1 + i]) : -1;
            if (v[i] < 0) return pos + 1;
        }
        // Each pair of digits makes one channel: "#FF8000" gives 255, 128, 0, and the position
        // moves on by 7.
        colour = QColor(v[0] * 16 + v[1], v[2] * 16 + v[3], v[4] * 16 + v[5]);
        return pos + 7;
    }
    int i = hexValue(c);
    if (i >= 0) colour = QColor(colorTable[i][0], colorTable[i][1], colorTable[i][2]);
    return pos + 1;
}
} // namespace

const int (&xColorTable())[16][3] {
    return colorTable;
}

void xSetColorTable(const int table[16][3]) {
    for (int i = 0; i < 16; ++i)
        for (int j = 0; j < 3; ++j)
            colorTable[i][j] = table[i][j];
}

void xTextAttributes::reset(const QPalette& palette) {
    bold = underline = italic = reverse = strikeout = false;
    sizeStep = 0;
    textLineSpacing = 0;
    fg = palette.color(QPalette::Text);
    bg = palette.color(QPalette::Base);
}

void xTextAttributes::setAttributes(QPainter& painter, const QFont& base) {
    QFont f(base);
    f.setWeight(bold ? 75 : 50);
    f.setItalic(italic);
    f.setUnderline(underline);
    f.setStrikeOut(strikeout);
    painter.setFont(f);
    QFontMetrics m(f);
    // The spacing only grows until the next reset, so a row mixing fonts gets the height of the
    // tallest one set so far.
    if (textLineSpacing < m.lineSpacing()) textLineSpacing = m.lineSpacing();
    textBaseLine = m.ascent();
    // Reverse swaps the colours only on the painter; fg and bg keep their values, so switching it
    // off needs no restoring.
    painter.setPen(reverse ? bg : fg);
    painter.setBackground(reverse ? fg : bg);
}

int xTextAttributes::applySpec(const QByteArray& row, int pos, const QPalette& palette) {
    if (pos >= row.size()) return -1;
    char c = row[pos++];
    switch (c) {
    case 'B':
        bold = true;
        break;
    case 'U':
        underline = true;
        break;
    case 'I':
        italic = true;
        break;
    case 'V':
        reverse = true;
        break;
    case 'S':
        strikeout = true;
        break;
    case 'F':
        ++sizeStep;
        break;
    case 'N':
        bold = underline = italic = reverse = strikeout = false;
        sizeStep = 0;
        fg = palette.color(QPalette::Text);
        bg = palette.color(QPalette::Base);
        break;
    case 'C':
        while (pos < row.size() && isBlank(row[pos]))
            ++pos;
        pos = gleanColor(row, pos, fg, palette.color(QPalette::Text));
        while (pos < row.size() && isBlank(row[pos]))
            ++pos;
        // The second colour is optional: a ']' here leaves the background alone. "C#FF8000 -" sets
        // the text to 255, 128, 0 and the background to the palette's base.
        if (pos < row.size() && row[pos] != ']')
            pos = gleanColor(row, pos, bg, palette.color(QPalette::Base));
        break;
    case '/': {
        char off = pos < row.size() ? row[pos++] : 0;
        switch (off) {
        case 'B':
            bold = false;
            break;
        case 'U':
            underline = false;
            break;
        case 'I':
            italic = false;
            break;
        case 'V':
            reverse = false;
            break;
        case 'S':
            strikeout = false;
            break;
        case 'F':
            --sizeStep;
            break;
        case 'N':
            bold = underline = italic = strikeout = false;
            sizeStep = 0;
            // Shares the colour reset of the next case.
            [[fallthrough]];
        case 'C':
            fg = palette.color(QPalette::Text);
            bg = palette.color(QPalette::Base);
            break;
        default:
            break;
        }
        break;
    }
    case ']':
        // Steps back onto the ']' so that the caller still meets it and ends the bracket there.
        return pos - 1;
    default:
        return -1;
    }
    return pos;
}
