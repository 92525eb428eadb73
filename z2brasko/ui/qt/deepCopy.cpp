// Deep copies of every value kind, declarations and blocks with their
// statements included.
#include "deepCopy.h"

#include "ZSLBlock.h"
#include "ZSLDeclaration.h"

namespace {
// Rebuilds a value tree rep by rep. deepCopy picks the case by kind and recurses through lists,
// terms and maps; declarations and blocks have helpers that call back into deepCopy for the values
// they hold, while nested blocks go through copyBlock. The recursion is as deep as the value is
// nested.
ZSLBlock copyBlock(const ZSLBlockRep* block);

ZSLStatement copyStatement(const ZSLStatement& statement) {
    ZSLStatementRep* s = statement.rep();
    switch (s->statementtype()) {
    case 0:
        return ZSLEvaluationStatement(
            deepCopy(static_cast<ZSLEvaluationStatementRep*>(s)->value()));
    case 3:
        return ZSLReturnStatement(deepCopy(static_cast<ZSLReturnStatementRep*>(s)->value()));
    case 4: {
        auto* i = static_cast<ZSLIfThenElseStatementRep*>(s);
        // These handles refer to the source's own reps while the copy is made, so the copying must
        // run where the source may be touched.
        ZSLBlock thenPart = i->thenPart(), elsePart = i->elsePart();
        // A missing branch stays a null handle, since copyBlock reads through the rep it is given.
        return ZSLIfThenElseStatement(deepCopy(i->condition()),
                                      thenPart.isNull() ? thenPart : copyBlock(thenPart.rep()),
                                      elsePart.isNull() ? elsePart : copyBlock(elsePart.rep()));
    }
    // Rebuilt from the type number alone, so a statement kind that carries values or blocks needs
    // its own case above.
    default:
        return ZSLSimpleStatement(s->statementtype());
    }
}

ZSLBlock copyBlock(const ZSLBlockRep* block) {
    ZSLBlock body;
    for (const ZSLStatement& s : block->statements())
        body->add(copyStatement(s));
    // The statements are copied first because the loop blocks are built around a finished body.
    // Any other block type returns that body as it is.
    if (block->blocktype() == 1) {
        auto* w = static_cast<const ZSLWhileBlockRep*>(block);
        return ZSLWhileBlock(body, deepCopy(w->condition()));
    }
    if (block->blocktype() == 2) {
        auto* d = static_cast<const ZSLDoWhileBlockRep*>(block);
        return ZSLDoWhileBlock(body, deepCopy(d->condition()), d->isRepeatUntil());
    }
    return body;
}

ZSLDeclaration asDeclaration(const ZSLValue& v) {
    // The cast is unchecked, so callers must pass a declaration value.
    return ZSLDeclaration(static_cast<ZSLDeclarationRep*>(v.rep()));
}

ZSLValue copyDeclaration(const ZSLDeclarationRep* d) {
    if (d->isDeclStruct()) {
        auto* s = static_cast<const ZSLDeclStructRep*>(d);
        ZSLDeclStruct copy(ZSLNull{});
        // A term declaration also answers as a struct declaration; it differs by its symbol, while
        // the field loop below serves both.
        if (d->isDeclTerm()) {
            ZSLSymbol symbol = static_cast<const ZSLDeclTermRep*>(d)->symbol();
            copy = ZSLDeclTerm(ZSLSymbol(symbol->symbol(), symbol->isQuoted()));
        } else {
            copy = ZSLDeclStruct();
        }
        for (int i = 0; i < s->size(); ++i)
            copy->add(ZSLSymbol(s->fieldName(i), false), deepCopy(s->fieldDeclaration(i)));
        return copy;
    }
    if (auto* t = dynamic_cast<const ZSLDeclTypeRep*>(d)) return ZSLDeclType(t->type());
    // deepCopy returns a plain value, so the copied element has to be turned back into a
    // declaration handle.
    if (auto* l = dynamic_cast<const ZSLDeclListRep*>(d))
        return ZSLDeclList(asDeclaration(deepCopy(l->element())));
    if (auto* a = dynamic_cast<const ZSLDeclAndOrRep*>(d))
        return ZSLDeclAndOr(asDeclaration(deepCopy(a->first())),
                            asDeclaration(deepCopy(a->second())), a->isAnd());
    return ZSLDeclAny();
}
} // namespace

ZSLValue deepCopy(const ZSLValue& value) {
    // Comes first because the kind is read through the rep, which a null handle does not have.
    if (value.isNull()) return value;
    const ZSLValueRep* r = value.rep();
    switch (r->kind()) {
    case ZT_VOID:
        return ZSLVoid();
    case ZT_BOOLEAN:
        return ZSLBoolean(static_cast<const ZSLBooleanRep*>(r)->value());
    case ZT_INTEGER:
        return ZSLInteger(static_cast<const ZSLIntegerRep*>(r)->value());
    case ZT_FLOAT:
        return ZSLFloat(static_cast<const ZSLFloatRep*>(r)->value());
    case ZT_STRING:
        return ZSLString(static_cast<const ZSLStringRep*>(r)->value());
    case ZT_TIME:
        return ZSLValue(new ZSLTimeRep(static_cast<const ZSLTimeRep*>(r)->value()));
    case ZT_PATH: {
        auto* p = static_cast<const ZSLPathRep*>(r);
        ZSLPath copy;
        for (int i = 0; i < p->length(); ++i)
            copy->append(p->component(i));
        return copy;
    }
    case ZT_SYMBOL: {
        auto* s = static_cast<const ZSLSymbolRep*>(r);
        return ZSLSymbol(s->symbol(), s->isQuoted());
    }
    case ZT_LOCALE:
        // The text is wrapped in a new string value, so the locale copy does not share the inner
        // string's rep either.
        return ZSLValue(
            new ZSLLocaleRep(ZSLString(static_cast<const ZSLLocaleRep*>(r)->value()->value())));
    case ZT_LIST: {
        auto* l = static_cast<const ZSLListRep*>(r);
        // Elements are copied in order: [1, [2]] becomes two new lists and two new integers.
        ZSLList copy;
        copy->reserve(l->size());
        for (int i = 0; i < l->size(); ++i)
            copy->add(deepCopy(l->at(i)));
        return copy;
    }
    case ZT_TERM: {
        auto* t = static_cast<const ZSLTermRep*>(r);
        ZSLTerm copy(t->name(), t->isQuoted());
        copy->reserve(t->size());
        for (int i = 0; i < t->size(); ++i)
            copy->add(deepCopy(t->at(i)));
        return copy;
    }
    case ZT_MAP: {
        auto* m = static_cast<const ZSLMapRep*>(r);
        ZSLMap copy;
        // Keys are copied as well as values, since a key is a value with a rep of its own.
        for (int i = 0; i < m->size(); ++i)
            copy->add(deepCopy(m->keyAt(i)), deepCopy(m->valueAt(i)));
        return copy;
    }
    case ZT_DECLARATION:
        return copyDeclaration(static_cast<const ZSLDeclarationRep*>(r));
    case ZT_BLOCK:
        return copyBlock(static_cast<const ZSLBlockRep*>(r));
    }
    return ZSLVoid();
}
