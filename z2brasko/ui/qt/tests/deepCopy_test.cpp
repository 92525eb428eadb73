// Deep copies: equal to the original and sharing no rep with it, for every
// value kind.
#include <gtest/gtest.h>

#include "QtTestSupport.h"
#include "ZSLDeclaration.h"
#include "deepCopy.h"

namespace {
// Whether any rep reachable from `a` is also reachable from `b` at the same
// place (lists, terms and maps are walked).
bool sharesRep(const ZSLValue& a, const ZSLValue& b) {
    // A null on either side has no rep to compare or to walk into, so it counts as sharing
    // nothing.
    if (a.isNull() || b.isNull()) return false;
    if (a.rep() == b.rep()) return true;
    if (a->isList() || a->isTerm()) {
        auto* x = static_cast<ZSLListRep*>(a.rep());
        auto* y = static_cast<ZSLListRep*>(b.rep());
        // Stops at the shorter side, so unequal lengths can't run past an end. A difference in
        // length is left to the text comparison in the test.
        for (int i = 0; i < x->size() && i < y->size(); ++i)
            if (sharesRep(x->at(i), y->at(i))) return true;
        // A term keeps its symbol outside its arguments, so the loop above misses it and it is
        // compared on its own.
        if (a->isTerm() && static_cast<ZSLTermRep*>(a.rep())->symbolRep() ==
                               static_cast<ZSLTermRep*>(b.rep())->symbolRep())
            return true;
    }
    if (a->isMap()) {
        auto* x = static_cast<ZSLMapRep*>(a.rep());
        auto* y = static_cast<ZSLMapRep*>(b.rep());
        for (int i = 0; i < x->size() && i < y->size(); ++i)
            if (sharesRep(x->keyAt(i), y->keyAt(i)) || sharesRep(x->valueAt(i), y->valueAt(i)))
                return true;
    }
    // Other kinds are compared by their own rep alone.
    return false;
}
} // namespace

TEST(DeepCopy, EveryKindIsCopiedWhole) {
    const char* texts[] = {
        "nil",
        "true",
        "42",
        "1.5",
        "\"text\\n\"",
        ".a.\"b c\"",
        "[`sym, sym]",
        "_(\"Yes\")",
        "[1, [2, \"x\"], `Id(`a, 3)]",
        "$[`Id(1):[1, 2], \"k\":$[1:2]]",
        "`VBox(`Label(`Id(`l), \"t\"), .opt, 2.25)",
        "{ integer a = 1; while (a < 3) { a = a + 1; } if (a == 3) return a; else break; }",
        "{ do { continue; } while (false); repeat { x = 1; } until (true); }",
    };
    std::vector<std::pair<std::string, ZSLValue>> values;
    for (const char* t : texts)
        values.emplace_back(t, parsed(t));
    // Declarations are put together by hand: a term with two arguments, a struct with one field
    // and a map type, joined by two nested and/or nodes so that the copy has to go down several
    // levels.
    ZSLDeclTerm term(ZSLSymbol("Id", true));
    term->add(ZSLSymbol("n", false), ZSLDeclType(ZT_INTEGER));
    term->add(ZSLSymbol("l", false), ZSLDeclList(ZSLDeclType(ZT_STRING)));
    ZSLDeclStruct fields;
    fields->add(ZSLSymbol("a", false), ZSLDeclAny());
    values.emplace_back("declarations",
                        ZSLDeclAndOr(term, ZSLDeclAndOr(fields, ZSLDeclType(ZT_MAP), false), true));
    for (auto& [t, original] : values) {
        ASSERT_FALSE(original.isNull()) << t;
        // Taken before the copy is made: a copy that kept hold of the original would leave its
        // count higher at the check below.
        int count = original->referenceCount();
        ZSLValue copy = deepCopy(original);
        EXPECT_EQ(text(copy), text(original)) << t;
        EXPECT_EQ(copy->valuetype(), original->valuetype()) << t;
        EXPECT_FALSE(sharesRep(copy, original)) << t;
        EXPECT_EQ(original->referenceCount(), count) << t;
        // One reference means that `copy` is the sole holder.
        EXPECT_EQ(copy->referenceCount(), 1) << t;
    }
    // Null has no rep to copy and comes back as null.
    EXPECT_TRUE(deepCopy(ZSLValue(ZSLNull())).isNull());
}
