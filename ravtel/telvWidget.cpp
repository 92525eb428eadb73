// Rows are numbered with "%2d" so that sorting the first column keeps them
// in list order; row i is program i.
#include "telvWidget.h"

#include "channel.h"
#include "telvListBox.h"

#include <QKeyEvent>
#include <QTreeWidgetItem>

// Shows the programs in a list and translates between its items and the numbers used outside.
// Selection changes, double clicks, Return and moves arrive from the list and leave as signals,
// while the slots change rows from outside. Both ways meet in the updating flag, which keeps
// selection changes caused by filling or clearing from being reported as choices.
telvWidget::telvWidget(QWidget* parent) : QWidget(parent), list(new telvListBox(this)) {
    connect(list, &QTreeWidget::itemSelectionChanged, this, &telvWidget::highlightedSLOT);
    connect(list, &QTreeWidget::itemDoubleClicked, this, &telvWidget::channelEditSelectSLOT);
    connect(list, &telvListBox::moveItemSIGNAL, this, &telvWidget::moveItemSLOT);
    list->installEventFilter(this);
}

bool telvWidget::eventFilter(QObject* o, QEvent* e) {
    if (o == list && e->type() == QEvent::KeyPress) {
        int key = static_cast<QKeyEvent*>(e)->key();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && list->currentItem()) {
            channelEditSelectSLOT();
            // Swallows the key, so the list does not handle it as well.
            return true;
        }
    }
    return QWidget::eventFilter(o, e);
}

void telvWidget::setContextMenu(QMenu* m) {
    menu = m;
    list->setContextMenu(m);
}

int telvWidget::rows() const {
    return list->topLevelItemCount();
}

QString telvWidget::text(int row, int column) const {
    QTreeWidgetItem* item = list->topLevelItem(row);
    // A row outside the list yields an empty string.
    return item ? item->text(column) : QString();
}

void telvWidget::resizeEvent(QResizeEvent*) {
    list->setGeometry(5, 5, width() - 10, height() - 10);
}

void telvWidget::insertItem(const channel* c, bool updatingRows) {
    // Adding an item may change the selection, so a caller filling the list passes true for each
    // row; the flag is dropped again at the end.
    updating = updatingRows;
    auto* item = new QTreeWidgetItem(
        QStringList{QString::asprintf("%2d", c->number), c->name, c->channelName});
    list->addTopLevelItem(item);
    updating = false;
}

void telvWidget::removeItem(int row) {
    // takeTopLevelItem gives null for a row that does not exist, and deleting null does nothing.
    delete list->takeTopLevelItem(row);
    if (rows() == 0) return;
    // Selects the row that moved up, or the last one: removing row 4 of 5 leaves 4 rows, so row 3
    // is chosen.
    setCurrentItem(row < rows() ? row : rows() - 1);
    centerCurrentItem();
}

void telvWidget::changeItem(const char* text, int row) {
    if (QTreeWidgetItem* item = list->topLevelItem(row))
        item->setText(2, QString::fromLocal8Bit(text));
}

void telvWidget::setCurrentItem(int row) {
    if (QTreeWidgetItem* item = list->topLevelItem(row)) {
        // A changed selection runs highlightedSLOT, so this also emits highlighted unless updating
        // is set.
        item->setSelected(true);
        list->setCurrentItem(item);
    }
}

void telvWidget::centerCurrentItem() {
    if (QTreeWidgetItem* item = list->currentItem()) list->scrollToItem(item);
    repaintItem();
}

void telvWidget::repaintItem() {
    list->viewport()->update();
}

void telvWidget::clear() {
    updating = true;
    list->clear();
    list->sortByColumn(0, Qt::AscendingOrder);
    updating = false;
}

void telvWidget::highlightedSLOT() {
    if (updating) return;
    QList<QTreeWidgetItem*> chosen = list->selectedItems();
    // Clearing a selection is a change too, but there is no row to report.
    if (chosen.isEmpty()) return;
    emit highlighted(list->indexOfTopLevelItem(chosen.first()));
}

void telvWidget::channelEditSelectSLOT() {
    emit channelEditSelectSIGNAL();
}

void telvWidget::moveItemSLOT(QTreeWidgetItem* from, QTreeWidgetItem* to) {
    // Either end of a move may be missing, and then nothing is sent.
    if (rows() == 0 || !from || !to) return;
    emit moveItemSIGNAL(from->text(0).trimmed().toInt(), to->text(0).trimmed().toInt());
}
