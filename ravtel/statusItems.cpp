// Status fields as permanent labels, sized once from their initial texts.
#include "statusItems.h"

#include <QLabel>

// Keeps a map from field number to label beside the bar's own layout, so insertItem has to run for
// a number before changeItem or itemText can reach that field.
statusItems::statusItems(QWidget* parent) : QStatusBar(parent) {
    setObjectName("statusbar");
}

void statusItems::insertItem(const QString& text, int id) {
    auto* label = new QLabel(text, this);
    // This is only a lower bound, so shorter texts keep the width.
    label->setMinimumWidth(label->sizeHint().width());
    addPermanentWidget(label);
    items[id] = label;
}

void statusItems::changeItem(const QString& text, int id) {
    auto it = items.find(id);
    if (it != items.end()) it->second->setText(text);
}

QString statusItems::itemText(int id) const {
    auto it = items.find(id);
    return it == items.end() ? QString() : it->second->text();
}
