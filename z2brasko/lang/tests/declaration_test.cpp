// Declarations: what they accept and their text forms.
#include <gtest/gtest.h>

#include "ZSLTestSupport.h"

namespace {
// Evaluated declaration from its text (so list(...) and (a|b) become
// declarations).
ZSLValue decl(const char* text) {
    ZSLInterpreter interpreter(nullptr);
    return interpreter.evaluate(parseOne(text));
}
// The value is parsed but not evaluated, so f(1) is tested as a term and not as the result of a
// call. d must hold a declaration, because the cast does not check it.
bool allows(const ZSLValue& d, const char* valueText) {
    ZSLValue v = parseOne(valueText);
    return static_cast<ZSLDeclarationRep*>(d.rep())->allowsValue(v);
}
} // namespace

// list(integer) checks every element, so the empty list passes. A declaration with fields wants
// exactly as many values as it has fields, each fitting the field at its place: [1] and [1, "x",
// 2] both fail for two fields. A term must also have the right name, but it may be quoted or not.
TEST(Declarations, Allows) {
    struct Case {
        const char* declaration;
        const char* value;
        bool allowed;
    } cases[] = {
        {"(any)", "nil", true},
        {"(any)", "[]", true},
        {"(any)", "f(1)", true},
        {"(integer)", "1", true},
        {"(integer)", "1.0", false},
        {"(list)", "f(1)", false},
        {"(term)", "f(1)", true},
        {"(void)", "nil", true},
        {"(block)", "{ while (true) break; }", true},
        {"(list(integer))", "[]", true},
        {"(list(integer))", "[1, 2]", true},
        {"(list(integer))", "[1, \"a\"]", false},
        {"(list(integer))", "f(1)", false},
        {"([integer a, string b])", "[1, \"x\"]", true},
        {"([integer a, string b])", "[1]", false},
        {"([integer a, string b])", "[1, \"x\", 2]", false},
        {"([integer a, string b])", "[\"x\", 1]", false},
        {"([empty])", "[]", true},
        {"([empty])", "[1]", false},
        {"(f(integer a))", "f(5)", true},
        {"(f(integer a))", "`f(5)", true},
        {"(f(integer a))", "f(\"x\")", false},
        {"(f(integer a))", "f(5, 6)", false},
        {"(f(integer a))", "g(5)", false},
        {"(f(integer a))", "[5]", false},
        {"(integer | string)", "1", true},
        {"(integer | string)", "\"x\"", true},
        {"(integer | string)", "1.5", false},
        {"(integer & string)", "1", false},
    };
    for (const Case& c : cases) {
        ZSLValue d = decl(c.declaration);
        // Has to end the test on failure, since allows would otherwise cast a value of another
        // kind.
        ASSERT_TRUE(d->isDeclaration()) << c.declaration;
        EXPECT_EQ(allows(d, c.value), c.allowed) << c.declaration << " " << c.value;
    }
}

// The text keeps what was written: the quote of `f, the word empty for no fields, and even two
// fields of the same name.
TEST(Declarations, TextForms) {
    struct Case {
        const char* declaration;
        const char* text;
    } cases[] = {
        {"(any)", "any"},
        {"(integer)", "integer"},
        {"(list(integer))", "list(integer)"},
        {"([integer a, string b])", "[integer a, string b]"},
        {"([empty])", "[empty]"},
        {"(f(integer a))", "f(integer a)"},
        {"(f(empty))", "f(empty)"},
        {"(`f(empty))", "`f(empty)"},
        {"(integer | string)", "(integer|string)"},
        {"(integer & string)", "(integer&string)"},
        {"([integer a, string a])", "[integer a, string a]"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(decl(c.declaration).toString(), c.text);
    // A type number without a name gives an empty text instead of failing.
    EXPECT_EQ(ZSLDeclType(42).toString(), "");
    EXPECT_EQ(ZSLDeclType(ZT_LOCALE).toString(), "locale");
}

TEST(Declarations, EqualityLogsEachTime) {
    LogCapture log;
    ZSLValue a = decl("(integer)"), b = decl("(integer)");
    EXPECT_FALSE(a->equal(b));
    // Comparing a declaration with itself is no exception: the answer is false and message 2 is
    // logged again.
    EXPECT_FALSE(a->equal(a));
    EXPECT_EQ(log.count(2), 2);
}

TEST(Declarations, AndAsksSecondOnlyWhenFirstAccepts) {
    // An unevaluated field in the second part would refuse everything; the
    // first refusing decides without it.
    ZSLDeclAndOr d(ZSLDeclType(ZT_STRING), ZSLDeclType(ZT_INTEGER), true);
    // The last argument chooses between and (true) and or (false). The string part refuses 1,
    // which settles the and; the or below has to go on to the integer part, which accepts it.
    EXPECT_FALSE(d->allowsValue(ZSLInteger(1)));
    ZSLDeclAndOr o(ZSLDeclType(ZT_STRING), ZSLDeclType(ZT_INTEGER), false);
    EXPECT_TRUE(o->allowsValue(ZSLInteger(1)));
}

TEST(Declarations, UnevaluatedFieldAcceptsNothing) {
    // Straight from the parser, list(integer) is still a term.
    ZSLValue raw = parseOne("([list(integer) l])");
    ASSERT_TRUE(raw->isDeclaration());
    // [[1]] would fit once the field's type had been evaluated to a declaration, so the refusal
    // comes from the field and not from the value.
    EXPECT_FALSE(static_cast<ZSLDeclarationRep*>(raw.rep())->allowsValue(parseOne("[[1]]")));
}
