// The text window's store: a fixed ring of rows (one slot always free, so a
// ring of n slots keeps n-1 rows), the in-band attribute state with the one
// colour table of the process, and the record a double-clicked word travels in.
#pragma once

#include <QByteArray>
#include <QColor>
#include <QFont>
#include <QMetaType>
#include <QString>
#include <memory>

class QPainter;
class QPalette;

class xMultiLineBuf {
  public:
    explicit xMultiLineBuf(int n);
    virtual ~xMultiLineBuf();
    xMultiLineBuf(const xMultiLineBuf&) = delete;
    xMultiLineBuf& operator=(const xMultiLineBuf&) = delete;

    // Stores one row (dropping the oldest from a full ring); the row stays
    // valid until its slot is written again.
    virtual const QByteArray* putString(const char* s);

    int lineCount() const;
    const QByteArray* newest() const;
    const QByteArray* next(const QByteArray* row, bool wrap) const;
    const QByteArray* prev(const QByteArray* row, bool wrap) const;
    const QByteArray* nextEntry(const QByteArray* row, int* ok) const;
    const QByteArray* prevEntry(const QByteArray* row, int* ok) const;
    const QByteArray* fromNewest(int k, int* index, int* count) const;

  protected:
    QByteArray* pFirst;
    QByteArray* pLast;
    QByteArray* pHead;
    QByteArray* pTail;

  private:
    std::unique_ptr<QByteArray[]> rows_;
};

// End-of-message marker: the last byte of a message's final row.
constexpr char xEndOfMessage = char(0xFF);

// The attribute state of one drawing pass.
struct xTextAttributes {
    bool bold = false, underline = false, italic = false, reverse = false, strikeout = false;
    int sizeStep = 0;
    int textLineSpacing = 0;
    int textBaseLine = 0;
    QColor fg, bg;

    void reset(const QPalette& palette);
    // Font variant of base, pen and background on the painter.
    void setAttributes(QPainter& painter, const QFont& base);
    // Reads one bracket item from row[pos] (the byte after '['); returns
    // the position after it.  Returns -1 when the byte is no code, so the
    // caller draws '[' and that byte as text.
    int applySpec(const QByteArray& row, int pos, const QPalette& palette);
};

// The shared colour table: 16 {red, green, blue}.
const int (&xColorTable())[16][3];
void xSetColorTable(const int table[16][3]);

struct xMultiLineTextSelection {
    QString winName;
    QString text;
    int action = 0;
    int extra = 0;
};

Q_DECLARE_METATYPE(xMultiLineTextSelection)
