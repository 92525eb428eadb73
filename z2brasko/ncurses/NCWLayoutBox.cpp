// Boxes and stretch space; a box with an id gathers the radio buttons
// inside it that name no group.
#include "NCWLayoutBox.h"

#include "NCButtonGroup.h"
#include "labelText.h"

// Arranges children in a row or column, draws the optional frame and label, and takes part in
// finding radio-button groups. A group found through the parent chain is remembered, and the box
// then reads and sets its value on the group's behalf.
NCWLayoutBox::NCWLayoutBox(ZGui* gui, const ZSLValue& id, NCWidget* parent, bool horizontal,
                           bool framedBox, const std::string& label)
    : NCWidget(gui, id, parent), boxHorizontal(horizontal), boxFramed(framedBox),
      frameLabel(label) {
    setHorizontal(boxHorizontal);
    setFramed(boxFramed);
    SetSelectable(false);
    CopyAttributes(*rootWidget());
    typeName = "NCWLayoutBox";
}

bool NCWLayoutBox::Draw() {
    if (!win) return false;
    if (!boxFramed) return true;
    win->border();
    if (!frameLabel.empty())
        win->addstr(0, 1, printableText(frameLabel).c_str(), static_cast<int>(inner().Sze.W()));
    return true;
}

// Resolves a group from the inside out. A box without an id just passes the question to its
// parent. A box with one gives its id to a caller that named no group, writing it through the
// reference, and passes differing names outward. For its own id it asks the parent once and keeps
// the answer.
void* NCWLayoutBox::ButtonGroupFor(ZSLValue& groupId) {
    if (id().isNull()) return parent ? parent->ButtonGroupFor(groupId) : nullptr;
    if (groupId.isNull()) groupId = id();
    if (!groupId->equal(id())) return parent ? parent->ButtonGroupFor(groupId) : nullptr;
    if (!group && parent) group = static_cast<NCButtonGroup*>(parent->ButtonGroupFor(groupId));
    return group;
}

ZSLValue NCWLayoutBox::getValue() {
    if (group) return group->getValue();
    return ZSLNull();
}

void NCWLayoutBox::setValue(const ZSLValue& value) {
    if (group) group->setValue(value);
}

NCWStretchBox::NCWStretchBox(ZGui* gui, NCWidget* parent)
    : NCWidget(gui, ZSLValue(ZSLNull()), parent) {
    setFramed(false);
    SetSelectable(false);
    typeName = "NCWStretchBox";
}

bool NCWStretchBox::InitLayout() {
    setSpacer(true);
    setStretchable(true);
    return true;
}
