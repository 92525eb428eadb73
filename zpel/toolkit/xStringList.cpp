// String-list helpers (see xStringList.h).
#include "xStringList.h"

#include <QRegularExpression>

// Splits resource texts into byte strings and tests text against such lists. In buildList(),
// "a:b\:c;d" appends "a" and "b:c", since the quoted colon joins the piece and the semicolon stops
// the scan.
void buildList(QByteArrayList& list, const char* text) {
    QByteArray current("");
    for (const char* p = text ? text : ""; *p && *p != ';'; ++p) {
        switch (*p) {
        case ':':
            list.append(current);
            current = QByteArray("");
            break;
        case '\\':
            if (p[1]) current += *++p;
            break;
        case '"':
            break;
        default:
            current += *p;
        }
    }
    if (!current.isEmpty()) list.append(current);
}

bool testString(const QByteArrayList& patterns, const QString& text) {
    if (patterns.isEmpty() || text.isEmpty()) return true;
    for (const QByteArray& pattern : patterns) {
        QRegularExpression re(QString::fromUtf8(pattern));
        // match() also finds partial hits, so the captured length is compared too: pattern "ab" on
        // "abc" captures 2 of 3 characters and fails.
        QRegularExpressionMatch m = re.match(text);
        if (m.hasMatch() && m.capturedLength() == text.length()) return true;
    }
    return false;
}

bool inList(const QByteArrayList& list, QByteArray text) {
    // QByteArray's == treats null and empty as equal, hence the separate isNull() comparison.
    for (const QByteArray& s : list)
        if (s.isNull() == text.isNull() && s == text) return true;
    return false;
}
