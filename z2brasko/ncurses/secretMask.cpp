// Passwords never reach the debug file: terms are copied with the text
// replaced, maps of widget values with the entries' values replaced.
#include "secretMask.h"

#include <string>
#include <unordered_set>

#include "NCDialog.h"
#include "NCWTextentry.h"

namespace {
constexpr int passwordTextPosition = 2;

// The id paths (text forms) of the dialog's password entries, as the
// queried map has them; one walk of the tree, not one search per key.
void collectSecretPaths(ZWidget* widget, const ZSLTerm& prefix,
                        std::unordered_set<std::string>& paths) {
    ZSLTerm path = ZWidget::appendIdPath(prefix, widget->idTerm());
    if (isSecretWidget(widget) && !path.isNull()) paths.insert(ZSLValue(path).toString());
    for (ZWidget* child : widget->children())
        collectSecretPaths(child, path, paths);
}
} // namespace

ZSLValue maskedTerm(const ZSLValue& value) {
    if (value.isNull()) return value;
    if (!value->isTerm() && !value->isList()) return value;
    const auto* list = static_cast<const ZSLListRep*>(value.rep());
    bool isTerm = value->isTerm();
    bool password = isTerm && static_cast<const ZSLTermRep*>(list)->name() == "Password";
    ZSLList copy = isTerm ? ZSLTerm(static_cast<const ZSLTermRep*>(list)->symbol()) : ZSLList();
    for (int n = 0; n < list->size(); ++n) {
        if (password && n == passwordTextPosition)
            copy->add(ZSLString("***"));
        else
            copy->add(maskedTerm(list->at(n)));
    }
    return copy;
}

bool isSecretWidget(const ZWidget* widget) {
    auto* entry = dynamic_cast<const NCWTextentry*>(widget);
    return entry && entry->IsPassword();
}

ZSLValue maskedValues(NCDialog* dialog, const ZSLValue& values) {
    if (!dialog || values.isNull() || !values->isMap()) return values;
    std::unordered_set<std::string> secretPaths;
    collectSecretPaths(dialog, ZSLTerm(ZSLNull()), secretPaths);
    if (secretPaths.empty()) return values;
    const auto* map = static_cast<const ZSLMapRep*>(values.rep());
    ZSLMap copy;
    for (int n = 0; n < map->size(); ++n) {
        ZSLValue key = map->keyAt(n);
        bool secret = !key.isNull() && key->isTerm() && secretPaths.count(key.toString()) > 0;
        copy->add(key, secret ? ZSLValue(ZSLString("***")) : map->valueAt(n));
    }
    return copy;
}
