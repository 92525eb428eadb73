// The builtin library: collections, iteration, conversions, strings and
// system builtins, with their "not handled" cases and messages.
#include <crypt.h>
#include <gtest/gtest.h>

#include "ZSLTestSupport.h"

namespace {
// Both members are script text: a string result carries its own quotes, so the string a is
// expected as "\"a\"".
struct Case {
    const char* input;
    const char* result;
};
void expectAll(const std::vector<Case>& cases) {
    for (const Case& c : cases)
        EXPECT_EQ(evalText(c.input), c.result) << c.input;
}
// Each input gets its own LogCapture, so the count starts at zero. Its destructor leaves no
// receiver set, so a caller must not rely on a LogCapture of its own after this call.
void expectNotHandled(const std::vector<const char*>& inputs) {
    for (const char* input : inputs) {
        LogCapture log;
        EXPECT_EQ(evalText(input), "nil") << input;
        EXPECT_EQ(log.count(10), 1) << input << "\n" << log.texts();
    }
}
} // namespace

TEST(CollectionBuiltins, Results) {
    LogCapture log;
    // Keys and elements compare by kind as well as value: 1 does not match 1.0. A key that is
    // present with the value nil yields nil, not the default. The index 4294967297 is 2^32 + 1 and
    // selects element 1, so only its low 32 bits count. setcontains relies on ascending order: in
    // [3, 2, 1] it does not find the 3. union keeps the order of first appearance, while toset
    // sorts, with 1 before 1.0 and nil before everything else in the mixed case.
    expectAll({
        {"is(1, integer)", "true"},
        {"is([1], list(integer))", "true"},
        {"is(`f(1), list)", "false"},
        {"select([1, 2, 3], 0)", "1"},
        {"select(`f(`a, `b), 1)", "`b"},
        {"select($[1: \"x\", 2: \"y\"], 1)", "[2, \"y\"]"},
        {"select([1, 2, 3], 4294967297)", "2"},
        {"lookup($[1: \"a\"], 1)", "\"a\""},
        {"lookup($[1: \"a\"], 1.0)", "nil"},
        {"lookup($[1: \"a\"], 1.0, 0)", "0"},
        {"lookup($[1: nil], 1, 0)", "nil"},
        {"haskey($[1: \"a\"], 1)", "true"},
        {"haskey($[1: \"a\"], 2)", "false"},
        {"contains([1, \"a\"], \"a\")", "true"},
        {"contains([1], 1.0)", "false"},
        {"setcontains([3, 2, 1], 3)", "false"},
        {"setcontains([1, 2, 3], 3)", "true"},
        {"setcontains([], 3)", "false"},
        {"size(\"\")", "0"},
        {"size(.)", "0"},
        {"size(.a.b)", "2"},
        {"size(`f(1, 2))", "2"},
        {"size($[])", "0"},
        {"size([1, [2, 3]])", "2"},
        {"size(\"abc\")", "3"},
        {"add([1], [2])", "[1, [2]]"},
        {"add(`f(1), 2)", "`f(1, 2)"},
        {"add($[1: 2], 1, 3)", "$[1:3]"},
        {"add($[1: 2], 2, 3)", "$[1:2, 2:3]"},
        {"union([1, 1, 2], [2, 3])", "[1, 2, 3]"},
        {"union([], [])", "[]"},
        {"union([\"b\", 1], [1.0, \"b\"])", "[\"b\", 1, 1.00000000000000]"},
        {"toset([3, 1, 3, 2])", "[1, 2, 3]"},
        {"toset([1, 1.0, \"a\"])", "[1, 1.00000000000000, \"a\"]"},
        {"toset([\"b\", nil, true, .a])", "[nil, true, \"b\", .a]"},
        {"symbolof(`f(1))", "`f"},
        {"eval(``(1 + 2))", "3"},
        {"eval(5)", "5"},
    });
    // An empty log separates a nil that is the answer, as for lookup with the key 1.0, from the
    // nil of a term that nothing handled.
    EXPECT_TRUE(log.entries.empty()) << log.texts();
}

TEST(CollectionBuiltins, NotHandled) {
    // A wrong kind of argument and a wrong number of arguments end the same way: the term stays
    // unhandled and is reported once, with no message of the builtin's own.
    expectNotHandled({"select(5, 0)",
                      "select([1], 1.0)",
                      "select([1])",
                      "lookup([1], 1)",
                      "lookup($[], 1, 2, 3)",
                      "haskey([1], 1)",
                      "contains(`f(1), 1)",
                      "setcontains(`f(1), 1)",
                      "size(1)",
                      "size([1], [2])",
                      "add($[], 1)",
                      "add([1], 1, 2)",
                      "add(1, 2)",
                      "union([1], `f(1))",
                      "flatten(`f([1]))",
                      "toset(`f(1))",
                      "symbolof([1])",
                      "symbolof(`f(1), 2)",
                      "eval(1, 2)",
                      "is(1, 2)",
                      "is(1)"});
}

TEST(CollectionBuiltins, Messages) {
    LogCapture log;
    EXPECT_EQ(evalText("select([1, 2, 3], 3)"), "nil");
    EXPECT_EQ(evalText("select([1, 2, 3], -1)"), "nil");
    // A map is indexed by pair, so a map with one pair has only index 0, and 1 is already out of
    // range.
    EXPECT_EQ(evalText("select($[1: 2], 1)"), "nil");
    ASSERT_EQ(log.count(1), 3);
    EXPECT_EQ(log.entries[0].text, "Index 3 out of range");
    EXPECT_EQ(log.entries[1].text, "Index -1 out of range");
    EXPECT_EQ(log.entries[0].component, "ZSLInterpreter");
    EXPECT_EQ(log.entries[0].level, 2);
    log.entries.clear();
    // The element 2 is reported and left out while the rest is still joined. Only one level is
    // opened, so [4] stays a list inside the result.
    EXPECT_EQ(evalText("flatten([[1], 2, [3, [4]]])"), "[1, 3, [4]]");
    ASSERT_EQ(log.count(37), 1);
    EXPECT_EQ(log.entries[0].text, "2 is not a list. Flatten expects a list of lists");
    log.entries.clear();
    // The two lists differ, yet only the first remains, and message 36 tells of it. Compare the
    // numbers and strings above, which toset sorts without a message.
    EXPECT_EQ(evalText("toset([[2], [1]])"), "[[2]]");
    EXPECT_TRUE(log.has(36));
}

TEST(IteratingBuiltins, Results) {
    LogCapture log;
    // foreach yields the value of its last pass: x * 2 over [1, 2, 3] gives 6, and an empty list
    // gives nil. With the same name for key and value, the value wins. sort leaves elements that
    // compare equal in their old order, so [2, "b"] stays before [2, "a"].
    expectAll({
        {"foreach(`x, [], ``undefinedThing)", "nil"},
        {"foreach(`x, [1, 2, 3], ``(x * 2))", "6"},
        {"foreach(`k, `v, $[\"a\": 1, \"b\": 2], ``[k, v])", "[\"b\", 2]"},
        {"foreach(`k, `k, $[\"a\": 1], ``k)", "1"},
        {"filter(`x, [1, 2, 3], ``(x > 1))", "[2, 3]"},
        {"maplist(`x, [1, 2], ``(x + 1))", "[2, 3]"},
        {"maplist(`x, [], ``(x + 1))", "[]"},
        {"maplist(`x, [1, 2], 7)", "[7, 7]"},
        {"sort(`x, `y, [3, 1, 2], ``(x <= y))", "[1, 2, 3]"},
        {"sort(`x, `y, [3, 1, 2], ``(x >= y))", "[3, 2, 1]"},
        {"sort(`x, `y, [[2, \"b\"], [1, \"a\"], [2, \"a\"]], ``(select(x, 0) <= select(y, 0)))",
         "[[1, \"a\"], [2, \"b\"], [2, \"a\"]]"},
        {"sort(`x, `y, [1, 1, 2], ``(x <= y))", "[1, 1, 2]"},
        {"sort(`x, `y, [5], ``undefinedThing)", "[5]"},
        {"{ integer total = 0; foreach(`x, [1, 2, 3], ``{ total = total + x; }); return total; }",
         "6"},
        {"{ foreach(`x, [1, 2], ``{ x = 10; }); return 1; }", "1"},
        {"foreach(`k, `v, $[\"a\": 1, \"b\": 2], ``{ return sformat(\"%1=%2\", k, v); })",
         "\"b=2\""},
    });
    // This also shows that undefinedThing is not evaluated for an empty foreach or a sort of one
    // element, since an undeclared variable would log.
    EXPECT_TRUE(log.entries.empty()) << log.texts();
}

TEST(IteratingBuiltins, VariablesEndWithTheBinding) {
    LogCapture log;
    EXPECT_EQ(evalText("{ maplist(`x, [1], ``x); return x; }"), "nil");
    EXPECT_TRUE(log.has(9));
}

TEST(IteratingBuiltins, NotHandled) {
    // With two names foreach wants a map, so a list there is not handled. An empty map does not
    // excuse a bad name: foreach(`k, 1, $[], 2) is refused although there is nothing to iterate
    // over.
    expectNotHandled({"foreach(1, [1], 2)", "foreach(`x, `f(1), 2)", "foreach(`x, [1])",
                      "foreach(`k, `v, [1], 2)", "foreach(`k, 1, $[], 2)", "filter(`x, `f(1), 1)",
                      "maplist(`x, [1])", "sort(`x, `y, `f(1), true)", "sort(`x, [1], true)"});
}

TEST(IteratingBuiltins, Messages) {
    LogCapture log;
    // A condition that is not a boolean drops the element and the filter goes on, which gives one
    // message for each of the three elements.
    EXPECT_EQ(evalText("filter(`x, [1, 2, 3], 5)"), "[]");
    EXPECT_EQ(log.count(28), 3);
    EXPECT_EQ(log.entries[0].text, "Expression 5 does not evaluate to a boolean, but to 5");
    log.entries.clear();
    EXPECT_EQ(evalText("sort(`x, `x, [2, 1], ``(x <= x))"), "[2, 1]");
    ASSERT_EQ(log.count(33), 1);
    EXPECT_EQ(log.entries[0].text, "sort() requires two different variable names. You use only `x");
    log.entries.clear();
    EXPECT_EQ(evalText("sort(`x, `y, [3, 1, 2], 1)"), "[3, 1, 2]");
    // Three elements need two comparisons. Each is reported, and neither moves an element, so the
    // list comes back as it was.
    EXPECT_EQ(log.count(34), 2);
    EXPECT_EQ(log.entries[0].text, "sort(): order 1 evaluates to 1, which is not a boolean");
}

// With x < y two equal elements are out of order whichever comes first, so swapping until all
// pairs fit would never end. The sort must stop by itself, report that once with message 35 and
// still return all elements.
TEST(IteratingBuiltins, StrictOrderSortEnds) {
    LogCapture log;
    EXPECT_EQ(evalText("sort(`x, `y, [2, 1, 2, 1], ``(x < y))"), "[1, 1, 2, 2]");
    EXPECT_EQ(log.count(35), 1);
    log.entries.clear();
    // An order that is false for every pair has no right result, so only the number of elements is
    // checked.
    EXPECT_EQ(evalText("size(sort(`x, `y, [1, 2, 3], false))"), "3");
    EXPECT_EQ(log.count(35), 1);
}

TEST(StringBuiltins, Results) {
    LogCapture log;
    // tointeger cuts towards zero, reads the number at the start of a string and limits 1e300 to
    // the largest 64-bit integer. tostring rounds as printf does: 2.5 with no decimals gives 2,
    // and a negative precision means the usual six. sformat reads a single digit after the percent
    // sign, so %10 is argument 1 followed by a 0. It inserts a string without quotes, but a string
    // inside a list keeps them. tolower leaves the byte \310 alone, and toascii drops bytes
    // outside ASCII.
    expectAll({
        {"tointeger(3.9)", "3"},
        {"tointeger(-3.9)", "-3"},
        {"tointeger(\" 42abc\")", "42"},
        {"tointeger(\"x\")", "0"},
        {"tointeger(7)", "7"},
        {"tointeger(1e300)", "9223372036854775807"},
        {"tofloat(3)", "3.00000000000000"},
        {"tofloat(\"x\")", "0.00000000000000"},
        {"tofloat(\"2.5e3\")", "2500.00000000000"},
        {"tostring(3.14159, 2)", "\"3.14\""},
        {"tostring(2.5, 0)", "\"2\""},
        {"tostring(1.5, -1)", "\"1.500000\""},
        {"topath(\".a.b\")", ".a.b"},
        {"size(topath(\".\"))", "0"},
        {"topath(.x)", ".x"},
        {"substring(\"abcdef\", 2)", "\"cdef\""},
        {"substring(\"abcdef\", 2, 3)", "\"cde\""},
        {"substring(\"abcdef\", 6)", "\"\""},
        {"substring(\"abcdef\", 2, -1)", "\"cdef\""},
        {"substring(\"abcdef\", 2, 100)", "\"cdef\""},
        {"findfirstnotof(\"  abc\", \" \")", "2"},
        {"findfirstnotof(\"   \", \" \")", "nil"},
        {"findfirstnotof(\"\", \"x\")", "nil"},
        {"findfirstnotof(\"ab\", \"\")", "0"},
        {"tolower(\"AbC-1\\310\")", "\"abc-1\\310\""},
        {"toascii(\"a\\344b\\374\")", "\"ab\""},
        {"filterchars(\"a1b2c3\", \"0123456789\")", "\"123\""},
        {"filterchars(\"abc\", \"\")", "\"\""},
        {"sformat(\"%1 + %2 = %3\", 1, 2, \"3\")", "\"1 + 2 = 3\""},
        {"sformat(\"%1%%\", \"x\")", "\"x%\""},
        {"sformat(\"%1\", [1, \"a\"])", "\"[1, \\\"a\\\"]\""},
        {"sformat(\"%10\", 1)", "\"10\""},
        {"sformat(\"%1%1\", `s)", "\"`s`s\""},
        {"sformat(\"plain\")", "\"plain\""},
        {"sleep(1)", "nil"},
        {"sleep(-5)", "nil"},
    });
    EXPECT_TRUE(log.entries.empty()) << log.texts();
}

TEST(StringBuiltins, NotHandled) {
    // tostring takes a float together with a precision, so both tostring(1, 2) and tostring(1.5)
    // are refused. The level of z2log must be a path, not a string.
    expectNotHandled({"tointeger([1])",
                      "tointeger(1, 2)",
                      "tofloat(nil)",
                      "tostring(1, 2)",
                      "tostring(1.5)",
                      "topath(1)",
                      "substring(\"a\")",
                      "substring(\"a\", 1.0)",
                      "substring(\"a\", 0, \"b\")",
                      "findfirstnotof(\"a\", 1)",
                      "tolower(1)",
                      "toascii(\"a\", \"b\")",
                      "filterchars(\"a\")",
                      "sformat()",
                      "sformat(1)",
                      "crypt(1)",
                      "crypt(\"a\", \"b\")",
                      "sleep(\"1\")",
                      "sleep(1, 2)",
                      "z2log(.warning, \"c\", 1)",
                      "z2log(\"warning\", \"c\", 1, \"t\")"});
}

TEST(StringBuiltins, Messages) {
    LogCapture log;
    // The size itself, 6, is still a valid start and gives an empty string silently, as the
    // results above show. Only 7 and negative starts are reported.
    EXPECT_EQ(evalText("substring(\"abcdef\", 7)"), "\"\"");
    EXPECT_EQ(evalText("substring(\"abcdef\", -1)"), "\"\"");
    ASSERT_EQ(log.count(32), 2);
    EXPECT_EQ(log.entries[0].text, "Substring index 7 out of range");
    EXPECT_EQ(log.entries[1].text, "Substring index -1 out of range");
    log.entries.clear();
    EXPECT_EQ(evalText("sformat(\"%4\", 1)"), "\"\"");
    EXPECT_EQ(log.entries[0].text, "Illegal argument number %4 in formatstring \"%4\"");
    EXPECT_EQ(evalText("sformat(\"abc%\")"), "\"abc\"");
    EXPECT_EQ(log.entries[1].text, "% in formatstring \"abc%\" missing a number");
    // The character after the percent sign is used up even when it names no argument: %x leaves
    // nothing, and %0y leaves only the y.
    EXPECT_EQ(evalText("sformat(\"%x\")"), "\"\"");
    EXPECT_EQ(evalText("sformat(\"%0y\")"), "\"y\"");
    // The log was last cleared before the first sformat call, so this count covers all four calls.
    EXPECT_EQ(log.count(31), 3);
}

TEST(StringBuiltins, CryptSaltsFreshlyAndVerifies) {
    LogCapture log;
    ZSLInterpreter interpreter(nullptr);
    std::string a = evalText(interpreter, "crypt(\"secret\")");
    std::string b = evalText(interpreter, "crypt(\"secret\")");
    // An unhandled call would give nil, which is three characters long. Stopping here also keeps
    // the size - 2 below from wrapping around.
    ASSERT_GT(a.size(), 4u);
    EXPECT_NE(a, b);
    // evalText returns the string with its quotes; they must go before the hash can be used.
    std::string hash = a.substr(1, a.size() - 2);
    EXPECT_EQ(hash[0], '$');
    // crypt takes the method and salt from the front of its second argument, so the right password
    // hashed with the full hash as setting gives that hash again.
    EXPECT_STREQ(crypt("secret", hash.c_str()), hash.c_str());
    EXPECT_STRNE(crypt("other", hash.c_str()), hash.c_str());
    EXPECT_TRUE(log.entries.empty()) << log.texts();
}

TEST(StringBuiltins, Z2logLevels) {
    LogCapture log;
    // The percent sign must arrive unchanged: the text is not treated as a format string.
    EXPECT_EQ(evalText("z2log(.warning, \"mycomp\", 7, \"50% done\")"), "nil");
    ASSERT_EQ(log.entries.size(), 1u);
    EXPECT_EQ(log.entries[0].level, 2);
    EXPECT_EQ(log.entries[0].component, "mycomp");
    EXPECT_EQ(log.entries[0].number, 7);
    EXPECT_EQ(log.entries[0].text, "50% done");
    // The position in this array is the level number expected in the log entry, so the order
    // matters.
    const char* levels[] = {".debug", ".milestone", ".warning", ".error", ".security", ".internal"};
    for (int l = 0; l < 6; ++l) {
        // 4294967298 is 2^32 + 2, and the entry's number is an int, so 2 is what arrives.
        std::string call = std::string("z2log(") + levels[l] + ", \"c\", 4294967298, \"t\")";
        log.entries.clear();
        evalText(call.c_str());
        ASSERT_EQ(log.entries.size(), 1u);
        EXPECT_EQ(log.entries[0].level, l);
        EXPECT_EQ(log.entries[0].number, 2);
    }
    log.entries.clear();
    // An unknown level, a path with a second part and the empty path are all dropped silently. The
    // call still counts as handled, otherwise the unknown term message would be in the log.
    EXPECT_EQ(evalText("z2log(.info, \"c\", 1, \"t\")"), "nil");
    EXPECT_EQ(evalText("z2log(.warning.x, \"c\", 1, \"t\")"), "nil");
    EXPECT_EQ(evalText("z2log(., \"c\", 1, \"t\")"), "nil");
    EXPECT_TRUE(log.entries.empty());
}
