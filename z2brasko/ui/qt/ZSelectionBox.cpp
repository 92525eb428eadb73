// Selection boxes of the Qt front-end.  The program's own changes never
// notify: ready is false while it builds or changes the list.
#include "ZSelectionBox.h"

#include <QLabel>
#include <QListWidget>
#include <QScrollBar>
#include <QVBoxLayout>

#include "ZGuiQt.h"
#include "selectionBoxParts.h"

// Builds a labelled list from the item arguments of a term, starting at firstItem, and answers
// with the chosen row's id, or its text if the item has no id. Row n of the list belongs to
// items_[n], so both must grow together; the constructor and the "Add" command therefore both go
// through addItem.
ZSelectionBox::ZSelectionBox(ZGuiQt* gui, const ZSLValue& id, QWidget* parent, const QString& label,
                             int lines, int width, const ZSLTerm& term, int firstItem, bool notify)
    : QFrame(parent), ZWidget(gui, id, static_cast<QWidget*>(this)),
      label_(new QLabel(label, this)), list_(new QListWidget(this)), notify_(notify) {
    hStretchable_ = vStretchable_ = true;
    stackLabelOver(gui, this, label_, list_);
    list_->setUniformItemSizes(true);

    // Two measuring rows give the width of a character and a row's height.
    const QString measure = "FowBarFho";
    list_->insertItem(0, measure);
    list_->insertItem(0, measure);
    int charWidth = list_->fontMetrics().horizontalAdvance(measure) / 9;
    int rowHeight = list_->sizeHintForRow(0);
    // takeItem gives up ownership, hence the delete. The measuring rows must be gone before real
    // items come, or the rows would no longer match the indexes in items_.
    delete list_->takeItem(0);
    delete list_->takeItem(0);

    for (int p = firstItem; p < term->size(); ++p)
        addItem(term->at(p));

    QSize hint = list_->sizeHint();
    // Zero means the list's own hint. Otherwise a width of 20 with 7-pixel characters gives 140
    // pixels, to which the scroll bar and frame are added below.
    int w = width != 0 ? width * charWidth : hint.width();
    int h = lines != 0 ? lines * rowHeight : hint.height();
    list_->scrollToTop();
    int fw = list_->frameWidth();
    list_->setMinimumSize(w + list_->verticalScrollBar()->sizeHint().width() + fw + 2, h + fw + 2);
    list_->resize(list_->minimumSize());
    label_->setMinimumSize(label_->sizeHint());
    label_->resize(label_->sizeHint());
    // Connected after the first items are in, so their preselection reaches no slot. Without
    // notify the slot is never connected.
    if (notify_)
        connect(list_, &QListWidget::currentRowChanged, this,
                [this](int row) { slotSelected(row); });
    ready_ = true;
}

void ZSelectionBox::addItem(const ZSLValue& item) {
    walkItems(item, [this](const ZSLTerm& id, const std::string& text, bool on) {
        ready_ = false;
        list_->addItem(ZGuiQt::toQString(text));
        // Read before push_back, so with three items present the new one gets index 3, which is
        // also its row.
        int index = static_cast<int>(items_.size());
        if (on) list_->setCurrentRow(index);
        items_.push_back(std::make_unique<ZItem>(gui_, id, this, index));
        ready_ = true;
    });
}

void ZSelectionBox::slotSelected(int) {
    if (ready_) gui_->returnUserInput(getValue());
}

std::vector<ZWidget*> ZSelectionBox::children() {
    std::vector<ZWidget*> found;
    for (auto& item : items_)
        found.push_back(item.get());
    return found;
}

ZSLValue ZSelectionBox::controlWidget(const ZSLValue& command) {
    return controlWithAdd(this, command);
}

ZSLValue ZSelectionBox::getValue() {
    int row = list_->currentRow();
    // The current row is -1 while nothing is chosen; the script then gets a null value.
    if (row < 0 || row >= static_cast<int>(items_.size())) return ZSLValue(ZSLNull());
    ZSLValue id = items_[row]->id();
    if (!id.isNull()) return id;
    return ZSLString(ZGuiQt::fromQString(list_->item(row)->text()));
}

void ZSelectionBox::setValue(const ZSLValue& value) {
    int found = -1;
    if (!ZGui::getIdTerm(value).isNull()) {
        // Ids are compared in printed form, so an equal id held in another rep matches too. The
        // first match wins.
        std::string wanted = value.toString();
        for (auto& item : items_) {
            ZSLValue id = item->id();
            if (!ZGui::getIdTerm(id).isNull() && id.toString() == wanted) {
                found = item->index();
                break;
            }
        }
    } else {
        QString wanted = ZGuiQt::toQString(ZGui::getString(value, ""));
        for (int row = 0; row < list_->count(); ++row) {
            if (list_->item(row)->text() == wanted) {
                found = row;
                break;
            }
        }
    }
    // An unknown id or text leaves the present choice alone.
    if (found < 0) return;
    ready_ = false;
    list_->setCurrentRow(found);
    ready_ = true;
}

void ZSelectionBox::setEnabling(bool enabled) {
    label_->setEnabled(enabled);
    list_->setEnabled(enabled);
    list_->updateGeometry();
}

void ZSelectionBox::setKeyboardFocus() {
    list_->setFocus();
}
