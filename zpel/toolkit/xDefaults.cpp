// Reading, looking up and expanding the defaults table (see xDefaults.h).
#include "xDefaults.h"

#include <QRegularExpression>

#include <cctype>
#include <cstdlib>

static xDefaults* processDefaults = nullptr;
static QByteArray lastExpanded;

char strtoc(const char* text, char** end) {
    const char* p = text;
    if (*p != '\\') {
        if (end) *end = const_cast<char*>(*p ? p + 1 : p);
        return *p;
    }
    ++p;
    int base;
    if (*p == 'x' || *p == 'X') {
        base = 16;
        ++p;
    } else if (*p == '0') {
        base = 8;
    } else if (std::isdigit(static_cast<unsigned char>(*p))) {
        base = 10;
    } else {
        char c = *p;
        if (end) *end = const_cast<char*>(*p ? p + 1 : p);
        return c;
    }
    unsigned value = 0;
    for (;; ++p) {
        int c = static_cast<unsigned char>(*p), digit;
        if (std::isdigit(c))
            digit = c - '0';
        else if (base == 16 && std::isxdigit(c))
            digit = std::tolower(c) - 'a' + 10;
        else
            break;
        if (digit >= base) break;
        value = (value * unsigned(base) + unsigned(digit)) & 0xffffffu;
    }
    if (end) *end = const_cast<char*>(p);
    return char(value & 0xff);
}

xDefaults::xDefaults() {
    if (!processDefaults) processDefaults = this;
}

xDefaults::~xDefaults() {
    if (processDefaults == this) processDefaults = nullptr;
}

xDefaults* xDefaults::instance() {
    return processDefaults;
}

void xDefaults::load(FILE* file, const char** builtinLines) {
    for (; builtinLines && *builtinLines; ++builtinLines)
        addLine(*builtinLines);
    if (!file) return;
    QByteArray line;
    bool escape = false;
    for (int c; (c = std::getc(file)) != EOF;) {
        if (c == 255) continue;
        if (escape) {
            if (c == '\r') continue;
            escape = false;
            // A backslash at the end of a text line joins the next one.
            if (c == '\n') continue;
            line += '\\';
            line += char(c);
            continue;
        }
        if (c == '\n') {
            addLine(line);
            line.clear();
        } else if (c == '\\') {
            escape = true;
        } else if (c != '\r') {
            line += char(c);
        }
    }
}

void xDefaults::addLine(const char* line) {
    addLine(QByteArray(line ? line : ""));
}

void xDefaults::addLine(const QByteArray& line) {
    xDefltEntry e = parseLine(line);
    setEntry(e.tag, e.value);
}

static bool isBlank(char c) {
    return std::isspace(static_cast<unsigned char>(c));
}

xDefltEntry xDefaults::parseLine(const QByteArray& line) {
    const char* p = line.constData();
    const char* end = p + line.size();
    auto stop = [](char c) { return c == '\0' || c == '\n' || c == '\r'; };
    while (p < end && isBlank(*p))
        ++p;
    xDefltEntry e;
    e.tag = QByteArray("");
    e.value = QByteArray("");
    QByteArray tag("");
    while (p < end && !stop(*p) && *p != '=' && !isBlank(*p))
        tag += char(std::toupper(static_cast<unsigned char>(*p++)));
    while (p < end && isBlank(*p))
        ++p;
    if (p >= end || *p != '=') return e;
    ++p;
    while (p < end && isBlank(*p))
        ++p;
    QByteArray value("");
    for (; p < end && !stop(*p); ++p) {
        const char next = p + 1 < end ? p[1] : '\0';
        if ((*p == '$' || *p == '\\') && next == '$') {
            value += "$$";
            ++p;
        } else if ((*p == '%' || *p == '\\') && next == '%') {
            value += "$%";
            ++p;
        } else {
            value += *p;
        }
    }
    e.tag = tag;
    e.value = value;
    return e;
}

const xDefltEntry* xDefaults::findEntry(const QByteArray& key) const {
    auto it = index_.constFind(key.toUpper());
    return it == index_.constEnd() ? nullptr : &entries_[*it];
}

void xDefaults::setEntry(const QByteArray& tag, const QByteArray& value) {
    QByteArray key = tag.toUpper();
    auto it = index_.constFind(key);
    if (it != index_.constEnd()) {
        entries_[*it].value = value;
        return;
    }
    index_.insert(key, entries_.size());
    entries_.push_back(xDefltEntry{key, value});
}

void xDefaults::set(const char* tag, const char* value) {
    setEntry(QByteArray(tag ? tag : ""), QByteArray(value ? value : ""));
}

const char* xDefaults::value(const char* tag) const {
    const xDefltEntry* e = findEntry(QByteArray(tag ? tag : ""));
    return e ? e->value.constData() : nullptr;
}

const char* xDefaults::get(const char* tag, bool expand) const {
    const xDefltEntry* e = findEntry(QByteArray(tag ? tag : ""));
    if (!e) return nullptr;
    if (!expand) return e->value.constData();
    lastExpanded = expandEntry(e->value);
    return lastExpanded.constData();
}

bool xDefaults::get(const QByteArray& tag, QByteArray& out, bool expand) const {
    const xDefltEntry* e = findEntry(tag);
    if (!e) return false;
    out = expand ? expandEntry(e->value) : e->value;
    return true;
}

// Replaces the first match of the escape pattern by its character until
// none is left; a character of code 0 removes the sequence.
static void decodeEscapes(QByteArray& s, const QRegularExpression& re) {
    for (;;) {
        QRegularExpressionMatch m = re.match(QString::fromLatin1(s));
        if (!m.hasMatch()) return;
        QByteArray seq = s.mid(m.capturedStart(), m.capturedLength());
        char c = strtoc(seq.constData(), nullptr);
        s.replace(m.capturedStart(), m.capturedLength(), c ? QByteArray(1, c) : QByteArray());
    }
}

QByteArray xDefaults::expandEntry(const QByteArray& value) const {
    static const QRegularExpression macro(QStringLiteral("\\$[a-zA-Z_]+[a-zA-Z0-9_]*"));
    static const QRegularExpression number(QStringLiteral("\\\\[0-9]+"));
    static const QRegularExpression hex(QStringLiteral("\\\\[xX][a-fA-F0-9]+"));
    // Latin-1 keeps one byte per character, so match offsets are byte offsets.
    QByteArray s = value;
    for (int done = 0; done < maxExpansions; ++done) {
        QRegularExpressionMatch m = macro.match(QString::fromLatin1(s));
        if (!m.hasMatch()) break;
        QByteArray name = s.mid(m.capturedStart() + 1, m.capturedLength() - 1);
        if (const xDefltEntry* e = findEntry(name)) {
            s.replace(m.capturedStart(), m.capturedLength(), e->value);
        } else if (const char* env = std::getenv(name.constData())) {
            s.replace(m.capturedStart(), m.capturedLength(), QByteArray(env));
        } else {
            // An unknown name takes every macro still in the value with it.
            s = QString::fromLatin1(s).remove(macro).toLatin1();
            break;
        }
    }
    decodeEscapes(s, number);
    decodeEscapes(s, hex);
    return s;
}

xDefaults::ValueFilter xDefaults::setValueFilter(ValueFilter filter) {
    ValueFilter old = filter_;
    filter_ = filter;
    return old;
}
