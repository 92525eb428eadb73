// The Folks Online window (see zPelNotifyTable.h).
#include "zPelNotifyTable.h"

#include <QFontMetrics>
#include <QResizeEvent>

#include "xMaxCharWidth.h"

// Shows the people who are present as sorted rows and reports a chosen row as text. update()
// rebuilds all rows from the people list instead of following single changes, and resizeEvent()
// fits the list box to the window.
zPelNotifyTable::zPelNotifyTable(const xWidgetResInfo* path, QWidget* parent, const char* name)
    : xDialog(path, parent, name, false), path_(path, "notifylist", "NotifyList") {
    setWindowTitle("Folks Online");
    list_ = new xListBox(&path_, this, nullptr);
    const QFontMetrics m(font());
    list_->resize(20 * xMaxCharWidth(font()), 15 * m.lineSpacing());
    connect(list_, &xQListBox::selected, this, &zPelNotifyTable::haveSelection);
    addWidget(list_);
    setMargins(3, 3);
    setWidgetSpacing(0);
    initFrame(nullptr);
}

void zPelNotifyTable::update(zPelPeopleList* list) {
    list_->clear();
    // A null list just leaves the box empty.
    for (int i = 0; list && i < list->count(); ++i) {
        const zPelPeopleEntry* e = list->at(i);
        // The poller uses states 2 and 3 for people who are present; 0 and 1 are left out.
        if (e->state() > 1) list_->inSort(e->realNick() + " (" + e->mask() + ")");
    }
    list_->update();
}

void zPelNotifyTable::haveSelection(int index) {
    const QByteArray text = list_->text(index);
    emit selected(text.constData());
}

void zPelNotifyTable::resizeEvent(QResizeEvent* event) {
    // A frame width of 2 takes 5 pixels off each dimension: 400 by 300 gives 395 by 295.
    const double frame = 2.5 * list_->frameWidth();
    list_->resize(int(event->size().width() - frame), int(event->size().height() - frame));
    xDialog::resizeEvent(event);
}
