// Dragging is the list's own: a press remembers its row, moves follow the
// rows under the mouse, and leaving the rows gives the drag up.
#include "telvListBox.h"

#include <KLocalizedString>
#include <QHeaderView>
#include <QMenu>
#include <QMouseEvent>

// Shows the rows in three sorted columns and turns a left-button drag into a move request. A press
// stores the row in pressed, moves make the row under the mouse current, and the release reports
// both rows through moveItemSIGNAL.
telvListBox::telvListBox(QWidget* parent) : QTreeWidget(parent) {
    setColumnCount(3);
    setHeaderLabels({i18n("Nr."), i18n("Name"), i18n("Channel")});
    setColumnWidth(0, 30);
    setColumnWidth(1, 90);
    setColumnWidth(2, 60);
    setFrameShape(QFrame::WinPanel);
    setFrameShadow(QFrame::Sunken);
    setLineWidth(2);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setAllColumnsShowFocus(true);
    setRootIsDecorated(false);
    setSortingEnabled(true);
    sortByColumn(0, Qt::AscendingOrder);
    setToolTip(i18n("programs"));
    setFocus();
}

void telvListBox::mousePressEvent(QMouseEvent* e) {
    QTreeWidget::mousePressEvent(e);
    // Another button pressed during a drag ends it.
    if (e->button() != Qt::LeftButton) {
        dragging = 0;
        return;
    }
    pressed = itemAt(e->pos());
    dragging = pressed ? 1 : 0;
    moved = false;
}

void telvListBox::mouseMoveEvent(QMouseEvent* e) {
    if (!dragging) {
        QTreeWidget::mouseMoveEvent(e);
        return;
    }
    if (QTreeWidgetItem* over = itemAt(e->pos())) {
        if (over != currentItem()) setCurrentItem(over);
        // Set even over the starting row, so the release is treated as a drop and not as a plain
        // click.
        moved = true;
        return;
    }
    moved = false;
    // The selection returns to the row where the drag began.
    setCurrentItem(pressed);
    dragging = 0;
}

void telvListBox::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() == Qt::RightButton && menu) {
        menu->popup(e->globalPos());
        return;
    }
    if (e->button() != Qt::LeftButton || !dragging || !moved) {
        dragging = 0;
        moved = false;
        QTreeWidget::mouseReleaseEvent(e);
        return;
    }
    QTreeWidgetItem* now = currentItem();
    // The drag state is cleared before the signal, so a slot that rebuilds the list finds no drag
    // running.
    dragging = 0;
    moved = false;
    if (now != pressed)
        emit moveItemSIGNAL(pressed, now);
    else
        setCurrentItem(now);
}
