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

void xQListBox::inSort(const QByteArray& text) {
    int i = 0;
    while (i < count() && this->text(i) < text)
        ++i;
    insertItem(text, i);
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
