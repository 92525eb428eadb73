// Collection builtins: is, select, lookup, haskey, contains, setcontains,
// size, add, union, flatten, toset, symbolof and eval.
#include <algorithm>
#include <cmath>
#include <vector>

#include "ZSLBuiltins.h"
#include "ZSLDispatch.h"
#include "ZSLLog.h"

namespace {
ZSLValue notHandled() {
    return ZSLValue(ZSLNull());
}

const ZSLListRep* listOf(const ZSLValue& v) {
    return static_cast<ZSLListRep*>(v.rep());
}
const ZSLMapRep* mapOf(const ZSLValue& v) {
    return static_cast<ZSLMapRep*>(v.rep());
}

ZSLValue select(const ZSLTermRep* t) {
    if (t->size() != 2 || !t->at(1)->isInteger()) return notHandled();
    const ZSLValue& c = t->at(0);
    // The index is the integer's low 32 bits, read as a signed number.
    long index = static_cast<int32_t>(
        static_cast<uint32_t>(static_cast<ZSLIntegerRep*>(t->at(1).rep())->value()));
    if (c->isList() || c->isTerm()) {
        const ZSLListRep* l = listOf(c);
        if (index >= 0 && index < l->size()) return l->at(index);
    } else if (c->isMap()) {
        const ZSLMapRep* m = mapOf(c);
        if (index >= 0 && index < m->size()) {
            ZSLList pair;
            pair->add(m->keyAt(index));
            pair->add(m->valueAt(index));
            return pair;
        }
    } else {
        return notHandled();
    }
    logMessage(2, "ZSLInterpreter", 1, "Index %ld out of range", index);
    return ZSLVoid();
}

ZSLValue lookup(const ZSLTermRep* t) {
    if ((t->size() != 2 && t->size() != 3) || !t->at(0)->isMap()) return notHandled();
    ZSLValue found = mapOf(t->at(0))->value(t->at(1));
    if (!found.isNull()) return found;
    if (t->size() == 3) return t->at(2);
    return ZSLVoid();
}

ZSLValue contains(const ZSLTermRep* t) {
    if (t->size() != 2 || !t->at(0)->isList()) return notHandled();
    const ZSLListRep* l = listOf(t->at(0));
    for (int i = 0; i < l->size(); ++i)
        if (l->at(i)->equal(t->at(1))) return ZSLBoolean(true);
    return ZSLBoolean(false);
}

ZSLValue setcontains(const ZSLTermRep* t) {
    if (t->size() != 2 || !t->at(0)->isList()) return notHandled();
    const ZSLListRep* l = listOf(t->at(0));
    int lo = 0, hi = l->size() - 1;
    while (lo <= hi) {
        int mid = (lo + hi) / 2;
        int r = t->at(1)->compare(l->at(mid));
        if (r == 0) return ZSLBoolean(true);
        if (r == -1)
            hi = mid - 1;
        else
            lo = mid + 1;
    }
    return ZSLBoolean(false);
}

ZSLValue size(const ZSLTermRep* t) {
    if (t->size() != 1) return notHandled();
    const ZSLValue& v = t->at(0);
    switch (v->kind()) {
    case ZT_LIST:
    case ZT_TERM:
        return ZSLInteger(listOf(v)->size());
    case ZT_MAP:
        return ZSLInteger(mapOf(v)->size());
    case ZT_PATH:
        return ZSLInteger(static_cast<ZSLPathRep*>(v.rep())->length());
    case ZT_STRING:
        return ZSLInteger(
            static_cast<int64_t>(static_cast<ZSLStringRep*>(v.rep())->value().size()));
    default:
        return notHandled();
    }
}

ZSLValue add(const ZSLTermRep* t) {
    if (t->size() == 3 && t->at(0)->isMap())
        return mapOf(t->at(0))->functionalAdd(t->at(1), t->at(2));
    if (t->size() != 2) return notHandled();
    if (t->at(0)->isList()) return listOf(t->at(0))->functionalAdd(t->at(1));
    if (t->at(0)->isTerm())
        return static_cast<ZSLTermRep*>(t->at(0).rep())->functionalAdd(t->at(1));
    return notHandled();
}

// The order of compare() made a strict weak order for sorting: a float that
// is not a number compares as greater both ways, so it goes after all other
// floats here (and is then kept, since it compares as 0 with nothing).
bool sortsBefore(const ZSLValue& a, const ZSLValue& b) {
    if (a->isFloat() && b->isFloat()) {
        bool na = std::isnan(static_cast<ZSLFloatRep*>(a.rep())->value());
        bool nb = std::isnan(static_cast<ZSLFloatRep*>(b.rep())->value());
        if (na || nb) return !na && nb;
    }
    return a->compare(b) == -1;
}

// "Already in the result" is decided by equal(); a map of the result's
// elements keeps that from scanning the result for every element.
void unionInto(ZSLListRep* result, ZSLMapRep* seen, const ZSLListRep* l) {
    for (int i = 0; i < l->size(); ++i) {
        const ZSLValue& v = l->at(i);
        if (seen->findKey(v) >= 0) continue;
        seen->add(v, v);
        result->add(v);
    }
}

ZSLValue unionOf(const ZSLTermRep* t) {
    if (t->size() != 2 || !t->at(0)->isList() || !t->at(1)->isList()) return notHandled();
    ZSLList result;
    ZSLMap seen;
    unionInto(result.rep(), seen.rep(), listOf(t->at(0)));
    unionInto(result.rep(), seen.rep(), listOf(t->at(1)));
    return result;
}

// The last result of `x = union(x, ...)` and the map of its elements, so
// that the next such union in a loop costs the new elements only.  The
// reference held here keeps the list from changing unseen: every in-place
// change asks that no one else holds the list.
struct UnionCache {
    UnionCache() { zslReleasesOutlive(); }
    ZSLValue list{ZSLNull()};
    ZSLMap seen{ZSLNull()};
};
thread_local UnionCache lastUnion;

ZSLValue flatten(const ZSLTermRep* t) {
    if (t->size() != 1 || !t->at(0)->isList()) return notHandled();
    const ZSLListRep* l = listOf(t->at(0));
    ZSLList result;
    for (int i = 0; i < l->size(); ++i) {
        const ZSLValue& e = l->at(i);
        if (!e->isList()) {
            ZSL_LOG(3, 37, "%s is not a list. Flatten expects a list of lists",
                    zslLogText(e).c_str());
            continue;
        }
        const ZSLListRep* inner = listOf(e);
        for (int j = 0; j < inner->size(); ++j)
            result->add(inner->at(j));
    }
    return result;
}

ZSLValue toset(const ZSLTermRep* t) {
    if (t->size() != 1 || !t->at(0)->isList()) return notHandled();
    const ZSLListRep* l = listOf(t->at(0));
    // A stable sort keeps the first of elements that compare as 0 in front;
    // those after it are dropped.
    std::vector<ZSLValue> sorted;
    sorted.reserve(l->size());
    for (int i = 0; i < l->size(); ++i)
        sorted.push_back(l->at(i));
    std::stable_sort(sorted.begin(), sorted.end(), sortsBefore);
    ZSLList result;
    for (const ZSLValue& v : sorted)
        if (result->isEmpty() || result->at(result->size() - 1)->compare(v) != 0) result->add(v);
    return result;
}
} // namespace

namespace zslbuiltin {
ZSLValue unionGrowing(const ZSLValue& list, const ZSLValue& more, int holders) {
    if (lastUnion.list == list && list->referenceCount() == holders + 1) {
        unionInto(static_cast<ZSLListRep*>(list.rep()), lastUnion.seen.rep(), listOf(more));
        return list;
    }
    ZSLList result;
    ZSLMap seen;
    unionInto(result.rep(), seen.rep(), listOf(list));
    unionInto(result.rep(), seen.rep(), listOf(more));
    lastUnion.list = result;
    lastUnion.seen = seen;
    return result;
}

ZSLValue collectionBuiltin(int code, const ZSLTermRep* t, ZSLBasicInterpreter* interpreter) {
    switch (code) {
    case DC_IS:
        return ZSLBoolean(static_cast<ZSLDeclarationRep*>(t->at(1).rep())->allowsValue(t->at(0)));
    case DC_SELECT:
        return select(t);
    case DC_LOOKUP:
        return lookup(t);
    case DC_HASKEY:
        if (t->size() != 2 || !t->at(0)->isMap()) return notHandled();
        return ZSLBoolean(mapOf(t->at(0))->findKey(t->at(1)) >= 0);
    case DC_CONTAINS:
        return contains(t);
    case DC_SETCONTAINS:
        return setcontains(t);
    case DC_SIZE:
        return size(t);
    case DC_ADD:
        return add(t);
    case DC_UNION:
        return unionOf(t);
    case DC_FLATTEN:
        return flatten(t);
    case DC_TOSET:
        return toset(t);
    case DC_SYMBOLOF:
        if (!t->at(0)->isTerm()) return notHandled();
        return static_cast<ZSLTermRep*>(t->at(0).rep())->symbol();
    case DC_EVAL:
        return interpreter->evaluate(t->at(0));
    default:
        return notHandled();
    }
}
} // namespace zslbuiltin
