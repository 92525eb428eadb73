// List box adapter (see xQListBox.h).
#include "xQListBox.h"

#include <QKeyEvent>

#include "xText.h"

int xListBoxModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(bytes_.size());
}

QVariant xListBoxModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= bytes_.size()) return {};
    if (role == Qt::DisplayRole) return shown(index.row());
    if (role == bytesRole) return bytes_.at(index.row());
    return {};
}

QString xListBoxModel::shown(int row) const {
    const QString own = shown_.isEmpty() ? QString() : shown_.at(row);
    return own.isNull() ? xToDisplay(bytes_.at(row)) : own;
}

void xListBoxModel::insert(int row, const QByteArray& bytes, const QString& shown) {
    beginInsertRows(QModelIndex(), row, row);
    if (!shown.isNull() && shown_.isEmpty()) shown_.resize(bytes_.size());
    bytes_.insert(row, bytes);
    if (!shown_.isEmpty()) shown_.insert(row, shown);
    endInsertRows();
}

void xListBoxModel::share(int row, const QByteArray& same) {
    if (row < 0 || row >= bytes_.size() || bytes_.at(row) != same) return;
    bytes_[row] = same;
}

void xListBoxModel::remove(int row) {
    beginRemoveRows(QModelIndex(), row, row);
    bytes_.remove(row);
    if (!shown_.isEmpty()) shown_.remove(row);
    endRemoveRows();
    // A list that shrank much gives its room back.
    if (bytes_.capacity() > 64 && bytes_.size() < bytes_.capacity() / 4) {
        bytes_.squeeze();
        shown_.squeeze();
    }
}

void xListBoxModel::clear() {
    beginResetModel();
    bytes_ = QVector<QByteArray>();
    shown_ = QVector<QString>();
    endResetModel();
}

xQListBox::xQListBox(QWidget* parent)
    : xHooked<QListView>(parent), model_(new xListBoxModel(this)) {
    setModel(model_);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Every row is one line of the same font: the view lays out thousands
    // without measuring each.
    setUniformItemSizes(true);
    // setModel gives the view a new selection model, so this connection has to come after it. The
    // current index is invalid when no row is left, and then nothing is emitted.
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                if (current.isValid()) emit highlighted(current.row());
            });
    connect(this, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex& index) { emit selected(index.row()); });
    connect(this, &QAbstractItemView::pressed, this,
            [this](const QModelIndex& index) { emit pressedItem(index.row()); });
}

// An index outside 0 to count() appends.
void xQListBox::insertItem(const QByteArray& text, int index, const QString& shown) {
    if (index < 0 || index > count()) index = count();
    model_->insert(index, text, shown);
}

// Returns the first row that is not below text, or count() if there is none. With rows a, c, e,
// "c" gives 1, "d" gives 2 and "f" gives 3.
int xQListBox::lowerBound(const QByteArray& text) const {
    int low = 0, high = count();
    while (low < high) {
        const int mid = low + (high - low) / 2;
        if (model_->bytes(mid) < text)
            low = mid + 1;
        else
            high = mid;
    }
    return low;
}

// A text equal to existing rows goes in front of them.
void xQListBox::inSort(const QByteArray& text) {
    insertItem(text, lowerBound(text));
}

int xQListBox::findSorted(const QByteArray& text) const {
    const int i = lowerBound(text);
    return i < count() && model_->bytes(i) == text ? i : -1;
}

void xQListBox::shareText(int index, const QByteArray& same) {
    model_->share(index, same);
}

QByteArray xQListBox::text(int index) const {
    return index >= 0 && index < count() ? model_->bytes(index) : QByteArray();
}

QString xQListBox::shownText(int index) const {
    return index >= 0 && index < count() ? model_->shown(index) : QString();
}

QRect xQListBox::itemRect(int index) const {
    return visualRect(model_->index(index));
}

int xQListBox::currentItem() const {
    const QModelIndex i = currentIndex();
    return i.isValid() ? i.row() : -1;
}

void xQListBox::setCurrentItem(int index) {
    setCurrentIndex(model_->index(index));
}

void xQListBox::removeItem(int index) {
    if (index >= 0 && index < count()) model_->remove(index);
}

void xQListBox::clear() {
    model_->clear();
}

// Return on a current row acts like a double click and the event ends here; without a current row
// it goes on to QListView.
void xQListBox::keyPressEvent(QKeyEvent* event) {
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && currentItem() >= 0) {
        emit selected(currentItem());
        return;
    }
    QListView::keyPressEvent(event);
}
