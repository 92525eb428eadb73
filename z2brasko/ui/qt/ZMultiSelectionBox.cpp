// Multi-selection boxes of the Qt front-end: rows keep the order they were
// added in.
#include "ZMultiSelectionBox.h"

#include <QHeaderView>
#include <QLabel>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "ZGuiQt.h"
#include "selectionBoxParts.h"

// Handing the list to the base constructor appends the row at the end and makes the list its
// owner.
ZCheckListItem::ZCheckListItem(QTreeWidget* list, const QString& text, bool on, const ZSLValue& id,
                               int index)
    : QTreeWidgetItem(list, QStringList{text}), id_(id), index_(index) {
    setFlags(flags() | Qt::ItemIsUserCheckable);
    setCheckState(0, on ? Qt::Checked : Qt::Unchecked);
}

ZMultiSelectionBox::ZMultiSelectionBox(ZGuiQt* gui, const ZSLValue& id, QWidget* parent,
                                       const QString& label, const ZSLTerm& term, int firstItem,
                                       bool notify)
    : QFrame(parent), ZWidget(gui, id, static_cast<QWidget*>(this)),
      label_(new QLabel(label, this)), list_(new QTreeWidget(this)), notify_(notify) {
    hStretchable_ = vStretchable_ = true;
    stackLabelOver(gui, this, label_, list_);
    list_->setColumnCount(1);
    list_->setHeaderLabels({QString()});
    list_->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    list_->setHeaderHidden(true);
    // The rows are all top-level, so no room is kept for expander marks.
    list_->setRootIsDecorated(false);
    for (int p = firstItem; p < term->size(); ++p)
        addItem(term->at(p));
    ready_ = true;
}

// One term may give several rows. The counter runs on from the constructor's items to those added
// later, so an index is not used twice within a box.
void ZMultiSelectionBox::addItem(const ZSLValue& item) {
    walkItems(item, [this](const ZSLTerm& id, const std::string& text, bool on) {
        ready_ = false;
        new ZCheckListItem(list_, ZGuiQt::toQString(text), on, id, counter_++);
        ready_ = true;
    });
}

ZSLValue ZMultiSelectionBox::controlWidget(const ZSLValue& command) {
    return controlWithAdd(this, command);
}

// Collects the checked rows from top to bottom; with none checked the list stays empty. A row
// without an id is named by its index as a string: if the first row has the id x and the third has
// none, checking both gives x and "2".
ZSLValue ZMultiSelectionBox::getValue() {
    ZSLList on;
    for (int row = 0; row < list_->topLevelItemCount(); ++row) {
        // The cast is unchecked, so every top-level row of this list has to be a ZCheckListItem.
        auto* item = static_cast<ZCheckListItem*>(list_->topLevelItem(row));
        if (item->checkState(0) != Qt::Checked) continue;
        if (!item->id().isNull())
            on->add(item->id());
        else
            on->add(ZSLString(std::to_string(item->index())));
    }
    return on;
}

void ZMultiSelectionBox::setEnabling(bool enabled) {
    label_->setEnabled(enabled);
    list_->setEnabled(enabled);
}

void ZMultiSelectionBox::setKeyboardFocus() {
    list_->setFocus();
}
