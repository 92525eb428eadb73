// Byte/text conversion for widgets (see xText.h).
#include "xText.h"

#include <QTextCodec>

// Decodes strictly and falls back as a whole: one bad byte turns the entire text into Latin-1.
// remainingChars catches a sequence cut off at the end, as in "gr\xc3". A null input returns early
// and stays null.
QString xToDisplay(const QByteArray& bytes) {
    if (bytes.isNull()) return QString();
    QTextCodec::ConverterState state;
    QString text = QTextCodec::codecForMib(106)->toUnicode(bytes.constData(), bytes.size(), &state);
    if (state.invalidChars == 0 && state.remainingChars == 0) return text;
    return QString::fromLatin1(bytes);
}

QString xToDisplay(const char* bytes) {
    return bytes ? xToDisplay(QByteArray(bytes)) : QString();
}

QByteArray xFromDisplay(const QString& text) {
    return text.isNull() ? QByteArray() : text.toUtf8();
}
