// The list box the toolkit's edit lists stand on, with the operations and
// signals of the old toolkit's list box over a list view: items are bytes
// (drawn as UTF-8, else Latin-1, unless given a text of their own), indexes
// are ints (-1 for none), a sorted insert, highlighted(int) when the current
// item changes and selected(int) when an item is chosen (double click,
// Return or Enter).  The items live in one array of the list's own model,
// not as one item object each: a channel's member list holds thousands.
#pragma once

#include <QAbstractListModel>
#include <QByteArray>
#include <QListView>
#include <QString>
#include <QVector>

#include "xWidgetHooks.h"

class xListBoxModel : public QAbstractListModel {
  public:
    static constexpr int bytesRole = Qt::UserRole + 1;

    using QAbstractListModel::QAbstractListModel;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    // A null shown text draws the bytes.
    void insert(int row, const QByteArray& bytes, const QString& shown);
    void remove(int row);
    void clear();
    QByteArray bytes(int row) const { return bytes_.at(row); }
    // The row keeps the caller's copy of its bytes when they are equal, so
    // that one name held elsewhere too is stored once.
    void share(int row, const QByteArray& same);
    QString shown(int row) const;

  private:
    QVector<QByteArray> bytes_;
    // What the rows draw in place of their bytes, one a row, or empty while
    // no row has a text of its own (a member list of thousands has none).
    QVector<QString> shown_;
};

class xQListBox : public xHooked<QListView> {
    Q_OBJECT
  public:
    explicit xQListBox(QWidget* parent = nullptr);

    // index < 0 or past the end appends; a null shown text draws the bytes.
    void insertItem(const QByteArray& text, int index = -1, const QString& shown = QString());
    // In front of the first item that does not sort below the text (byte
    // order), so equal items keep their order of arrival.
    void inSort(const QByteArray& text);
    // The index of the text in a list kept in order by inSort, or -1.
    int findSorted(const QByteArray& text) const;
    // The item at index keeps this copy of its text when they are equal.
    void shareText(int index, const QByteArray& same);
    QByteArray text(int index) const; // null for no such item
    // What the row draws; null for no such item.
    QString shownText(int index) const;
    QRect itemRect(int index) const;
    int count() const { return model_->rowCount(); }
    int currentItem() const;
    void setCurrentItem(int index);
    void removeItem(int index);
    void clear();

  signals:
    void highlighted(int index);
    void selected(int index);
    // A press on an item, the current one too.
    void pressedItem(int index);

  protected:
    void keyPressEvent(QKeyEvent* event) override;

  private:
    // The first index whose item does not sort below the text, found by
    // halving, so a list of thousands takes its items in n log n.
    int lowerBound(const QByteArray& text) const;

    xListBoxModel* model_;
};
