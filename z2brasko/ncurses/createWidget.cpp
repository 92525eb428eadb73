// Widget terms are read positionally, exactly as the graphical front-end
// reads them; a missing or mistyped argument falls back to its default.
#include "createWidget.h"

#include <cstring>

#include "ZGui.h"
#include "debugStream.h"

namespace {
int idShift(const ZSLTerm& term, int n) {
    return ZGui::getIdArg(term, n).isNull() ? 0 : 1;
}

ZSLValue idAt(const ZSLTerm& term, int n) {
    ZSLTerm id = ZGui::getIdArg(term, n);
    return id.isNull() ? ZSLValue(ZSLNull()) : ZSLValue(id);
}

NCWidget* plain(ZGui* ui, NCWidget* parent, const ZSLTerm& term, int idPosition, bool stretch,
                int childrenFrom) {
    auto* widget = new NCWidget(ui, idAt(term, idPosition), parent);
    widget->setStretchable(stretch);
    if (childrenFrom >= 0) widget->CreateChildren(term, childrenFrom, false);
    return widget;
}

NCWidget* selectionBox(ZGui* ui, NCWidget* parent, const ZSLTerm& term, bool stretch) {
    int j = ZGui::getOptionsArg(term, 0).isNull() ? 0 : 1;
    int n = j + 2;
    auto* box = new NCWidget(ui, idAt(term, j), parent);
    box->setStretchable(stretch);
    // A 0 is not consumed: it is read again as the next number.
    for (int number = 0; number < 2; ++number)
        if (ZGui::getInteger(zguiArgument(term, n), 0) != 0) ++n;
    ZSLValue items = zguiArgument(term, n);
    if (items.isNull()) return box;
    if (!items->isList()) {
        box->CreateChildren(term, n, false);
        return box;
    }
    const ZSLList list(static_cast<ZSLListRep*>(items.rep()));
    for (int k = 0; k < list->size(); ++k) {
        ZSLValue item = list->value(k);
        if (item.isNull() || !item->isTerm()) continue;
        ZSLTerm itemTerm(static_cast<ZSLTermRep*>(item.rep()));
        if (!itemTerm->symbol().isNull() && itemTerm->name() == "Item") box->AddItem(itemTerm);
    }
    return box;
}
} // namespace

NCWidget* createWidget(ZGui* ui, NCWidget* parent, const ZSLTerm& term, bool stretch) {
    debugStream << "Display"
                << " " << (stretch ? 1 : 0) << " " << ZSLValue(term) << std::endl;
    if (term.isNull() || term->symbol().isNull()) return nullptr;
    const std::string& name = term->name();
    int i = idShift(term, 0);
    if (name == "HBox") {
        // Until the boxes come, a plain widget that at least lies across.
        NCWidget* box = plain(ui, parent, term, 0, stretch, -1);
        box->setHorizontal(true);
        box->CreateChildren(term, i, false);
        return box;
    }
    if (name == "VBox" || name == "Dialog") return plain(ui, parent, term, 0, stretch, i);
    if (name == "Frame") return plain(ui, parent, term, 0, stretch, i + 1);
    if (name == "Label" || name == "Header" || name == "Checkbox" || name == "Radiobutton" ||
        name == "Textentry" || name == "Password" || name == "ProgressBar" || name == "RichText")
        return plain(ui, parent, term, 0, stretch, -1);
    if (name == "Pushbutton")
        return plain(ui, parent, term, ZGui::getOptionsArg(term, 0).isNull() ? 0 : 1, stretch, -1);
    if (name == "SelectionBox" || name == "MultiSelectionBox")
        return selectionBox(ui, parent, term, stretch);
    if (name == "FontSize") {
        debugStream << "DisplayFontSize"
                    << " "
                    << "IGNORED" << std::endl;
        return createWidget(ui, parent, ZGui::getTermArg(term, 1), false);
    }
    if (name == "FixedFont") {
        debugStream << "DisplayFixedFont"
                    << " "
                    << "IGNORED" << std::endl;
        return createWidget(ui, parent, ZGui::getTermArg(term, 0), false);
    }
    if (name == "ZarnImage" || name == "VelkImage") {
        debugStream << "DisplayImage"
                    << " "
                    << "IGNORED" << std::endl;
        return nullptr;
    }
    debugStream << "Display"
                << " "
                << "Unknown widget " << name << std::endl;
    return plain(ui, parent, term, 0, stretch, i);
}
