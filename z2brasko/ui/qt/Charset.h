// Character sets of the UI font.  Qt 5 fonts carry none, so the code stays
// beside the font and "the font has it" means its family writes the set.
#pragma once

#include <QFont>
#include <string>

// The code of a character-set name; 0 for every name not in the table.
int charsetCode(const std::string& name);
// Whether `font`, as the font system resolves it, has character set `code`.
bool fontHasCharset(const QFont& font, int code);
constexpr int unicodeCharset = 22;
