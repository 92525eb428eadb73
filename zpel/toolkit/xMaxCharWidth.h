// The width of a font's widest character, the unit in which the toolkit
// sizes fields, lists and text windows ("n characters wide").
#pragma once

#include <QFont>

// The widest of the printable Latin-1 characters (blank to '~' and no-break
// space to 'ÿ'): the character cells of the X fonts these widgets were
// measured with.  Qt's own maximum spans every glyph of a fontconfig font,
// wide symbols included, and comes out two or three characters wide.
int xMaxCharWidth(const QFont& font);
