// Operator builtins: arithmetic, comparison, strings, paths, declarations;
// no conversion between kinds.
#include <gtest/gtest.h>

#include "ZSLTestSupport.h"

// Evaluates script expressions and compares the text form of each result, then checks which
// numbered log entries appear when no builtin takes the operands. Because results are compared as
// text, their kinds show as well: a string carries its quotes and 3.0 is written with its
// decimals. Tests that expect an exact count for each input make a new LogCapture inside the loop,
// so that entries from earlier inputs are not counted.
TEST(Operators, Table) {
    LogCapture log;
    struct Case {
        const char* input;
        // Integer overflow wraps in 64 bits: 2^62 * 4 is 2^64, which leaves 0. Division truncates
        // toward zero and the remainder takes the sign of the left operand, so -7 gives -3 and -1.
        const char* result;
    } cases[] = {
        {"(7 / 2)", "3"},
        {"(-7 / 2)", "-3"},
        {"(-7 % 2)", "-1"},
        {"(7 % -2)", "1"},
        {"(1 - 2 - 3)", "-4"},
        {"(4611686018427387904 * 4)", "0"},
        {"(9223372036854775807 + 1)", "-9223372036854775808"},
        {"(-(9223372036854775807 - 1 + 2))", "-9223372036854775808"},
        {"((9223372036854775807 + 1) / -1)", "-9223372036854775808"},
        {"((9223372036854775807 + 1) % -1)", "0"},
        {"(1.0 / 0.0)", "inf"},
        {"(1.5 * 2.0)", "3.00000000000000"},
        {"(\"a\" + 1)", "\"a1\""},
        {"(\"a\" + -12)", "\"a-12\""},
        {"(\"x\" + .a.b)", "\"x.a.b\""},
        {"(\"x\" + .)", "\"x.\""},
        {"(\"s\" + `sym)", "\"ssym\""},
        {"(\"s\" + \"t\")", "\"st\""},
        {"(. + .a)", ".a"},
        {"(.a + .b.c)", ".a.b.c"},
        {"(!true)", "false"},
        {"(-x)", "nil"},
        {"(1 < 1.0)", "true"},
        {"(1 == 1.0)", "false"},
        {"(\"b\" > \"a\")", "true"},
        {"(1 != 2)", "true"},
        {"(2 <= 2)", "true"},
        {"(3 >= 4)", "false"},
        {"(integer | string)", "(integer|string)"},
        {"(integer & string)", "(integer&string)"},
        {"($[] != $[])", "true"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(evalText(c.input), c.result) << c.input;
}

TEST(Operators, NotHandledGiveVoidWithMessage) {
    // Ordering crosses the number kinds, as (1 < 1.0) above shows, but arithmetic does not. A
    // string takes an integer on its right, yet not 1.5.
    const char* inputs[] = {
        "(1 + 2.0)",       "(1.5 * 2)",     "(1 + \"a\")", "(5.0 % 2.0)", "(true & false)",
        "(3 | 5)",         "(!5)",          "(-\"s\")",    "([1] + [2])", "(true + true)",
        "(\"a\" - \"b\")", "(\"a\" + 1.5)", "is(1, 2)",
    };
    for (const char* input : inputs) {
        LogCapture log;
        EXPECT_EQ(evalText(input), "nil") << input;
        EXPECT_EQ(log.count(10), 1) << input << "\n" << log.texts();
    }
}

TEST(Operators, WrongArgumentCountsNotHandled) {
    struct Case {
        const char* name;
        const char* args;
    } cases[] = {{"%equal", "[1, 2, 3]"}, {"%st", "[1, 2, 3]"},  {"%plus", "[1]"},
                 {"%plus", "[]"},         {"%logand", "[true]"}, {"%not", "[true, false]"}};
    for (const Case& c : cases) {
        LogCapture log;
        // Operator syntax cannot give %equal three operands or %plus none, so the builtin is
        // called by name.
        EXPECT_EQ(evalCall(c.name, c.args), "nil") << c.name << c.args;
        EXPECT_EQ(log.count(10), 1) << c.name << c.args;
    }
}

TEST(Operators, UnorderedComparisonsLog) {
    LogCapture log;
    // Both answers fit a comparison that comes out as equal: 0 < 0 is false, 0 <= 0 is true.
    EXPECT_EQ(evalText("([1] < [2])"), "false");
    EXPECT_EQ(evalText("([1] <= [2])"), "true");
    EXPECT_EQ(log.count(36), 2);
}

TEST(Operators, IntegerDivisionByZeroIsOrderly) {
    LogCapture log;
    EXPECT_EQ(evalText("(7 / 0)"), "nil");
    EXPECT_EQ(evalText("(7 % 0)"), "nil");
    ASSERT_EQ(log.count(39), 2);
    EXPECT_EQ(log.entries[0].text, "Division by zero in (7 / 0)");
}
