// The edit field (see xEdit.h).
#include "xEdit.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>

#include <cctype>

#include "compat/xText.h"
#include "xDefaults.h"
#include "xLook.h"
#include "xMaxCharWidth.h"
#include "xResources.h"

// Draws a line edit in one of three palettes and expands macros in what was typed. The constructor
// looks the colours up, with these lines as the built-in defaults, and builds the palettes once;
// after that setEnabled and setHighlight store a flag and showState applies the result. text()
// runs the raw field contents through macroReplace, where replaceInto scans the characters and
// appendDefault fetches values, the two calling each other under one shared budget.
static const char* builtInLines[] = {"*BaseColor: light yellow", "*BaseHighlight: dark blue",
                                     "*TextColor: black", "*TextHighlight: White", nullptr};

// One group of an edit palette: foreground, background and light stay, mid
// and dark change places, text and base are the field's own.
static void editGroup(QPalette& out, const QPalette& from, QPalette::ColorGroup g,
                      const QColor& text, const QColor& base) {
    out.setColor(g, QPalette::Dark, from.color(g, QPalette::Mid));
    out.setColor(g, QPalette::Mid, from.color(g, QPalette::Dark));
    out.setColor(g, QPalette::Text, text);
    out.setColor(g, QPalette::Base, base);
}

static QPalette editPalette(const QPalette& from, const QColor& text, const QColor& base,
                            const QColor& offText, const QColor& offBase) {
    QPalette p = from;
    editGroup(p, from, QPalette::Active, text, base);
    editGroup(p, from, QPalette::Inactive, text, base);
    editGroup(p, from, QPalette::Disabled, offText, offBase);
    return p;
}

xEdit::xEdit(const xWidgetResInfo* path, QWidget* parent, const char* name)
    : xHooked<QLineEdit>(parent), path_(path, "input", "Input") {
    if (name) setObjectName(QString::fromUtf8(name));
    if (xResources* db = xResources::instance()) db->setWdgetInit(builtInLines);
    setDefPalette(this, &path_);
    setDefFont(this, &path_);

    xResources* db = xResources::instance();
    auto res = [&](const char* n, const char* c) { return db ? db->get(&path_, n, c) : nullptr; };
    QColor base, baseHigh, textHigh, text;
    setStrColor(base, res("basecolor", "BaseColor"));
    setStrColor(baseHigh, res("basehighlight", "BaseHighlight"));
    setStrColor(textHigh, res("texthighlight", "TextHighlight"));
    setStrColor(text, res("textcolor", "TextColor"));
    QColor textEnabled = text;
    setStrColor(textEnabled, res("textenabled", "TextEnabled"));

    const QPalette& now = palette();
    const QColor background = now.color(QPalette::Active, QPalette::Window);
    enabledPal_ = editPalette(now, textEnabled, base, text, background);
    // Text on the window's own background makes a disabled field blend into the dialog around it.
    disabledPal_ = editPalette(now, text, background, text, background);
    highlightPal_ = editPalette(now, textHigh, baseHigh, textHigh, baseHigh);

    QWidget::resize(width(), QFontMetrics(font()).lineSpacing() + 8);
    // The first call is this class's own and sets look, focus and read-only state; the second is
    // Qt's, which the class hides, and leaves the widget enabled for Qt from here on.
    setEnabled(true);
    QLineEdit::setEnabled(true);
}

// Being enabled wins over the highlight: highlighted_ is remembered meanwhile and shows as soon as
// the field is disabled.
void xEdit::showState() {
    if (enabled_) {
        QLineEdit::setPalette(enabledPal_);
        setFocusPolicy(Qt::StrongFocus);
        setReadOnly(false);
        return;
    }
    QLineEdit::setPalette(highlighted_ ? highlightPal_ : disabledPal_);
    setFocusPolicy(Qt::NoFocus);
    // Qt still takes the field as enabled; it only stops taking keys.
    setReadOnly(true);
    // A NoFocus policy does not take away focus the field already has.
    if (hasFocus()) clearFocus();
}

void xEdit::setEnabled(bool enabled) {
    enabled_ = enabled;
    showState();
}

void xEdit::setHighlight(bool highlighted) {
    highlighted_ = highlighted;
    showState();
}

// With a widest glyph of 9 pixels, n = 10 gives 9 * 10 + 8 = 98 pixels.
void xEdit::setWidth(int n) {
    QFontMetrics fm(font());
    xResize(this, xMaxCharWidth(font()) * n + 8, fm.lineSpacing() + 8);
}

QByteArray xEdit::rawText() const {
    return xFromDisplay(QLineEdit::text());
}

void xEdit::setText(const char* text) {
    QLineEdit::setText(xToDisplay(text ? text : ""));
}

const char* xEdit::text() {
    cache_ = macroReplace(rawText().constData());
    return cache_.constData();
}

static void replaceInto(QByteArray& out, const char* s, int& budget);

// A value of the defaults, itself expanded again.  One call replaces at
// most maxExpansions names in all: past that (a value naming itself, once
// or many times over) the names stay as they stand.
static void appendDefault(QByteArray& out, const QByteArray& name, int& budget) {
    xDefaults* table = xDefaults::instance();
    if (!table || !table->findEntry(name) || budget <= 0) {
        out += '$';
        out += name;
        return;
    }
    // Shared by reference through the whole recursion, so nested names and repeated ones draw on
    // the same count.
    --budget;
    QByteArray value;
    table->get(name, value, true);
    replaceInto(out, value.constData(), budget);
}

// prev is the last character consumed; a "$" can start a name just when prev is not "$" too. So
// "$$nick" gives "$nick" as plain text, while "$a$b" looks up both names, since prev is then the
// "a".
static void replaceInto(QByteArray& out, const char* s, int& budget) {
    char prev = ' ';
    for (const char* p = s; *p;) {
        if (*p == '$' && prev != '$') {
            if (p[1] == '$') {
                out += '$';
                p += 2;
                // The "$" right after the pair is taken literally.
                prev = '$';
                continue;
            }
            const char* start = ++p;
            while (*p && (std::isalnum(static_cast<unsigned char>(*p)) || *p == '.' || *p == '_'))
                ++p;
            if (p == start) {
                out += '$';
                prev = '$';
                continue;
            }
            appendDefault(out, QByteArray(start, int(p - start)), budget);
            prev = p[-1];
            continue;
        }
        if (*p == '\\') {
            const char next = p[1];
            if (std::isdigit(static_cast<unsigned char>(next)) || next == 'x' || next == 'X') {
                char* end = nullptr;
                // The decoded character goes straight to out and is not scanned in this pass, so
                // one that comes out as "$" starts no name.
                out += strtoc(p, &end);
                p = end;
                prev = p[-1];
                continue;
            }
            // Any other escape keeps its backslash and the next character, so "\$nick" stays as
            // typed. A backslash at the very end steps by one, or p would pass the terminator.
            out += '\\';
            if (next) out += next;
            prev = next ? next : '\\';
            p += next ? 2 : 1;
            continue;
        }
        prev = *p;
        out += *p++;
    }
}

QByteArray xEdit::macroReplace(const char* s) {
    QByteArray out("");
    int budget = xDefaults::maxExpansions;
    if (s) replaceInto(out, s, budget);
    return out;
}

// Qt handles the event first, so slots of the signal see the cursor and selection already updated.
// The other mouse handlers keep this order.
void xEdit::mousePressEvent(QMouseEvent* event) {
    QLineEdit::mousePressEvent(event);
    xEmitMouse(this, event, &xEdit::mousePressed);
}

void xEdit::mouseReleaseEvent(QMouseEvent* event) {
    QLineEdit::mouseReleaseEvent(event);
    xEmitMouse(this, event, &xEdit::mouseReleased);
}

void xEdit::mouseDoubleClickEvent(QMouseEvent* event) {
    QLineEdit::mouseDoubleClickEvent(event);
    xEmitMouse(this, event, &xEdit::mouseDoubleClicked);
}

void xEdit::mouseMoveEvent(QMouseEvent* event) {
    QLineEdit::mouseMoveEvent(event);
    xEmitMouse(this, event, &xEdit::mouseMoved);
}

void xEdit::keyPressEvent(QKeyEvent* event) {
    // Escape skips QLineEdit and is left ignored, so Qt offers it to the parent, where a dialog
    // can close on it.
    if (event->key() == Qt::Key_Escape) {
        emit escapePressed();
        event->ignore();
        return;
    }
    QLineEdit::keyPressEvent(event);
}
