// Input, scrolling, drawing and word selection of the text window.
#include "xMultiLineWin.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>

#include "xLook.h"
#include "xMaxCharWidth.h"
#include "xResources.h"

namespace {
// Breaks each text into rows that fit the window's columns, stores them in the inherited ring, and
// draws the visible part by reading the codes kept in the rows. putString() collects words,
// putWord() places them and flushRow() stores a finished row and lets the view follow. botLineOfs
// is the shared scroll position: one past the line at the bottom, counted from the oldest row.
// Scrolling changes it, and painting and double clicks derive the top row from it by the same
// formula, so these must change together.
const char* builtInLines[] = {
    "*MultiLine.Window.Font.Family: Fixed", "*MultiLine.Window.HighColor: white",
    "*MultiLine.Window.TextColor: grey72", "*MultiLine.Window.Background: #001bbd", nullptr};

bool isBlank(unsigned char c) {
    return c == ' ' || c == '\t' || c == '\v' || c == '\f';
}
// Wrapping counts characters: UTF-8 continuation bytes add nothing.
int charWeight(unsigned char c) {
    return (c & 0xC0) == 0x80 ? 0 : 1;
}
// Bytes in the UTF-8 character at i, which must lie inside the row: the first byte plus its
// continuation bytes, so C3 A9 gives 2.
int charLength(const QByteArray& row, int i) {
    int n = 1;
    while (i + n < row.size() && (uchar(row[i + n]) & 0xC0) == 0x80)
        ++n;
    return n;
}
int widthOf(const QFontMetrics& m, const QByteArray& row, int i, int len) {
    return m.horizontalAdvance(QString::fromUtf8(row.constData() + i, len));
}
bool isWordChar(unsigned char c) {
    // The test for zero is needed because strchr also finds the terminating null. Bytes from 0x80
    // up are not word characters, so a non-ASCII letter ends a word.
    return (c < 0x80 && std::isalnum(c)) || (c && std::strchr("#[](){}~-^'_`", c));
}
} // namespace

xMultiLineWin::xMultiLineWin(const xWidgetResInfo* pPRes, QWidget* parent, const char* name,
                             int cols, int rows, int bufLen)
    : QWidget(parent), xMultiLineBuf(bufLen), path_(pPRes, "multiline.window", "MultiLine.Window"),
      rows_(rows), cols_(cols), bufLen_(bufLen < 2 ? 2 : bufLen) {
    if (name) setObjectName(name);
    // The built-in defaults are handed over before the palette and font are looked up below.
    if (xResources* db = xResources::instance()) db->setWdgetInit(builtInLines);
    setDefPalette(this, &path_);
    setDefFont(this, &path_);
    setFocusPolicy(Qt::NoFocus);
    // Empty rows show the window's own background, not the parent's.
    setAutoFillBackground(true);
    baseFont_ = font();
    QFontMetrics m(font());
    const int mw = xMaxCharWidth(font());
    setGeometry(0, 0, cols * mw + 4, rows * m.lineSpacing());
    setSizeIncrement(mw, m.lineSpacing());
    setMinimumSize(10 * mw, 3 * m.lineSpacing());
}

// Splits one text into rows and gives back null for every text, since it may fill several rows or
// none. Words, escapes and bracket codes are gathered separately; only visible characters count
// towards the width. Line breaks in the text are dropped.
const QByteArray* xMultiLineWin::putString(const char* text) {
    if (!text) return nullptr;
    const int before = lineCount();
    QByteArray row, word, spec;
    int chCnt = 0;
    bool escape = false, inSpec = false;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text);; ++p) {
        unsigned char c = *p;
        if (c == '\r' || c == '\n') continue;
        if (inSpec) {
            if (c == 0) {
                // The text ended inside a bracket. The added backslash makes the '[' draw as plain
                // text: "abc[B" is stored as "abc\[B" before its end marker.
                row += '\\';
                row += spec;
                putWord(row, word, chCnt, 0);
                break;
            }
            spec += char(c);
            if (c == ']') {
                // A closed code goes straight into the row, uncounted, because it takes no width
                // on screen.
                row += spec;
                spec.clear();
                inSpec = false;
            }
            continue;
        }
        if (escape) {
            escape = false;
            if (!isBlank(c) && c != 0) {
                word += char(c);
                chCnt += charWeight(c);
                continue;
            }
        } else if (c == '\\') {
            // The backslash stays in the stored word, so that painting knows to take the next
            // character literally, but it is not counted: "a\[b" counts as 3.
            word += '\\';
            escape = true;
            continue;
        }
        if (isBlank(c) || c == 0) {
            if (c == '\t') c = ' ';
            if (c) {
                word += char(c);
                // A blank belongs to the word before it and is counted before the word is placed.
                ++chCnt;
            }
            putWord(row, word, chCnt, char(c));
            if (!c) break;
            continue;
        }
        if (c == '[') {
            putWord(row, word, chCnt, '[');
            inSpec = true;
            spec = "[";
            continue;
        }
        word += char(c);
        chCnt += charWeight(c);
    }
    const int now = lineCount();
    // A full ring drops a row for each one it takes, so its count stays put and no signal goes
    // out.
    if (now != before) emit linesUsedChanged(now);
    if (now <= rows_) updateImage(now - before);
    return nullptr;
}

// Adds the word to the row, or stores the row and starts a new one with the word. chCnt already
// includes the word, and must stay below cols_ for it to fit. With 10 columns, "hello " makes 6
// and fits; "world" makes 11, so "hello " is stored and "world" opens the next row with a count of
// 5. A word longer than the window is not cut.
void xMultiLineWin::putWord(QByteArray& row, QByteArray& word, int& chCnt, char delimiter) {
    if (chCnt < cols_) {
        row += word;
    } else {
        // The text ends with nothing left to carry over, so the marker must go on this row; there
        // will be no later one. The byte 0xFF never occurs in UTF-8 text.
        if (delimiter == 0 && word.isEmpty()) row += xEndOfMessage;
        flushRow(row);
        row = word;
        chCnt = 0;
        for (char c : word)
            chCnt += charWeight(uchar(c));
    }
    word.clear();
    if (delimiter == 0 && !row.isEmpty()) {
        if (!row.endsWith(xEndOfMessage)) {
            row += xEndOfMessage;
            flushRow(row);
        }
        row.clear();
    }
}

void xMultiLineWin::flushRow(const QByteArray& row) {
    const int n = lineCount();
    // A short window scrolled "back" shows its newest row already; it keeps
    // following instead of pointing one row past the newest.
    if (n < rows_ || botLineOfs >= n) botLineOfs = std::min(n + 1, bufLen_ - 1);
    // The qualified call reaches the ring's own method; a plain one would enter the override and
    // start splitting again.
    xMultiLineBuf::putString(row.constData());
    // The picture moves up a row: one update of the window, which Qt joins
    // with the others of this turn, so a flood repaints once, not per row.
    if (testForScroll() && isVisible()) update(0, 0, width(), height());
}

bool xMultiLineWin::testForScroll() const {
    const int n = lineCount();
    // True when the picture shifts: the view follows the newest row, or the ring is full, where
    // dropping the oldest row moves every line up by one even in a view scrolled back.
    return (n > rows_ && botLineOfs == n) || n >= bufLen_ - 1;
}

void xMultiLineWin::scrollWindow(int n) {
    const int old = botLineOfs;
    if (n < 0)
        botLineOfs = std::max(botLineOfs + n, rows_);
    else
        botLineOfs = std::min(botLineOfs + n, lineCount());
    scrollWindowImage(botLineOfs - old);
}

void xMultiLineWin::scrollToLine(int line) {
    scrollWindow(line - (botLineOfs - rows_));
}

void xMultiLineWin::scrollWindowImage(int n) {
    if (n == 0 || !isVisible()) return;
    QFontMetrics m(font());
    const int ls = m.lineSpacing(), w = xMaxCharWidth(font()) * cols_;
    // Nothing now on screen would remain visible, so there are no pixels worth moving.
    if (std::abs(n) >= rows_) {
        update(0, 0, w, rows_ * ls);
        return;
    }
    // Qt moves the pixels now and repaints the uncovered band in the next
    // turn of the event loop.
    scroll(0, -n * ls, QRect(0, 0, w, rows_ * ls));
}

void xMultiLineWin::updateImage(int n) {
    if (n <= 0 || !isVisible()) return;
    QFontMetrics m(font());
    const int ls = m.lineSpacing();
    // Repaints just the last n lines above botLineOfs. Line numbers equal screen rows here because
    // putString calls this only while all lines fit.
    update(0, (botLineOfs - n) * ls, xMaxCharWidth(font()) * cols_, n * ls);
}

void xMultiLineWin::resizeEvent(QResizeEvent* e) {
    if (e->size().isValid()) {
        QFontMetrics m(font());
        rows_ = e->size().height() / m.lineSpacing();
        const int mw = xMaxCharWidth(font());
        cols_ = e->size().width() / mw;
        const QSize snapped(cols_ * mw + 2, rows_ * m.lineSpacing());
        // This resize enters the handler again. The 2 extra pixels are the left margin of the
        // text; as long as they are less than a character's width, the second pass finds the same
        // columns and stops.
        if (e->size() != snapped) resize(snapped);
        emit changePageSize(rows_);
    }
    QWidget::resizeEvent(e);
}

void xMultiLineWin::paintEvent(QPaintEvent* e) {
    QPainter painter(this);
    painter.setBackgroundMode(Qt::OpaqueMode);
    const QPalette& pal = palette();
    xTextAttributes st;
    st.reset(pal);
    st.setAttributes(painter, baseFont_);
    // Distance of the top row from the newest. With 100 lines, 20 rows and botLineOfs at 100 it is
    // 19, so drawing starts at index 80. fromNewest clamps it when fewer lines are stored.
    int k = std::max(lineCount() - botLineOfs - 1 + rows_, 0);
    int index = 0, count = 0;
    const QByteArray* row = fromNewest(k, &index, &count);
    const QRect area = e->rect();
    int y = 0;
    bool ended = false;
    for (int r = 0; r < count; ++r) {
        // Attributes run on across the rows of one message and are dropped only after its end
        // marker.
        if (ended) {
            st.reset(pal);
            st.setAttributes(painter, baseFont_);
        }
        ended = false;
        int x = 2;
        bool skipping = false;
        const bool drawn = y + st.textLineSpacing >= area.top() && y <= area.bottom();
        // A row outside the area, or its part past the right edge, is only
        // read for its attributes: measuring and drawing every character of
        // an unbroken 8 KiB word took tens of milliseconds per repaint.
        auto draw = [&](int i, int len) {
            if (!drawn || x > area.right()) return;
            const QString ch = QString::fromUtf8(row->constData() + i, len);
            // The opaque background mode fills behind the characters, which makes reverse and
            // background colours show.
            painter.drawText(x, y + st.textBaseLine, ch);
            x += painter.fontMetrics().horizontalAdvance(ch);
        };
        for (int i = 0; i < row->size();) {
            const char c = (*row)[i];
            if (c == xEndOfMessage) {
                ended = true;
                break;
            }
            if (c == '\\') {
                if (i + 1 >= row->size()) break;
                const int len = charLength(*row, i + 1);
                draw(i + 1, len);
                i += 1 + len;
                continue;
            }
            if (c == '[') {
                const int after = st.applySpec(*row, i + 1, pal);
                if (after < 0) {
                    draw(i, 1);
                    ++i;
                    skipping = false;
                } else {
                    // Only the first code in a bracket is read; the rest is skipped up to the ']',
                    // where the new state reaches the painter.
                    i = after;
                    skipping = true;
                }
                continue;
            }
            if (skipping) {
                if (c == ']') {
                    st.setAttributes(painter, baseFont_);
                    skipping = false;
                }
                ++i;
                continue;
            }
            const int len = charLength(*row, i);
            draw(i, len);
            i += len;
        }
        // Rows further down cannot affect those above, so reading stops; rows above the area still
        // had to be read for their attributes.
        if (y > area.bottom()) break;
        y += st.textLineSpacing;
        int ok = 0;
        row = nextEntry(row, &ok);
        if (!ok) break;
    }
}

// Finds the row and character under the pointer, then widens the hit to a word and emits it.
// Bracket codes take no width, and of an escaped pair only the second character does, as in
// painting.
void xMultiLineWin::mouseDoubleClickEvent(QMouseEvent* e) {
    QFontMetrics m(baseFont_);
    const int ls = m.lineSpacing();
    int k = std::max(lineCount() - botLineOfs - 1 + rows_, 0);
    int index = 0, count = 0;
    const QByteArray* row = fromNewest(k, &index, &count);
    int hitRow = -1;
    for (int i = 0; i < count; ++i)
        if (e->pos().y() >= i * ls && e->pos().y() <= (i + 1) * ls) {
            // Neighbouring rows share a border pixel; the first match gives it to the upper one.
            hitRow = i;
            break;
        }
    if (hitRow < 0) return;
    for (int i = 0; i < hitRow; ++i) {
        int ok = 0;
        row = nextEntry(row, &ok);
    }
    const QByteArray& r = *row;
    int x = 2, hit = -1, afterBracket = 0;
    bool inSpec = false;
    for (int i = 0; i < r.size();) {
        const char c = r[i];
        if (c == xEndOfMessage) break;
        if (inSpec || c == '[') {
            inSpec = c != ']';
            // Remembers where the text after the latest code begins, so that the search for the
            // word's start does not run back into the bracket.
            if (!inSpec) afterBracket = i + 1;
            ++i;
            continue;
        }
        if (c == '\\') ++i;
        if (i >= r.size()) break;
        const int len = charLength(r, i);
        const int w = widthOf(m, r, i, len);
        if (e->pos().x() >= x && e->pos().x() <= x + w) {
            hit = i;
            break;
        }
        x += w;
        i += len;
    }
    if (hit < 0) return;
    int start = hit;
    while (isWordChar(uchar(r[start])) && start != 0 && start != afterBracket)
        --start;
    // The walk back ended on a character outside the word, so the word starts one further on.
    if (!isWordChar(uchar(r[start]))) ++start;
    QByteArray word;
    int i = start;
    // '[' and '#' are accepted only as the first character and end the word later on. In "see #12,
    // now" a click on the 2 walks back to '#' and yields "#12", as the comma stops it.
    if (i < r.size() && (r[i] == '[' || r[i] == '#')) word += r[i++];
    for (; i < r.size(); ++i) {
        const unsigned char c = uchar(r[i]);
        if (!isWordChar(c) || c == '#' || c == '[') break;
        word += char(c);
    }
    if (!word.isEmpty()) emit textSelected(QString::fromUtf8(word));
}
