// Two QMenus per menu; the slots are named so the window's table of items
// reads as the menus do.
#include "menuPair.h"

#include <QAction>

// Applies each operation to two QMenus, because an action made here belongs to one copy only.
// Chosen items reach the receiver in one of two ways: through a slot named for the item, or
// through the menu-wide slot of setIdSlot, which passes on the number stored in the action's data.
void itemPair::setChecked(bool on) {
    for (QAction* a : {bar, context}) {
        a->setCheckable(true);
        a->setChecked(on);
    }
}

void itemPair::setEnabled(bool on) {
    bar->setEnabled(on);
    context->setEnabled(on);
}

bool itemPair::isChecked() const {
    return bar->isChecked();
}

menuPair::menuPair() : bar_(std::make_unique<QMenu>()), context_(std::make_unique<QMenu>()) {}

itemPair menuPair::insertItem(const QString& text, QObject* receiver, const char* slot, int id) {
    itemPair p{bar_->addAction(text), context_->addAction(text)};
    for (QAction* a : {p.bar, p.context}) {
        // Zero is a valid id. A negative one leaves the data unset, which setIdSlot's handler
        // takes as "nothing to deliver".
        if (id >= 0) a->setData(id);
        if (receiver && slot)
            QObject::connect(a, &QAction::triggered, receiver,
                             [receiver, slot] { QMetaObject::invokeMethod(receiver, slot); });
    }
    return p;
}

// QMenu::addMenu does not take ownership, so `sub` has to outlive its use in this menu.
itemPair menuPair::insertSubmenu(const QString& text, const menuPair& sub) {
    sub.bar()->setTitle(text);
    sub.context()->setTitle(text);
    return {bar_->addMenu(sub.bar()), context_->addMenu(sub.context())};
}

void menuPair::insertSeparator() {
    bar_->addSeparator();
    context_->addSeparator();
}

void menuPair::setIdSlot(QObject* receiver, const char* intSlot) {
    for (QMenu* m : {bar_.get(), context_.get()})
        QObject::connect(m, &QMenu::triggered, receiver, [receiver, intSlot](QAction* a) {
            if (a->data().isValid())
                QMetaObject::invokeMethod(receiver, intSlot, Q_ARG(int, a->data().toInt()));
        });
}
