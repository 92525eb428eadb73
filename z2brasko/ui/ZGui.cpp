// Shared helpers of every front-end: ids, argument readers, input hand-over.
#include "ZGui.h"

#include <cstdlib>

ZGui::~ZGui() = default;

ZSLValue ZGui::SetMouse(const ZSLValue&) {
    return ZSLBoolean(false);
}

// The language is read from the process environment on each call, so a change made through
// SetLanguage shows up here at once. An unset LANG gives an empty string, because getenv then
// returns a null pointer.
ZSLValue ZGui::GetLanguage() {
    const char* lang = getenv("LANG");
    return ZSLString(lang ? lang : "");
}

// The last argument of setenv makes it replace a LANG that is already set. The change holds for
// the whole process.
ZSLValue ZGui::SetLanguage(const ZSLString& language) {
    setenv("LANG", language->valueCString(), 1);
    return ZSLValue(ZSLNull());
}

void ZGui::returnUserInput(const ZSLValue& value) {
    // A null input is stored as void, so pendingInput is a non-null handle by the time returnNow
    // runs. The store comes first because returnNow takes no argument.
    pendingInput = value.isNull() ? ZSLValue(ZSLVoid()) : value;
    returnNow();
}

void ZGui::storeQueriedValue(const ZSLValue& key, const ZSLValue& value) {
    // Without a query map the value is dropped, so queryMap must be set before a widget tree is
    // asked for its values.
    if (!queryMap.isNull()) queryMap->add(key, value);
}

ZSLTerm ZGui::createIdTerm(const ZSLValue& value) {
    ZSLTerm id("Id", true);
    id->add(value);
    return id;
}

ZSLTerm ZGui::getIdTerm(const ZSLValue& value) {
    if (value.isNull() || !value->isTerm()) return ZSLTerm(ZSLNull());
    ZSLTermRep* t = static_cast<ZSLTermRep*>(value.rep());
    // A term of another name gives a null handle, just like a value that is no term.
    return t->name() == "Id" ? ZSLTerm(t) : ZSLTerm(ZSLNull());
}

ZSLValue zguiArgument(const ZSLTerm& term, int n) {
    // Negative indexes are refused too, so at() is reached only with n from 0 to size - 1.
    if (term.isNull() || n < 0 || n >= term->size()) return ZSLValue(ZSLNull());
    return term->at(n);
}

ZSLTerm ZGui::getIdArg(const ZSLTerm& term, int n) {
    return getIdTerm(zguiArgument(term, n));
}

std::string ZGui::getString(const ZSLValue& value, const std::string& fallback) {
    // The type is checked before the cast below, and nothing is converted: an integer 5 read as a
    // string gives the fallback.
    if (value.isNull() || !value->isString()) return fallback;
    return static_cast<ZSLStringRep*>(value.rep())->value();
}

bool ZGui::getBool(const ZSLValue& value, bool fallback) {
    if (value.isNull() || !value->isBoolean()) return fallback;
    return static_cast<ZSLBooleanRep*>(value.rep())->value();
}

int64_t ZGui::getInteger(const ZSLValue& value, int64_t fallback) {
    if (value.isNull() || !value->isInteger()) return fallback;
    return static_cast<ZSLIntegerRep*>(value.rep())->value();
}

ZSLTerm ZGui::getTermArg(const ZSLTerm& term, int n) {
    ZSLValue v = zguiArgument(term, n);
    if (v.isNull() || !v->isTerm()) return ZSLTerm(ZSLNull());
    return ZSLTerm(static_cast<ZSLTermRep*>(v.rep()));
}

ZSLPath ZGui::getOptionsArg(const ZSLTerm& term, int n) {
    ZSLValue v = zguiArgument(term, n);
    if (v.isNull() || !v->isPath()) return ZSLPath(ZSLNull());
    return ZSLPath(static_cast<ZSLPathRep*>(v.rep()));
}

bool ZGui::hasOption(const ZSLPath& options, const std::string& name) {
    if (options.isNull()) return false;
    // With two components i takes 2 and then 1, which looks at components 1 and 0; an empty path
    // skips the loop.
    for (int i = options->length(); i > 0; --i)
        if (options->component(i - 1) == name) return true;
    return false;
}

std::string ZGui::getStringArg(const ZSLTerm& term, int n, const std::string& fallback) {
    return getString(zguiArgument(term, n), fallback);
}

bool ZGui::getBoolArg(const ZSLTerm& term, int n, bool fallback) {
    return getBool(zguiArgument(term, n), fallback);
}

int64_t ZGui::getIntegerArg(const ZSLTerm& term, int n, int64_t fallback) {
    return getInteger(zguiArgument(term, n), fallback);
}
