// The character-set table and the writing system each set needs.
#include "Charset.h"

#include <QFontDatabase>
#include <QFontInfo>

// Turns a character-set name into a small code, and checks a font by the script behind that code.
// "ISO 8859-5" gives 5, for which the font's family must write Cyrillic. An unknown name gives 0,
// the code of ISO 8859-1, and so asks for Latin.
int charsetCode(const std::string& name) {
    if (name == "ISO 8859-1") return 0;
    const std::string iso = "ISO 8859-";
    if (name.size() > iso.size() && name.compare(0, iso.size(), iso) == 0) {
        std::string number = name.substr(iso.size());
        // Comparing text accepts only the plain spelling: "ISO 8859-05" and "ISO 8859-16" both end
        // at 0.
        for (int n = 2; n <= 15; ++n)
            if (number == std::to_string(n)) return n;
        return 0;
    }
    if (name == "KOI8-R") return 16;
    if (name == "SET 1") return 17;
    if (name == "UNICODE") return unicodeCharset;
    return 0;
}

namespace {
QFontDatabase::WritingSystem writingSystem(int code) {
    switch (code) {
    case 5:
    case 16:
        return QFontDatabase::Cyrillic;
    case 6:
        return QFontDatabase::Arabic;
    case 7:
        return QFontDatabase::Greek;
    case 8:
        return QFontDatabase::Hebrew;
    case 11:
        return QFontDatabase::Thai;
    case 12:
    case 17:
    case unicodeCharset:
        // No writing system stands for these: any font will do.
        return QFontDatabase::Any;
    default:
        return QFontDatabase::Latin;
    }
}
} // namespace

bool fontHasCharset(const QFont& font, int code) {
    QFontDatabase::WritingSystem wanted = writingSystem(code);
    if (wanted == QFontDatabase::Any) return true;
    QFontDatabase fonts;
    // QFontInfo names the family actually matched, which can differ from the one the font asked
    // for.
    return fonts.writingSystems(QFontInfo(font).family()).contains(wanted);
}
