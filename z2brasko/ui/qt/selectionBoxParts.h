// What both selection boxes share: the label stacked over the list, the
// item arguments (`Item` terms, or lists of them nested to any depth) and
// the command "Add".
#pragma once

#include <QFrame>
#include <QLabel>
#include <QVBoxLayout>

#include "ZGuiQt.h"
#include "ZWidget.h"

// `box` as a frameless column: `label` with the UI font over `list`.
inline void stackLabelOver(ZGuiQt* gui, QFrame* box, QLabel* label, QWidget* list) {
    box->setFrameStyle(QFrame::NoFrame);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(label);
    column->addWidget(list);
    label->setFont(gui->uiFont());
    gui->installDialogFilter(label);
    gui->installDialogFilter(list);
    list->setFont(gui->uiFont());
    label->setBuddy(list);
}

template <class Add> void walkItems(const ZSLValue& item, const Add& add) {
    if (item.isNull()) return;
    if (item->isList()) {
        auto* list = static_cast<ZSLListRep*>(item.rep());
        for (int i = 0; i < list->size(); ++i)
            walkItems(list->at(i), add);
        return;
    }
    if (!item->isTerm()) return;
    ZSLTerm t(static_cast<ZSLTermRep*>(item.rep()));
    if (t->name() != "Item") return;
    ZSLTerm id = ZGui::getIdArg(t, 0);
    int p = id.isNull() ? 0 : 1;
    add(id, ZGui::getString(zguiArgument(t, p), ""), ZGui::getBool(zguiArgument(t, p + 1), false));
}

// "Add" (items...) adds each argument as an item argument; any other command
// is the widget base's.
template <class Box> ZSLValue controlWithAdd(Box* box, const ZSLValue& command) {
    if (command.isNull() || !command->isTerm()) return box->ZWidget::controlWidget(command);
    ZSLTerm t(static_cast<ZSLTermRep*>(command.rep()));
    if (t->name() != "Add") return box->ZWidget::controlWidget(command);
    for (int i = 0; i < t->size(); ++i)
        box->addItem(t->at(i));
    return ZSLVoid();
}
