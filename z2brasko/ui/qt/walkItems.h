// The item arguments of both selection boxes: `Item` terms, or lists of item
// arguments nested to any depth.
#pragma once

#include "ZGui.h"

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
