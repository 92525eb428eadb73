// Value model: handles and counts, equality and order across kinds, text
// forms, lists, terms and maps.
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

#include "ZSLTestSupport.h"

namespace {
// The braces copy each handle into a fresh list, so two calls with the same values give separate
// lists with equal content. The equality and map tests below rely on that to show that content is
// compared, not the object.
ZSLList listOf(std::initializer_list<ZSLValue> values) {
    ZSLList l;
    for (const ZSLValue& v : values)
        l->add(v);
    return l;
}
// A name such as %plus makes an operator term, which the text form may print infix. The quoted
// flag goes to the term itself; the arguments keep whatever quoting they were made with.
ZSLTerm termOf(const char* name, std::initializer_list<ZSLValue> args, bool quoted = false) {
    ZSLTerm t(name, quoted);
    for (const ZSLValue& v : args)
        t->add(v);
    return t;
}
// This helper and the three after it return the general handle type, so that values of different
// kinds fit in one column of the case tables and in one braced list.
ZSLValue sym(const char* name, bool quoted = false) {
    return ZSLSymbol(name, quoted);
}
ZSLValue str(const char* s) {
    return ZSLString(s);
}
ZSLValue num(int64_t v) {
    return ZSLInteger(v);
}
ZSLValue flt(double v) {
    return ZSLFloat(v);
}
} // namespace

TEST(Handles, NullCopyAssignAndCounts) {
    ZSLValue null{ZSLNull()};
    ZSLValue copy = null;
    EXPECT_TRUE(null.isNull());
    EXPECT_TRUE(copy.isNull());
    ZSLInteger five(5);
    // One handle, one count. The numbers that follow rise by one for each further handle on the
    // same rep.
    EXPECT_EQ(five->referenceCount(), 1);
    copy = five;
    EXPECT_EQ(five->referenceCount(), 2);
    // The alias makes the next statement assign the handle to itself. The count must come out
    // unchanged at 2: a release without a matching acquire would free the rep too early, the
    // reverse would leak it.
    ZSLValue& same = copy; // assignment to itself
    copy = same;
    EXPECT_EQ(five->referenceCount(), 2);
    ZSLValue other = five;
    copy = other; // same rep already
    // The handles are now five, copy and other. Assigning between two that already share the rep
    // has to leave the count at 3.
    EXPECT_EQ(five->referenceCount(), 3);
    EXPECT_TRUE(copy == five);
    // On handles == asks whether both point to the same rep, not whether the values are equal, so
    // a second integer 5 is different here. Use equal() to compare contents.
    EXPECT_FALSE(ZSLInteger(5) == five);
}

TEST(Handles, FreedListReleasesElementsAndSharedOnesSurvive) {
    ZSLInteger kept(1);
    {
        ZSLList l;
        l->add(kept);
        l->add(ZSLString("x"));
        // One count belongs to the local handle and one to the list's element. The list goes at
        // the end of the block and must give its count back, while the rep lives on through the
        // local handle.
        EXPECT_EQ(kept->referenceCount(), 2);
    }
    EXPECT_EQ(kept->referenceCount(), 1);
}

TEST(Handles, KindTestsAndDowncasts) {
    ZSLTerm t = termOf("f", {num(1)});
    ZSLValue v = t;
    EXPECT_TRUE(v->isTerm());
    // A term answers no to isList() although asList() accepts it, so isList() alone does not tell
    // whether a value can be handled as a list.
    EXPECT_FALSE(v->isList());
    ZSLList asList = v->asList();
    EXPECT_EQ(asList->size(), 1);
    // The handles t, v and asList share one rep: the downcast made another handle, not a copy of
    // the term.
    EXPECT_EQ(t->referenceCount(), 3);
    // Kind numbers 13 and 14 lie on the two sides of the step from a named kind to the unknown
    // answer.
    EXPECT_STREQ(zslValueTypeName(13), "ZT_BLOCK");
    EXPECT_STREQ(zslValueTypeName(14), "ZT_UNKNOWN");
}

// The kind is part of equality, so 1 and 1.0 differ, and so do a list and a term with the same
// elements. Floats follow the IEEE rules: 0.0 equals -0.0 and NaN does not equal itself. The
// quoted flag of a symbol or term is ignored.
TEST(Equality, AcrossKinds) {
    LogCapture log;
    double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        ZSLValue a, b;
        bool equal;
    } cases[] = {
        {num(1), flt(1.0), false},
        {flt(0.0), flt(-0.0), true},
        {flt(nan), flt(nan), false},
        {sym("x", true), sym("x", false), true},
        {listOf({num(1)}), termOf("f", {num(1)}), false},
        {termOf("f", {num(1)}, true), termOf("f", {num(1)}), true},
        {ZSLPath(".a.b"), ZSLPath(".a.b"), true},
        {ZSLPath(".a"), ZSLPath(".a.b"), false},
        {str("ab"), str("ab"), true},
        {ZSLVoid(), ZSLVoid(), true},
        {ZSLBoolean(true), ZSLBoolean(true), true},
        {ZSLLocale(new ZSLLocaleRep(ZSLString("Yes"))),
         ZSLLocale(new ZSLLocaleRep(ZSLString("Yes"))), true},
        {listOf({num(1), listOf({str("a")})}), listOf({num(1), listOf({str("a")})}), true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.a->equal(c.b), c.equal) << c.a.toString() << " vs " << c.b.toString();
    // Unequal kinds are an ordinary false answer and must not be reported as an error.
    EXPECT_TRUE(log.entries.empty());
}

TEST(Equality, MapsDeclarationsAndBlocksNeverEqualAndLog) {
    LogCapture log;
    ZSLMap m;
    // Even a comparison with itself gives false, so equal() is not reflexive for these kinds. Code
    // that looks up or removes duplicates by equal() cannot find such a value again.
    EXPECT_FALSE(m->equal(m));
    EXPECT_TRUE(log.has(6));
    ZSLDeclAny d;
    EXPECT_FALSE(d->equal(d));
    EXPECT_TRUE(log.has(2));
    ZSLBlock b;
    EXPECT_FALSE(b->equal(b));
    EXPECT_TRUE(log.has(7));
    // Lists compare every pair, also after a difference.
    log.entries.clear();
    // The first pair, 1 and 2, already settles the answer, yet the pair of maps behind it is still
    // compared and logs once. Stopping at the first difference would make the count 0.
    EXPECT_FALSE(listOf({num(1), m})->equal(listOf({num(2), m})));
    EXPECT_EQ(log.count(6), 1);
}

// Different kinds are ordered by kind, not by value, so integer 5 comes before float 0.5. Within a
// kind, paths go component by component (.b is after .a.c although shorter), strings compare as
// unsigned bytes (octal 310 is after A) and a prefix comes first. NaN gives 1 from either side, so
// floats holding NaN have no consistent order.
TEST(Order, AcrossKinds) {
    double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        ZSLValue a, b;
        int order;
    } cases[] = {
        {num(5), flt(0.5), -1},
        {str("a"), num(9), 1},
        {sym("x", true), sym("x"), 0},
        {ZSLPath(".a"), ZSLPath(".a.b"), -1},
        {ZSLPath(".b"), ZSLPath(".a.c"), 1},
        {ZSLPath(".a.b"), ZSLPath(".a.b"), 0},
        {flt(nan), flt(1.0), 1},
        {flt(1.0), flt(nan), 1},
        {str("ab"), str("abc"), -1},
        {str("\310"), str("A"), 1},
        {ZSLBoolean(false), ZSLBoolean(true), -1},
        {num(-3), num(2), -1},
        {ZSLVoid(), ZSLBoolean(false), -1},
        {listOf({}), termOf("f", {}), -1},
    };
    // The results are checked as exactly -1, 0 or 1, not just by their sign.
    for (const Case& c : cases)
        EXPECT_EQ(c.a->compare(c.b), c.order) << c.a.toString() << " vs " << c.b.toString();
}

TEST(Order, UnorderedKindsLogAndGiveZero) {
    LogCapture log;
    // Zero here means that no order is known, not that the lists are equal. A list against a term
    // is still ordered, since there the kinds decide.
    EXPECT_EQ(listOf({num(1)})->compare(listOf({num(2)})), 0);
    ASSERT_EQ(log.count(36), 1);
    EXPECT_EQ(log.entries[0].text, "Sorry, comparison of [1] with [2] not yet implemented");
    EXPECT_EQ(log.entries[0].level, 3);
    EXPECT_EQ(log.entries[0].component, "libzsl");
}

// Floats show 15 significant digits and keep trailing zeros, so 100.0 has 12 decimals and 1e14
// ends in a bare point, which still marks it as a float; 1e20 and 1e-5 switch to an exponent.
// Integers made from text take the leading number: 42abc gives 42 and abc gives 0. Strings are
// printed with escapes, three octal digits where there is no short one, and end at an embedded
// zero byte.
TEST(TextForm, Scalars) {
    struct Case {
        ZSLValue v;
        const char* text;
    } cases[] = {
        {ZSLVoid(), "nil"},
        {ZSLBoolean(true), "true"},
        {ZSLBoolean(new ZSLBooleanRep("True")), "false"},
        {num(-1), "-1"},
        {num(0), "0"},
        {ZSLInteger(new ZSLIntegerRep("42abc")), "42"},
        {ZSLInteger(new ZSLIntegerRep(" -7")), "-7"},
        {ZSLInteger(new ZSLIntegerRep("abc")), "0"},
        {flt(1.5), "1.50000000000000"},
        {flt(100.0), "100.000000000000"},
        {flt(0.1), "0.100000000000000"},
        {flt(0.0), "0.00000000000000"},
        {flt(-2.5), "-2.50000000000000"},
        {flt(1e20), "1.00000000000000e+20"},
        {flt(1e-5), "1.00000000000000e-05"},
        {flt(1e14), "100000000000000."},
        {ZSLFloat(new ZSLFloatRep("2.5e3")), "2500.00000000000"},
        {flt(std::numeric_limits<double>::infinity()), "inf"},
        {flt(-std::numeric_limits<double>::infinity()), "-inf"},
        {str("\"\\"), "\"\\\"\\\\\""},
        {str("\t"), "\"\\t\""},
        {str("a\n\310"), "\"a\\n\\310\""},
        {str("\033\177\r\f\b"), "\"\\033\177\\r\\f\\b\""},
        {ZSLString(std::string("a\0b", 3)), "\"a\""},
        {ZSLTime(new ZSLTimeRep(12345)), "#(2. Juni 1998 17:30:20)"},
        {ZSLPath(), "."},
        {ZSLPath(".a.b"), ".a.b"},
        {ZSLPath(".a..b"), ".a..b"},
        {sym("x", true), "`x"},
        {sym("x"), "x"},
        {ZSLLocale(new ZSLLocaleRep(ZSLString("Yes"))), "_(\"Yes\")"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.v.toString(), c.text);
}

TEST(Paths, FromTextAndOperations) {
    ZSLPath p(".a.b");
    EXPECT_EQ(p->length(), 2);
    EXPECT_EQ(p->component(1), "b");
    // The argument is the number of leading components to drop: 1 takes .a off .a.b. Dropping more
    // than there are gives the root path, not null.
    EXPECT_EQ(p->subPath(1).toString(), ".b");
    EXPECT_TRUE(p->subPath(5)->isRoot());
    EXPECT_TRUE(ZSLPath(".a")->isPrefixOf(p));
    EXPECT_FALSE(p->isPrefixOf(ZSLPath(".a")));
    // The root has no components, so it is a prefix of any path, whereas .a.b is no prefix of the
    // shorter .a.
    EXPECT_TRUE(ZSLPath()->isPrefixOf(p));
    EXPECT_TRUE(ZSLPath(".")->isRoot());
    // Empty components count: two dots in a row hold one between them, and a dot at the end adds
    // one after it.
    EXPECT_EQ(ZSLPath(".a..b")->length(), 3);
    EXPECT_EQ(ZSLPath(".a.")->length(), 2);
    // Without a leading dot the x is lost, and an empty component stands before y.
    ZSLPath xy("x.y");
    ASSERT_EQ(xy->length(), 2);
    EXPECT_EQ(xy->component(0), "");
    EXPECT_EQ(xy->component(1), "y");
}

TEST(TextForm, ListsTermsAndMaps) {
    // The keys are added out of alphabetical order to show that a map prints in insertion order,
    // not sorted.
    ZSLMap ordered;
    ordered->add(str("b"), num(1));
    ordered->add(str("a"), num(2));
    ordered->add(str("c"), num(3));
    // A declaration prints its type as the first argument of %declare, so the term needs a real
    // type value there and not a symbol.
    ZSLDeclType integer(ZT_INTEGER);
    struct Case {
        ZSLValue v;
        const char* text;
    } cases[] = {
        {ZSLList(), "[]"},
        {ZSLMap(), "$[]"},
        {listOf({num(1), listOf({num(2), num(3)})}), "[1, [2, 3]]"},
        {listOf({num(1), str("a")}), "[1, \"a\"]"},
        {termOf("f", {}), "f()"},
        {termOf("f", {}, true), "`f()"},
        {termOf("%plus", {num(1), termOf("%mult", {num(2), num(3)})}), "(1 + (2 * 3))"},
        {termOf("%minus", {termOf("%minus", {num(1), num(2)}), num(3)}), "((1 - 2) - 3)"},
        {termOf("%not", {sym("x")}), "(!(x))"},
        {termOf("%negate", {sym("x")}), "(-(x))"},
        {termOf("%deepquote", {sym("x")}), "(``(x))"},
        {termOf("%shallowquote", {sym("x")}), "(`(x))"},
        {termOf("%negate", {num(1), num(2)}), "%negate(1, 2)"},
        {termOf("%plus", {num(1), num(2), num(3)}), "%plus(1, 2, 3)"},
        {termOf("%logand", {sym("a"), sym("b")}), "(a && b)"},
        {termOf("%logor", {sym("a"), sym("b")}), "(a || b)"},
        {termOf("%or", {sym("a"), sym("b")}), "(a | b)"},
        {termOf("%equal", {str("x"), str("y")}), "(\"x\" == \"y\")"},
        {termOf("%mod", {num(7), num(2)}), "(7 % 2)"},
        {termOf("%assign", {sym("x", true), num(5)}), "`x = (5)"},
        {termOf("%declare", {integer, sym("x", true), num(5)}), "integer `x = 5"},
        {listOf({termOf("f", {num(1)}, true)}), "[`f(1)]"},
        {ordered, "$[\"b\":1, \"a\":2, \"c\":3]"},
    };
    // Operator terms print infix or prefix only when the number of arguments fits: %plus with two
    // gives (1 + 2), with three it falls back to the call form %plus(1, 2, 3). Nested operators
    // keep their own parentheses, so the grouping can be read without precedence rules.
    for (const Case& c : cases)
        EXPECT_EQ(c.v.toString(), c.text);
}

TEST(Lists, OperationsLeaveSharedValuesAlone) {
    ZSLList l = listOf({num(1), num(2)});
    ZSLList shared = l->shallowCopy();
    // The functional add returns a new list and leaves its source at two elements, whereas add()
    // changes the list in place for all handles on it.
    ZSLList longer = l->functionalAdd(num(3));
    EXPECT_EQ(longer.toString(), "[1, 2, 3]");
    EXPECT_EQ(l.toString(), "[1, 2]");
    EXPECT_EQ(shared.toString(), "[1, 2]");
    // Position 2 is one past the end of a two-element list. The swap is ignored as a whole, so
    // nothing moves.
    l->swap(0, 2);
    EXPECT_EQ(l.toString(), "[1, 2]");
    l->swap(0, 1);
    EXPECT_EQ(l.toString(), "[2, 1]");
    ZSLTerm t = termOf("g", {num(1)}, true);
    // Called on a term, the functional add gives a term again, with the same name and quoting, not
    // a plain list.
    EXPECT_EQ(t->functionalAdd(num(2)).toString(), "`g(1, 2)");
    EXPECT_EQ(t.toString(), "`g(1)");
    EXPECT_EQ(l->commaList(), "2, 1");
}

// The checked accessors give nil outside the collection.
TEST(Lists, OutOfRangePositionsGiveNil) {
    ZSLList l = listOf({num(1)});
    ZSLMap m;
    m->add(num(1), str("a"));
    // With one element in each collection these positions are just below the range, just past it
    // and far beyond it.
    for (int n : {-1, 1, 1000}) {
        EXPECT_TRUE(l->value(n).isNull()) << n;
        EXPECT_TRUE(m->keyAt(n).isNull()) << n;
        EXPECT_TRUE(m->valueAt(n).isNull()) << n;
    }
    EXPECT_EQ(l->value(0).toString(), "1");
    EXPECT_EQ(m->valueAt(0).toString(), "\"a\"");
}

TEST(Maps, AddReplaceAndKinds) {
    LogCapture log;
    ZSLMap m;
    m->add(num(1), str("a"));
    // An equal key replaces the value and adds no entry. The float 1.0 added next is a different
    // key, because equality includes the kind.
    m->add(num(1), str("b"));
    EXPECT_EQ(m.toString(), "$[1:\"b\"]");
    m->add(flt(1.0), str("c"));
    EXPECT_EQ(m->size(), 2);
    ZSLMap key;
    m->add(key, num(1));
    m->add(key, num(2));
    // The map key equals nothing, itself included, so each add appends: two number keys and two
    // entries for the same map make 4. The lookup below finds neither.
    EXPECT_EQ(m->size(), 4);
    EXPECT_TRUE(m->value(key).isNull());
    EXPECT_TRUE(m->value(str("zz")).isNull());
    ZSLMap bigger = m->functionalAdd(num(1), str("d"));
    EXPECT_EQ(m->value(num(1)).toString(), "\"b\"");
    EXPECT_EQ(bigger->value(num(1)).toString(), "\"d\"");
    // Replacing a value in the copy keeps the entry at its old position.
    EXPECT_EQ(bigger->findKey(num(1)), 0);
}

// The index must follow equal() exactly on large maps as on small ones.
TEST(Maps, LargeMapsFindWhatEqualFinds) {
    LogCapture log;
    double nan = std::numeric_limits<double>::quiet_NaN();
    ZSLMap m;
    for (int i = 0; i < 100; ++i)
        m->add(num(i), num(i * 2));
    // Both zeros are equal and must land in one entry, so they need the same hash although their
    // bits differ. The later value wins.
    m->add(flt(0.0), str("zero"));
    m->add(flt(-0.0), str("minus zero"));
    // NaN differs from itself, so both adds make an entry and a lookup by NaN finds neither.
    m->add(flt(nan), str("nan1"));
    m->add(flt(nan), str("nan2"));
    m->add(listOf({num(1), str("x")}), str("list"));
    m->add(termOf("f", {num(1)}), str("term"));
    m->add(sym("s", true), str("sym"));
    m->add(ZSLPath(".a.b"), str("path"));
    m->add(ZSLLocale(new ZSLLocaleRep(ZSLString("L"))), str("locale"));
    // In order: the integers, the shared entry for both zeros, the two NaN entries, and one each
    // for list, term, symbol, path and locale, 108 in all.
    EXPECT_EQ(m->size(), 100 + 1 + 2 + 5);
    EXPECT_EQ(m->value(num(42)).toString(), "84");
    EXPECT_EQ(m->value(flt(-0.0)).toString(), "\"minus zero\"");
    EXPECT_TRUE(m->value(flt(nan)).isNull());
    EXPECT_EQ(m->value(listOf({num(1), str("x")})).toString(), "\"list\"");
    // The key was added unquoted. As equal() ignores quoting, the hash must leave it out too, or
    // this lookup would miss.
    EXPECT_EQ(m->value(termOf("f", {num(1)}, true)).toString(), "\"term\"");
    EXPECT_TRUE(m->value(listOf({num(1)})).isNull());
    EXPECT_EQ(m->value(sym("s")).toString(), "\"sym\"");
    EXPECT_EQ(m->value(ZSLPath(".a.b")).toString(), "\"path\"");
    EXPECT_TRUE(m->value(str("s")).isNull());
    EXPECT_EQ(m->value(ZSLLocale(new ZSLLocaleRep(ZSLString("L")))).toString(), "\"locale\"");
    ZSLMap copy = m->functionalAdd(num(42), num(0));
    // Key 42 was the 43rd added, so its index is 42. Replacing its value moves nothing and leaves
    // the size alone.
    EXPECT_EQ(copy->findKey(num(42)), 42);
    EXPECT_EQ(copy->value(num(42)).toString(), "0");
    EXPECT_EQ(copy->size(), m->size());
}

// List and term keys are found by their content, among a few keys as among
// a thousand more: kinds, names, nesting and every part count, and equal
// keys made apart find each other.  A key holding a map equals none, and its
// comparisons log as before.
TEST(Maps, ListAndTermKeysFoundByContent) {
    const char* keys[] = {"[]",           "[1, 2]",        "[[1, 2]]",         "[[1], 2]",
                          "[1, [2]]",     "[1, 2, []]",    "[[], 1, 2]",       "[1.0, 2]",
                          "[\"1\", 2]",   "[`a, .a]",      "[true, nil]",      "`f()",
                          "`f(1, 2)",     "`g(1, 2)",      "`f([1, 2])",       "`f(`g(1), 2)",
                          "`Id(`m, `i1)", "`Id(`m, `i10)", "`Id(`m, `i1, `x)", "`Id(`m)"};
    // The same checks run on a map of 23 keys and on one of 1023, so that a small and a large map
    // must give the same answers and the same log.
    for (int filler : {0, 1000}) {
        LogCapture log;
        ZSLMap m;
        for (int i = 0; i < filler; ++i)
            m->add(termOf("Id", {sym("big"), num(i)}), num(-i));
        for (size_t i = 0; i < std::size(keys); ++i)
            m->add(parseOne(keys[i]), num(static_cast<int64_t>(i)));
        // Stored as 0.0 and looked up below as -0.0: the equality of the zeros has to hold inside
        // a list key as well.
        m->add(listOf({flt(0.0)}), str("zero"));
        m->add(listOf({num(1), ZSLMap()}), str("map1"));
        m->add(termOf("f", {ZSLMap()}), str("map2"));
        ASSERT_EQ(m->size(), filler + static_cast<int>(std::size(keys)) + 3) << filler;
        // Each key is parsed anew, so the lookup cannot succeed by finding the same object. The
        // stored value is the key's place in the array, which shows at once which key was found by
        // mistake.
        for (size_t i = 0; i < std::size(keys); ++i)
            EXPECT_EQ(m->value(parseOne(keys[i])).toString(), std::to_string(i)) << keys[i];
        for (int i = 0; i < filler; i += 97)
            EXPECT_EQ(m->value(termOf("Id", {sym("big"), num(i)})).toString(), std::to_string(-i));
        EXPECT_EQ(m->value(listOf({flt(-0.0)})).toString(), "\"zero\"");
        // The parsed key at index 12 is the quoted `f(1, 2), while this term is unquoted. The next
        // line does the same for the quoted symbol inside the list at index 9.
        EXPECT_EQ(m->value(termOf("f", {num(1), num(2)})).toString(), "12");
        EXPECT_EQ(m->value(listOf({sym("a"), ZSLPath(".a")})).toString(), "9");
        for (const char* missing :
             {"[2, 1]", "[1]", "[[]]", "`f(2, 1)", "`Id(`m, `i2)", "[1, 2.0]"})
            EXPECT_TRUE(m->value(parseOne(missing)).isNull()) << missing;
        // No add or lookup so far may have compared two maps, although two of the stored keys hold
        // one.
        EXPECT_EQ(log.count(6), 0) << filler;
        EXPECT_TRUE(m->value(listOf({num(1), ZSLMap()})).isNull());
        // The lookup meets the stored list of the same shape once, compares the two maps and logs.
        // The term that holds a map must not add a second entry to the log.
        EXPECT_EQ(log.count(6), 1) << filler;
        m->add(listOf({num(1), ZSLMap()}), str("map3"));
        // The new key does not equal the earlier one of the same shape, so it is appended instead
        // of replacing its value.
        EXPECT_EQ(m->size(), filler + static_cast<int>(std::size(keys)) + 4);
    }
}

// Text keys are hashed by their words: every byte of every length counts,
// and equal texts made apart find each other.
TEST(Maps, TextKeysDifferingInAnyByteStayApart) {
    ZSLMap m;
    std::vector<std::string> keys;
    // Length n gives n + 1 keys: all a, and one with a b at each position. Lengths 0 to 40 make
    // 861 keys and cover texts that fill whole words as well as those with bytes left over.
    for (size_t n = 0; n <= 40; ++n) {
        keys.push_back(std::string(n, 'a'));
        for (size_t at = 0; at < n; ++at) {
            std::string k(n, 'a');
            k[at] = 'b';
            keys.push_back(k);
        }
    }
    for (size_t i = 0; i < keys.size(); ++i)
        m->add(str(keys[i].c_str()), num(static_cast<int64_t>(i)));
    ASSERT_EQ(m->size(), static_cast<int>(keys.size()));
    for (size_t i = 0; i < keys.size(); ++i)
        EXPECT_EQ(m->value(str(keys[i].c_str())).toString(), std::to_string(i)) << keys[i];
    // These are near misses: another letter, two changed bytes instead of one, and a run of a
    // longer than the longest key.
    for (const char* missing :
         {"c", "bb", "aaac", "aaaaaaaaabb", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"})
        EXPECT_TRUE(m->value(str(missing)).isNull()) << missing;
}

// Functional adds share storage; every list must still see only its own
// elements, whatever is added to or swapped in the others.
TEST(Lists, SharedStorageKeepsListsApart) {
    ZSLList a;
    for (int i = 0; i < 6; ++i)
        a->add(num(i));
    // Both b and c extend a at position 6. The second add must not overwrite the 10 that b holds
    // there, and the later a->add(30) wants the same position again.
    ZSLList b = a->functionalAdd(num(10));
    ZSLList c = a->functionalAdd(num(20));
    ZSLList d = b->functionalAdd(num(11));
    ZSLList copy = a->shallowCopy();
    a->add(num(30));
    // A swap writes to positions all these lists have in common, so the copy needs its own storage
    // first. Otherwise a, b, c and d would show 5 in front.
    copy->swap(0, 5);
    copy->add(num(40));
    EXPECT_EQ(a.toString(), "[0, 1, 2, 3, 4, 5, 30]");
    EXPECT_EQ(b.toString(), "[0, 1, 2, 3, 4, 5, 10]");
    EXPECT_EQ(c.toString(), "[0, 1, 2, 3, 4, 5, 20]");
    EXPECT_EQ(d.toString(), "[0, 1, 2, 3, 4, 5, 10, 11]");
    EXPECT_EQ(copy.toString(), "[5, 1, 2, 3, 4, 0, 40]");
    ZSLInteger held(99);
    {
        ZSLList big;
        for (int i = 0; i < 100; ++i)
            big = big->functionalAdd(i == 50 ? ZSLValue(held) : num(i));
        EXPECT_EQ(big->size(), 100);
        EXPECT_EQ(big->at(50).toString(), "99");
    }
    // A hundred lists came and went, about half of them holding this integer. A count above 1
    // would mean that shared storage kept a reference after its last list was gone.
    EXPECT_EQ(held->referenceCount(), 1);
}

TEST(Maps, FunctionalAddsFromOneMapStayApart) {
    ZSLMap base;
    for (int i = 0; i < 20; ++i)
        base->add(num(i), num(i));
    ZSLMap added = base->functionalAdd(num(100), str("new"));
    ZSLMap replaced = base->functionalAdd(num(3), str("three"));
    ZSLMap other = base->functionalAdd(num(200), str("other"));
    // The base changes after the three maps were derived from it. Key 5 exists already, so its
    // size stays 20, and the derived maps must keep the old value.
    base->add(num(5), str("five"));
    EXPECT_EQ(base->size(), 20);
    EXPECT_EQ(added->size(), 21);
    EXPECT_EQ(other->size(), 21);
    EXPECT_EQ(base->value(num(3)).toString(), "3");
    EXPECT_EQ(replaced->value(num(3)).toString(), "\"three\"");
    // Replacing in a derived map keeps the key's position, just as it does in place.
    EXPECT_EQ(replaced->findKey(num(3)), 3);
    EXPECT_EQ(added->value(num(5)).toString(), "5");
    EXPECT_EQ(base->value(num(5)).toString(), "\"five\"");
    // The maps added and other each put a new key at position 20. Neither may find the other's
    // key, and the two checks below read that position in both.
    EXPECT_TRUE(added->value(num(200)).isNull());
    EXPECT_TRUE(other->value(num(100)).isNull());
    EXPECT_EQ(other->keyAt(20).toString(), "200");
    EXPECT_EQ(added->keyAt(20).toString(), "100");
}
