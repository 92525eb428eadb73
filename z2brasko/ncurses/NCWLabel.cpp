// A label is sized once per layout; a later, longer text is cut by the
// window it already has.
#include "NCWLabel.h"

#include "ZGui.h"
#include "debugStream.h"
#include "labelText.h"

NCWLabel::NCWLabel(ZGui* gui, const ZSLValue& id, NCWidget* parent, const std::string& labelText,
                   bool isHeading)
    : NCWidget(gui, id, parent), text(labelText), heading(isHeading) {
    SetSelectable(false);
    if (heading) passiveAttr = normalAttr = normalAttr | A_BOLD;
    typeName = "NCWLabel";
}

bool NCWLabel::InitLayout() {
    // A long label takes the width a dialog can have on this screen.
    minSize() = TextSize(text, labelRoom());
    debugStream << "InitLayout"
                << " " << minSize() << std::endl;
    return true;
}

bool NCWLabel::Draw() {
    if (!win) return false;
    win->erase();
    win->addstr(static_cast<int>(inner().Pos.L()), static_cast<int>(inner().Pos.C()),
                printableText(text, true).c_str());
    return true;
}

void NCWLabel::setLabel(const ZSLValue& label) {
    text = ZGui::getString(label, "");
    Draw();
}
