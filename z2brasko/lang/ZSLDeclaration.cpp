// Declarations: which values they accept, and their text forms.
#include "ZSLDeclaration.h"

#include "ZSLLog.h"
#include "ZSLStackGuard.h"

namespace {
// Tests values against declarations and writes declarations as text. Both walk the declaration
// tree: a list, struct, term or and/or declaration hands its parts on to their own allowsValue or
// writeText, and "any" and the plain types end the walk. Stack room is asked for on the way down;
// where it runs out, a test answers false and a text gets "nil" for that part. Struct and term
// declarations share one field loop, to which the term adds a check of its name.
const char* const typeKeywords[] = {"void", "boolean", "integer", "float",       "string",
                                    "time", "path",    "symbol",  "declaration", "locale",
                                    "list", "term",    "map",     "block"};

// A field straight from the parser may still be an unevaluated expression;
// such a field accepts nothing rather than being asked as a declaration.
// The caller has made sure of the stack: once for all its fields.
bool fieldAllows(const ZSLValue& declaration, const ZSLValue& v) {
    if (!declaration->isDeclaration()) return false;
    return static_cast<ZSLDeclarationRep*>(declaration.rep())->allowsValue(v);
}

// Whether there is stack for testing the fields or elements of a value, each
// of which may be as deep again.
bool roomForFields() {
    if (zslStackHasRoomOutsideEvaluation()) return true;
    zslStackUsedUp(std::string("the test of a value against a declaration"));
    return false;
}

// A declaration that a loop nested deeper than the stack allows is written
// as void.
void writePart(const ZSLValue& declaration, std::string& out) {
    if (zslStackHasRoomOutsideEvaluation()) {
        declaration->writeText(out);
        return;
    }
    zslStackUsedUp(std::string("the text form of a declaration"));
    out += "nil";
}
} // namespace

ZSLDeclStruct ZSLDeclarationRep::asDeclStruct() {
    return ZSLDeclStruct(static_cast<ZSLDeclStructRep*>(this));
}
ZSLDeclTerm ZSLDeclarationRep::asDeclTerm() {
    return ZSLDeclTerm(static_cast<ZSLDeclTermRep*>(this));
}

bool ZSLDeclarationRep::equal(const ZSLDeclaration&) const {
    ZSL_LOG(5, 2, "Equality on declaration types not yet implemented");
    return false;
}

void ZSLDeclAnyRep::writeText(std::string& out) const {
    out += "any";
}
bool ZSLDeclAnyRep::allowsValue(const ZSLValue&) const {
    return true;
}

void ZSLDeclTypeRep::writeText(std::string& out) const {
    // The type number is the index, so the keywords must stay in the order of the kinds that
    // allowsValue compares with: 2 gives "integer". A number outside 0 to 13 adds no text.
    if (type_ >= 0 && type_ <= 13) out += typeKeywords[type_];
}
bool ZSLDeclTypeRep::allowsValue(const ZSLValue& v) const {
    return v->kind() == type_;
}

void ZSLDeclListRep::writeText(std::string& out) const {
    out += "list(";
    writePart(element_, out);
    out += ')';
}
bool ZSLDeclListRep::allowsValue(const ZSLValue& v) const {
    if (!v->isList()) return false;
    const ZSLListRep* l = static_cast<ZSLListRep*>(v.rep());
    // Asked once before the loop, not per element, as all elements are tested from the same stack
    // depth. An empty list needs no room and fits whatever the element declaration is.
    if (l->size() > 0 && !roomForFields()) return false;
    for (int i = 0; i < l->size(); ++i)
        if (!fieldAllows(element_, l->at(i))) return false;
    return true;
}

// The three vectors run in parallel, so index i must mean the same field in each. Names are not
// checked for duplicates.
bool ZSLDeclStructRep::add(const ZSLSymbol& name, const ZSLValue& declaration) {
    names_.push_back(name->symbol());
    nameIds_.push_back(name->internedName());
    declarations_.push_back(declaration);
    return true;
}

bool ZSLDeclStructRep::allowsElements(const ZSLListRep& list) const {
    // An empty list has no element 0 to point at, hence the null pointer, which allowsFields never
    // reads when n is 0.
    return allowsFields(list.size() > 0 ? &list.at(0) : nullptr, list.size());
}

bool ZSLDeclStructRep::allowsFields(const ZSLValue* values, int n) const {
    // Fields match by position and the count must be exact: two declared fields reject a list of
    // three before any element is looked at.
    if (n != size()) return false;
    if (n > 0 && !roomForFields()) return false;
    for (int i = 0; i < n; ++i)
        if (!fieldAllows(declarations_[i], values[i])) return false;
    return true;
}

bool ZSLDeclStructRep::allowsValue(const ZSLValue& v) const {
    if (!v->isList()) return false;
    return allowsElements(*static_cast<ZSLListRep*>(v.rep()));
}

void ZSLDeclStructRep::writeFields(std::string& out) const {
    // Shared by both bracket forms: no fields give "[empty]" or "name(empty)", while two give
    // "[integer a, string b]", the declaration before the name.
    if (names_.empty()) {
        out += "empty";
        return;
    }
    for (size_t i = 0; i < names_.size(); ++i) {
        if (i) out += ", ";
        writePart(declarations_[i], out);
        out += ' ';
        out += names_[i];
    }
}

void ZSLDeclStructRep::writeText(std::string& out) const {
    out += '[';
    writeFields(out);
    out += ']';
}

ZSLDeclTermRep::ZSLDeclTermRep(const ZSLSymbol& symbol) : symbol_(symbol) {}
ZSLSymbol ZSLDeclTermRep::symbol() const {
    return ZSLSymbol(static_cast<ZSLSymbolRep*>(symbol_.rep()));
}

void ZSLDeclTermRep::writeText(std::string& out) const {
    symbol_->writeText(out);
    out += '(';
    writeFields(out);
    out += ')';
}

bool ZSLDeclTermRep::allowsValue(const ZSLValue& v) const {
    if (!v->isTerm()) return false;
    const ZSLTermRep* t = static_cast<ZSLTermRep*>(v.rep());
    // Goes through allowsCall so that a finished term and a call with loose arguments are judged
    // by the same rule.
    return allowsCall(t->symbolRep()->internedName(), t->size() > 0 ? &t->at(0) : nullptr,
                      t->size());
}

bool ZSLDeclTermRep::allowsCall(int name, const ZSLValue* arguments, int n) const {
    // Equal names have the same number.
    if (name != static_cast<ZSLSymbolRep*>(symbol_.rep())->internedName()) return false;
    return allowsFields(arguments, n);
}

void ZSLDeclAndOrRep::writeText(std::string& out) const {
    out += '(';
    writePart(first_, out);
    out += isAnd_ ? '&' : '|';
    writePart(second_, out);
    out += ')';
}

bool ZSLDeclAndOrRep::allowsValue(const ZSLValue& v) const {
    // Nested and/or declarations call each other directly, without passing roomForFields, so each
    // level checks the stack itself. Running out rejects the value for "or" as well as for "and".
    if (!zslStackHasRoomOutsideEvaluation()) {
        zslStackUsedUp(std::string("the test of a value against an and/or declaration"));
        return false;
    }
    // The second declaration is asked only where the first leaves the result open.
    if (isAnd_) return first_->allowsValue(v) && second_->allowsValue(v);
    return first_->allowsValue(v) || second_->allowsValue(v);
}
