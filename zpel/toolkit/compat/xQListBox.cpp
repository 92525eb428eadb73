// List box adapter (see xQListBox.h).
#include "xQListBox.h"

#include <QKeyEvent>

#include "xText.h"

xQListBox::xQListBox(QWidget* parent) : xHooked<QListWidget>(parent) {
    setSelectionMode(QAbstractItemView::SingleSelection);
    connect(this, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0) emit highlighted(row);
    });
    connect(this, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* item) { emit selected(row(item)); });
}

void xQListBox::insertItem(const QByteArray& text, int index) {
    auto* item = new QListWidgetItem(xToDisplay(text));
    item->setData(bytesRole, text);
    if (index < 0 || index > count()) index = count();
    QListWidget::insertItem(index, item);
}

int xQListBox::lowerBound(const QByteArray& text) const {
    int low = 0, high = count();
    while (low < high) {
        const int mid = low + (high - low) / 2;
        if (this->text(mid) < text)
            low = mid + 1;
        else
            high = mid;
    }
    return low;
}

void xQListBox::inSort(const QByteArray& text) {
    insertItem(text, lowerBound(text));
}

int xQListBox::findSorted(const QByteArray& text) const {
    const int i = lowerBound(text);
    return i < count() && this->text(i) == text ? i : -1;
}

QByteArray xQListBox::text(int index) const {
    const QListWidgetItem* it = item(index);
    return it ? it->data(bytesRole).toByteArray() : QByteArray();
}

void xQListBox::removeItem(int index) {
    delete takeItem(index);
}

void xQListBox::clear() {
    QListWidget::clear();
}

void xQListBox::keyPressEvent(QKeyEvent* event) {
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && currentRow() >= 0) {
        emit selected(currentRow());
        return;
    }
    QListWidget::keyPressEvent(event);
}
