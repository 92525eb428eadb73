// The list box the toolkit's edit lists stand on, with the operations and
// signals of the old toolkit's list box over a QListWidget: items are bytes
// (drawn as UTF-8, else Latin-1), indexes are ints (-1 for none), a sorted
// insert, highlighted(int) when the current item changes and selected(int)
// when an item is chosen (double click, Return or Enter).
#pragma once

#include <QByteArray>
#include <QListWidget>

#include "xWidgetHooks.h"

class xQListBox : public xHooked<QListWidget> {
    Q_OBJECT
  public:
    explicit xQListBox(QWidget* parent = nullptr);

    // index < 0 or past the end appends.
    void insertItem(const QByteArray& text, int index = -1);
    // In front of the first item that does not sort below the text (byte
    // order), so equal items keep their order of arrival.
    void inSort(const QByteArray& text);
    // The index of the text in a list kept in order by inSort, or -1.
    int findSorted(const QByteArray& text) const;
    QByteArray text(int index) const; // null for no such item
    int count() const { return QListWidget::count(); }
    int currentItem() const { return currentRow(); }
    void setCurrentItem(int index) { setCurrentRow(index); }
    void removeItem(int index);
    void clear();

  signals:
    void highlighted(int index);
    void selected(int index);

  protected:
    void keyPressEvent(QKeyEvent* event) override;

  private:
    // The first index whose item does not sort below the text, found by
    // halving, so a list of thousands takes its items in n log n.
    int lowerBound(const QByteArray& text) const;

    static constexpr int bytesRole = Qt::UserRole + 1;
};
