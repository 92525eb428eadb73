// Parser: the values built, precedence, top-level rules, error messages and
// reading text forms back.
#include <gtest/gtest.h>

#include "ZSLTestSupport.h"

// Feeds text to the parser and checks the text form of the values it builds, without evaluating
// them. Operator terms are written with parentheses around them, so the grouping chosen by
// precedence can be read from the result. Input that gives no value comes back as null, and the
// log tells a syntax error from a plain end of input. Most tests read one value through the
// helpers; those that use a ZSLParser directly call parse() repeatedly, each call going on where
// the last one stopped.
TEST(Parser, ValuesAndPrecedence) {
    LogCapture log;
    struct Case {
        const char* input;
        // Parentheses of the input only group and are not kept: (x) comes back as x. A minus
        // before a number becomes part of it, so (- -5) is 5, while (-x) stays a term. Comparison
        // by order binds tighter than equality, and a repeated map key keeps its last value.
        const char* text;
    } cases[] = {
        {"(1 + 2 * 3)", "(1 + (2 * 3))"},
        {"(1 - 2 - 3)", "((1 - 2) - 3)"},
        {"(-5)", "-5"},
        {"(- -5)", "5"},
        {"(-1.5)", "-1.50000000000000"},
        {"(-x)", "(-(x))"},
        {"(-a * b)", "((-(a)) * b)"},
        {"(!a == b)", "((!(a)) == b)"},
        {"(a || b && c)", "(a || (b && c))"},
        {"(a | b & c)", "(a | (b & c))"},
        {"(a & b == c)", "(a & (b == c))"},
        {"(a == b < c)", "(a == (b < c))"},
        {"(a < b + c)", "(a < (b + c))"},
        {"(a != b >= c <= d > e)", "(a != (((b >= c) <= d) > e))"},
        {"(a % b / c)", "((a % b) / c)"},
        {"(``x + 1)", "((``(x)) + 1)"},
        {"(x)", "x"},
        {"5", "5"},
        {"[1, 2]", "[1, 2]"},
        {"[]", "[]"},
        {"foo(1)", "foo(1)"},
        {"`foo(1, [2])", "`foo(1, [2])"},
        {"$[1: 2, \"a\": [3]]", "$[1:2, \"a\":[3]]"},
        {"$[1: 2, 1: 3]", "$[1:3]"},
        {"$[]", "$[]"},
        {"_(\"Yes\")", "_(\"Yes\")"},
        {"([empty])", "[empty]"},
        {"(f(integer a, string b))", "f(integer a, string b)"},
        {"(f(empty))", "f(empty)"},
        {"(list)", "list"},
        {"(list(integer))", "list(integer)"},
        {"(`integer(5))", "`integer(5)"},
        {"([list(integer) l])", "[list(integer) l]"},
        {"({ })", "{\n}\n"},
        {"nil", "nil"},
        {".a.b", ".a.b"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parseText(c.input), c.text) << c.input;
    // The repeated map key must pass silently too.
    EXPECT_TRUE(log.entries.empty()) << log.texts();
}

TEST(Parser, Statements) {
    struct Case {
        const char* input;
        // The text is not a copy of the input: a single statement under if or while is written as
        // a block, an assigned name gets a backquote, and an empty parameter list becomes (empty).
        // A block ends with its own newline, which is where the blank lines come from.
        const char* text;
    } cases[] = {
        {"{ x = 5; }", "{\n  `x = (5);\n}\n"},
        {"{ integer x = 5; return x; }", "{\n  integer `x = 5;\n  return x;\n}\n"},
        {"{ return; break; continue; }", "{\n  return;\n  break;\n  continue;\n}\n"},
        {"{ if (a) if (b) x; else y; }",
         "{\n  if (a) {\n  if (b) {\n  x;\n}\n else {\n  y;\n}\n\n}\n\n}\n"},
        {"{ while (i < 10) i = i + 1; }", "{\n  while ((i < 10)) {\n  `i = ((i + 1));\n}\n\n}\n"},
        {"{ do { x; } while (c); }", "{\n  do {\n  x;\n}\n while (c);\n\n}\n"},
        {"{ repeat { x; } until (c); }", "{\n  repeat {\n  x;\n}\n until (c);\n\n}\n"},
        {"{ define f(integer a) a; }", "{\n  define f(integer a) a;\n}\n"},
        {"{ define g() 1; }", "{\n  define g(empty) 1;\n}\n"},
        {"{ list(integer) l = []; }", "{\n  list(integer) `l = [];\n}\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parseText(c.input), c.text) << c.input;
}

TEST(Parser, StatementKindsOfLoops) {
    ZSLValue v = parseOne("{ do { x; } while (c); repeat { y; } until (d); }");
    ASSERT_TRUE(v->isBlock());
    ZSLBlockRep* b = static_cast<ZSLBlockRep*>(v.rep());
    ASSERT_EQ(b->size(), 2);
    // A loop is held as the value of an evaluation statement, so two steps lead to its block. The
    // casts are unchecked and rely on the block and size assertions above.
    auto loop = [&](int i) {
        ZSLValue l = static_cast<ZSLEvaluationStatementRep*>(b->statement(i).rep())->value();
        return static_cast<ZSLBlockRep*>(l.rep());
    };
    // Both loop forms share one class and differ only in isRepeatUntil().
    ASSERT_EQ(loop(0)->blocktype(), 2);
    EXPECT_FALSE(static_cast<ZSLDoWhileBlockRep*>(loop(0))->isRepeatUntil());
    EXPECT_TRUE(static_cast<ZSLDoWhileBlockRep*>(loop(1))->isRepeatUntil());
    // The else belongs to the nearest if, so the outer one must have a null else part.
    ZSLValue w = parseOne("{ if (a) if (b) x; else y; }");
    auto* outer = static_cast<ZSLIfThenElseStatementRep*>(
        static_cast<ZSLBlockRep*>(w.rep())->statement(0).rep());
    EXPECT_TRUE(outer->elsePart().isNull());
}

TEST(Parser, SyntaxErrorsInTheSystemsWords) {
    struct Case {
        const char* input;
        // Only the part after the fixed prefix with the line number. Some errors name one or two
        // expected tokens, others none.
        const char* message;
    } cases[] = {
        {"x", "parse error, expecting `'(''"},
        {"[1, 2", "parse error, expecting `']'' or `',''"},
        {"foo(1", "parse error, expecting `')'' or `',''"},
        {"{ x = 5 }", "parse error, expecting `';''"},
        {"(1 + )", "parse error"},
        {"_(x)", "parse error, expecting `ZSL_STRING'"},
        {"{ do { } }", "parse error, expecting `WHILE'"},
        {"{ repeat { } while (x); }", "parse error, expecting `UNTIL'"},
        {"(integer(5))", "parse error"},
        {"(x = 5)", "parse error"},
        {"{ integer x; }", "parse error, expecting `ASSIGN'"},
        {"{ { x; } }", "parse error"},
        {"(list())", "parse error"},
        {"{ for (x) }", "parse error"},
    };
    for (const Case& c : cases) {
        LogCapture log;
        EXPECT_TRUE(parseOne(c.input).isNull()) << c.input;
        // Exactly one entry: an error must not set off further ones. The assertion also guards the
        // reads of entries[0] below.
        ASSERT_EQ(log.entries.size(), 1u) << c.input;
        EXPECT_EQ(log.entries[0].text,
                  std::string("Syntax error in ZSL stream, line 1: ") + c.message)
            << c.input;
        EXPECT_EQ(log.entries[0].number, 21);
        EXPECT_EQ(log.entries[0].level, 3);
    }
}

TEST(Parser, TopLevelStartsAndEnds) {
    LogCapture log;
    // A minus cannot start a value at top level. The first call gives null and uses up just that
    // sign without logging, so the second reads 5 and not -5.
    ZSLParser minus("-5");
    EXPECT_TRUE(minus.parse().isNull());
    EXPECT_EQ(minus.parse().toString(), "5");
    EXPECT_TRUE(ZSLParser("").parse().isNull());
    ZSLParser paren(") 7");
    EXPECT_TRUE(paren.parse().isNull());
    EXPECT_EQ(paren.parse().toString(), "7");
    EXPECT_TRUE(log.entries.empty());
    // Values need no separator between them, and the call after the last one gives null.
    ZSLParser many("1 [2] f(3) (4) {} \"s\"");
    std::string all;
    for (int i = 0; i < 6; ++i)
        all += many.parse().toString() + "|";
    EXPECT_EQ(all, "1|[2]|f(3)|4|{\n}\n|\"s\"|");
    EXPECT_TRUE(many.parse().isNull());
    // A parser without any input logs entry 20, unlike one given an empty string, which is why the
    // log is checked for being empty before this point.
    ZSLParser none;
    EXPECT_TRUE(none.parse().isNull());
    EXPECT_TRUE(log.has(20));
}

TEST(Parser, ErrorConsumesAndGoesOn) {
    LogCapture log;
    ZSLParser p("[1, ) [2]");
    EXPECT_TRUE(p.parse().isNull());
    // The failed call has consumed the input through the misplaced parenthesis, so the next value
    // is read whole.
    EXPECT_EQ(p.parse().toString(), "[2]");
}

TEST(Parser, DeepNestingReadsBackWhatTheWriterWrote) {
    LogCapture log;
    constexpr int depth = 200000;
    ZSLList list;
    ZSLTerm term("f", false);
    ZSLMap map;
    ZSLTerm negation("%negate", false);
    negation->add(ZSLSymbol("x", false));
    // Each round wraps all four values once more, so every kind of nesting reaches the full depth.
    // The term also carries the round's number, which makes its levels differ from each other.
    for (int i = 0; i < depth; ++i) {
        ZSLList l;
        l->add(list);
        list = l;
        ZSLTerm t("f", false);
        t->add(ZSLInteger(i));
        t->add(term);
        term = t;
        ZSLMap m;
        m->add(ZSLInteger(1), map);
        map = m;
        ZSLTerm n("%negate", false);
        n->add(negation);
        negation = n;
    }
    for (const ZSLValue& v : {ZSLValue(list), ZSLValue(term), ZSLValue(map), ZSLValue(negation)}) {
        // The texts run to hundreds of thousands of characters, so failure messages show only the
        // first 40.
        std::string text = v.toString();
        ZSLValue back = parseOne(text.c_str());
        ASSERT_FALSE(back.isNull()) << text.substr(0, 40);
        // This is the only check of content that maps get; the other kinds are compared by value
        // as well.
        EXPECT_EQ(back.toString().size(), text.size());
        // Maps do not compare (the language logs that); their text must do.
        if (!v->isMap()) {
            EXPECT_TRUE(back->equal(v)) << text.substr(0, 40);
        }
    }
    // Must come before the unclosed input, whose single entry is counted from an empty log.
    EXPECT_TRUE(log.entries.empty()) << log.texts().substr(0, 200);
    // Deep input that never closes ends as any unfinished input does.
    std::string open(depth, '[');
    EXPECT_TRUE(parseOne(open.c_str()).isNull());
    ASSERT_EQ(log.entries.size(), 1u);
    // Searching backwards from position 0 makes this a prefix test, leaving open which tokens the
    // message expects.
    EXPECT_EQ(log.entries[0].text.rfind("Syntax error in ZSL stream, line 1: parse error", 0), 0u);
}

TEST(Parser, TextFormsReadBack) {
    // Each text is already in the writer's own form, because the comparison is exact: 1.5 would
    // come back as 1.50000000000000 and fail. The map with "b" before "a" checks that keys keep
    // their order.
    const char* values[] = {
        "[1, -2, \"a\\n\\310\\\"\", 1.50000000000000, .a.b, `x, nil, true, f(`g(1), [])]",
        "$[\"b\":1, \"a\":[2, $[]]]",
        "_(\"Yes\")",
        "((1 + (2 * 3)) - (-(x)))",
        "((a && b) || (!(c)))",
        "((``(x)) == y)",
        "[integer a, string b]",
        "f(integer a)",
        // NOLINTNEXTLINE(bugprone-suspicious-missing-comma): one text, split to fit
        "{\n  integer `x = 5;\n  `x = ((x + 1));\n  if ((x > 2)) {\n  return x;\n}\n else {\n  "
        "break;\n}\n\n  while (true) {\n  continue;\n}\n\n  do {\n}\n while (false);\n\n  define "
        "f(integer a) a;\n}\n",
    };
    for (const char* text : values) {
        // The added pair only groups and is not written back, so the result must equal the text
        // without it.
        std::string wrapped = std::string("(") + text + ")";
        ZSLValue v = parseOne(wrapped.c_str());
        ASSERT_FALSE(v.isNull()) << text;
        EXPECT_EQ(v.toString(), text);
    }
}

TEST(Parser, TraceUnderZSL_YYDEBUG) {
    // Set before the parser is created and removed before the checks, so that parsers in later
    // tests do not trace.
    setenv("ZSL_YYDEBUG", "1", 1);
    testing::internal::CaptureStderr();
    parseOne("(1)");
    std::string trace = testing::internal::GetCapturedStderr();
    unsetenv("ZSL_YYDEBUG");
    // Only the first line of the trace is fixed; the rest just has to be there, hence the loose
    // size check.
    EXPECT_EQ(trace.rfind("Running with full debug\n", 0), 0u);
    EXPECT_GT(trace.size(), 100u);
}
