// The text helpers of every labelled curses widget: shortcut marks removed,
// the size a text takes in a window, and the printable copy handed to
// curses (multibyte texts decoded in the current locale).
#pragma once

#include <string>

#include "NCRect.h"

// Removes every "&"; the front-end binds no shortcut keys.
void StripShortcut(std::string& text);

// Lines and screen columns of the text when written into a window of that
// width; a line holds at most `room` columns.
NCSize TextSize(const std::string& text, int room = 60);

// The text with every control character, and every byte that is no
// character of the locale, shown as "?"; newlines stay when `keepNewlines`.
std::string printableText(const std::string& text, bool keepNewlines = false);

// The screen columns of the text (one per byte that is no character).
int textColumns(const std::string& text);

// The text cut to at most `columns` screen columns, on a character boundary.
std::string cutToColumns(const std::string& text, int columns);
