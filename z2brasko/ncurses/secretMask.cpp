// Passwords never reach the debug file: terms are copied with the text
// replaced, maps of widget values with the entries' values replaced.
#include "secretMask.h"

#include "NCDialog.h"
#include "NCWTextentry.h"

namespace {
constexpr int passwordTextPosition = 2;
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
    const auto* map = static_cast<const ZSLMapRep*>(values.rep());
    ZSLMap copy;
    for (int n = 0; n < map->size(); ++n) {
        ZSLValue key = map->keyAt(n);
        ZSLValue value = map->valueAt(n);
        ZSLTerm id = key.isNull() || !key->isTerm() ? ZSLTerm(ZSLNull())
                                                    : ZSLTerm(static_cast<ZSLTermRep*>(key.rep()));
        bool secret = !id.isNull() && isSecretWidget(dialog->FindWidget(id));
        copy->add(key, secret ? ZSLValue(ZSLString("***")) : value);
    }
    return copy;
}
