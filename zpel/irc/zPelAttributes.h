// IRC text attributes both ways: received mIRC codes and CTCP2 sequences to
// the text window's bracket markup, typed backslash escapes to wire codes,
// and the two colour tables the text windows switch between.
#pragma once

#include <QByteArray>

class xMultiLineWin;

// Received text (UTF-8) to markup; the attribute states start off at each
// call.  0x01 is dropped here: CTCP splitting happens before.
QByteArray translateAttributes(const QByteArray& text);
// A status line without the control bytes the text window has no rule for
// (they would be drawn as boxes); line ends and tabs stay.
QByteArray withoutUndrawn(const QByteArray& text);

// Received bytes to UTF-8: valid UTF-8 stays, anything else is Latin-1.
QByteArray decodeReceived(const QByteArray& bytes);

// Typed text to what goes on the wire: leading white space dropped, "\\\\"
// one backslash, a backslash and a letter through parseAttr.
QByteArray translateEscapes(const QByteArray& text, bool mircMode, bool ctcp2);
inline QByteArray encodeAttributes(const QByteArray& text, bool mircMode, bool ctcp2) {
    return translateEscapes(text, mircMode, ctcp2);
}
// The escape whose letter is at *cursor (end marks the text's end); moves the
// cursor past it.
QByteArray parseAttr(const char** cursor, const char* end, bool mircMode, bool ctcp2);

extern const int zPelStandardColors[16][3];
extern const int zPelMircColors[16][3];
void selectColorTable(xMultiLineWin* window, bool mircColors);
inline xMultiLineWin* setMircColors(xMultiLineWin* window, bool on) {
    selectColorTable(window, on);
    return window;
}
