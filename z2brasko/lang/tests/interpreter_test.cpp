// Interpreter: evaluation by kind, scopes, declarations, blocks and loops,
// term evaluation order, definitions and the hooks.
#include <gtest/gtest.h>

#include "ZSLTestSupport.h"

TEST(Evaluate, ByKind) {
    LogCapture log;
    struct Case {
        const char* input;
        const char* result;
    } cases[] = {
        {"5", "5"},
        {"(`x)", "`x"},
        {"[1, (1 + 1)]", "[1, 2]"},
        {"_(\"Yes\")", "_(\"Yes\")"},
        {"(integer)", "integer"},
        {"([list(integer) l, any a])", "[list(integer) l, any a]"},
        {"(``(1 + 2))", "(1 + 2)"},
        {"(`f(1 + 2))", "`f(3)"},
        {"{ }", "nil"},
        {"{ return; }", "nil"},
        {"{ return 5; 6; }", "5"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(evalText(c.input), c.result) << c.input;
    EXPECT_TRUE(log.entries.empty()) << log.texts();
}

TEST(Evaluate, UndeclaredVariablesAndUnknownTerms) {
    LogCapture log;
    EXPECT_EQ(evalText("(x)"), "nil");
    ASSERT_TRUE(log.has(9));
    EXPECT_EQ(log.entries[0].text, "Undeclared variable x");
    EXPECT_EQ(evalText("foo(1 + 2)"), "nil");
    EXPECT_EQ(log.entries.back().text, "Cannot evaluate unknown term foo(3)");
    EXPECT_EQ(evalText("(1 + 2.0)"), "nil");
    EXPECT_EQ(log.entries.back().text, "Cannot evaluate unknown term (1 + 2.00000000000000)");
}

TEST(Evaluate, StructDeclarationFieldsMustBeDeclarations) {
    LogCapture log;
    EXPECT_EQ(evalText("([5 a])"), "nil");
    EXPECT_TRUE(log.has(8));
    EXPECT_EQ(evalText("{ declaration d = integer; return ([d a]); }"), "[integer a]");
}

TEST(Evaluate, MapPairsValueBeforeKeyAndLaterKeyReplaces) {
    LogCapture log;
    // Each pair's value is evaluated before its key: the log shows the order.
    evalText("$[a: b, c: d]");
    ASSERT_EQ(log.entries.size(), 4u);
    EXPECT_EQ(log.entries[0].text, "Undeclared variable b");
    EXPECT_EQ(log.entries[1].text, "Undeclared variable a");
    EXPECT_EQ(evalText("$[(1 + 0): \"x\", 2: \"y\", 1: \"z\"]"), "$[1:\"z\", 2:\"y\"]");
}

TEST(Evaluate, EvaluatingAListGivesANewOne) {
    ZSLValue l = parseOne("[(1 + 1)]");
    ZSLInterpreter interpreter(nullptr);
    ZSLValue r = interpreter.evaluate(l);
    EXPECT_EQ(r.toString(), "[2]");
    EXPECT_EQ(l.toString(), "[(1 + 1)]");
}

TEST(Scopes, BlocksShadowAndForget) {
    LogCapture log;
    EXPECT_EQ(evalText("{ integer x = 1; if (true) { integer x = 2; } return x; }"), "1");
    EXPECT_EQ(evalText("{ integer x = 1; if (true) { x = 2; } return x; }"), "2");
    EXPECT_EQ(evalText("{ if (true) { integer y = 2; } return y; }"), "nil");
    EXPECT_TRUE(log.has(9));
}

TEST(Scopes, ALoopSeesADeclarationThatShadowsANameItHasRead) {
    LogCapture log;
    // The first pass reads the outer x before its own x is declared; later
    // passes must read the nearer one.
    EXPECT_EQ(evalText("{ integer x = 1; integer n = 0; integer s = 0; while (n < 3) { s = s * 10 "
                       "+ x; integer x = 7; n = n + 1; } return [s, x]; }"),
              "[177, 1]");
    // The same symbol read from scopes of calls that nest and return.
    EXPECT_EQ(evalText("{ define f(integer a) ``{ if (a == 0) return 0; integer b = f(a - 1); "
                       "return a + b; }; return f(4); }"),
              "10");
    EXPECT_TRUE(log.entries.empty()) << log.texts();
}

TEST(Declarations, StatementRules) {
    LogCapture log;
    EXPECT_EQ(evalText("{ integer x = 1; integer x = 2; return x; }"), "1");
    ASSERT_TRUE(log.has(12));
    EXPECT_EQ(log.entries.back().text, "Redeclaration of variable x not allowed here");
    log.entries.clear();
    EXPECT_EQ(evalText("{ 5 x = 1; return x; }"), "nil");
    EXPECT_EQ(log.entries[0].text, "Invalid variable declaration: 5 is no declaration");
    log.entries.clear();
    EXPECT_EQ(evalText("{ integer x = \"a\"; x = 2.5; return x; }"), "2.50000000000000");
    EXPECT_EQ(log.entries[0].text,
              "Invalid initial value \"a\" for variable x, which has been declared as integer");
    log.entries.clear();
    EXPECT_EQ(evalText("{ integer x = 1; x = \"s\"; return x; }"), "1");
    EXPECT_EQ(log.entries[0].text, "Assignment not possible: invalid value \"s\" for variable x, "
                                   "which has been declared as integer");
    log.entries.clear();
    EXPECT_EQ(evalText("{ y = 1; }"), "nil");
    EXPECT_EQ(log.entries[0].text, "Assignment not possible: variable y is not declared");
    EXPECT_EQ(evalText("{ list(integer) l = [1]; l = [\"x\"]; return l; }"), "[1]");
    EXPECT_EQ(evalText("{ (integer | string) v = 1; v = \"s\"; return v; }"), "\"s\"");
}

TEST(Declarations, LoopPassRedeclaresWithoutMessage) {
    LogCapture log;
    EXPECT_EQ(evalText("{ integer i = 0; integer n = 0; while (i < 3) { integer k = i; n = n + "
                       "k; i = i + 1; } return n; }"),
              "3");
    // The loop scope keeps the body's variable: the condition sees it.
    EXPECT_EQ(evalText("{ integer out = 0; while (true) { integer seen = 1; if (seen == 1) "
                       "break; } return out; }"),
              "0");
    EXPECT_EQ(evalText("{ integer j = 0; do { integer last = j; j = j + 1; } while (last < 2); "
                       "return j; }"),
              "3");
    EXPECT_TRUE(log.entries.empty()) << log.texts();
}

TEST(DeclareVariable, ReplacesWithoutCheck) {
    ZSLInterpreter interpreter(nullptr);
    interpreter.declareVariable(ZSLDeclType(ZT_INTEGER), ZSLSymbol("v", false), ZSLString("s"));
    interpreter.declareVariable(ZSLDeclType(ZT_INTEGER), ZSLSymbol("v", false), ZSLInteger(3));
    EXPECT_TRUE(interpreter.isLocalVariable("v"));
    EXPECT_EQ(interpreter.variableValue("v").toString(), "3");
    interpreter.undeclareVariable("v");
    EXPECT_FALSE(interpreter.isVariable("v"));
    EXPECT_EQ(interpreter.variableValue("v").toString(), "nil");
}

TEST(DeclareVariable, AnIntegerItsDeclarationRefusesIsNotAssignedInPlace) {
    LogCapture log;
    ZSLInterpreter interpreter(nullptr);
    interpreter.declareVariable(ZSLDeclType(ZT_STRING), ZSLSymbol("v", false), ZSLInteger(3));
    interpreter.evaluate(parseOne("{ v = v + 1; }"));
    EXPECT_EQ(interpreter.variableValue("v").toString(), "3");
    EXPECT_TRUE(log.has(17)) << log.texts();
}

TEST(Blocks, LoopsBreakContinueReturn) {
    LogCapture log;
    struct Case {
        const char* input;
        const char* result;
    } cases[] = {
        {"{ integer i = 0; while (true) { i = i + 1; if (i == 5) break; } return i; }", "5"},
        {"{ integer i = 0; integer s = 0; while (i < 10) { i = i + 1; if (i % 2 == 0) "
         "continue; s = s + i; } return s; }",
         "25"},
        {"{ integer i = 0; while (i < 5) { while (true) { if (true) return 7; } } return i; }",
         "7"},
        {"{ integer n = 0; while (false) n = 1; return n; }", "0"},
        {"{ integer n = 0; do { n = n + 1; } while (false); return n; }", "1"},
        {"{ integer n = 0; repeat { n = n + 1; } until (true); return n; }", "1"},
        {"{ integer n = 0; repeat { n = n + 1; } until (n == 4); return n; }", "4"},
        {"{ integer n = 0; integer c = 0; do { n = n + 1; if (n < 3) continue; c = c + 1; } "
         "while (n < 5); return [n, c]; }",
         "[5, 3]"},
        {"{ integer i = 0; while (true) { i = i + 1; if (i > 2) break; } return i; }", "3"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(evalText(c.input), c.result) << c.input;
    EXPECT_TRUE(log.entries.empty()) << log.texts();
}

TEST(Blocks, ContinueInDoWhileSkipsCondition) {
    LogCapture log;
    // The condition would log if it were evaluated after the continue.
    EXPECT_EQ(evalText("{ integer n = 0; do { n = n + 1; if (n < 3) continue; } while (n < 3); "
                       "return n; }"),
              "3");
    EXPECT_TRUE(log.entries.empty());
}

TEST(Blocks, BreakOutsideLoopAndBadConditions) {
    LogCapture log;
    EXPECT_EQ(evalText("{ if (true) { break; } return 1; }"), "nil");
    EXPECT_EQ(log.count(25), 1);
    EXPECT_EQ(evalText("{ continue; }"), "nil");
    EXPECT_EQ(log.count(26), 1);
    EXPECT_EQ(evalText("{ integer n = 0; while (1) n = n + 1; return n; }"), "0");
    EXPECT_EQ(log.entries.back().text,
              "Error in while condition: 1 does evaluate to 1, not to a boolean value");
    EXPECT_EQ(evalText("{ repeat { } until (nil); return 2; }"), "2");
    EXPECT_EQ(log.entries.back().text,
              "Error in until condition: nil does evaluate to nil, not to a boolean value");
    EXPECT_EQ(evalText("{ do { } while (3); return 2; }"), "2");
    EXPECT_EQ(log.entries.back().text,
              "Error in do ... while condition: 3 does evaluate to 3, not to a boolean value");
    EXPECT_EQ(evalText("{ if (nil) return 1; else return 2; }"), "2");
    EXPECT_EQ(
        log.entries.back().text,
        "condition nil in if statement evaluates to nil, but only true and false are allowed");
}

TEST(Blocks, TextForms) {
    ZSLBlock b;
    b->add(ZSLEvaluationStatement(ZSLInteger(1)));
    b->add(ZSLEvaluationStatement(ZSLBlock()));
    EXPECT_EQ(b.toString(), "{\n  1;\n  {\n}\n\n}\n");
    EXPECT_EQ(ZSLReturnStatement(ZSLInteger(1))->toString(), "return 1;");
    EXPECT_EQ(ZSLReturnStatement(ZSLValue(ZSLNull()))->toString(), "return;");
    EXPECT_EQ(ZSLSimpleStatement(1)->toString(), "break;");
    EXPECT_EQ(ZSLSimpleStatement(2)->toString(), "continue;");
}

TEST(Logical, ShortCircuitAndMessages) {
    LogCapture log;
    EXPECT_EQ(evalText("(false && undefined)"), "false");
    EXPECT_EQ(evalText("(true || undefined)"), "true");
    EXPECT_TRUE(log.entries.empty());
    EXPECT_EQ(evalText("(true && 5)"), "nil");
    EXPECT_EQ(log.entries.back().text,
              "Logical operator && not allowed with non boolean argument 5");
    EXPECT_EQ(evalText("(nil || true)"), "nil");
    EXPECT_EQ(log.entries.back().text,
              "Logical operator || not allowed with non boolean argument nil");
    EXPECT_EQ(evalText("(true && false)"), "false");
    log.entries.clear();
    // With three arguments there is no short circuit: everything is evaluated.
    EXPECT_EQ(evalCall("%logand", "[false, x, true]"), "nil");
    EXPECT_EQ(log.entries[0].text, "Undeclared variable x");
    EXPECT_EQ(log.entries[1].number, 10);
}

TEST(Definitions, CallsOverloadingAndDynamicScope) {
    LogCapture log;
    struct Case {
        const char* input;
        const char* result;
    } cases[] = {
        {"{ define twice(integer a) ``(a * 2); return twice(4); }", "8"},
        {"{ define fib(integer n) ``{ if (n < 2) return n; return fib(n - 1) + fib(n - 2); }; "
         "return fib(20); }",
         "6765"},
        {"{ define f(integer a) \"int\"; define f(string a) \"str\"; return [f(1), f(\"x\")]; }",
         "[\"int\", \"str\"]"},
        // A definition hides a builtin for the calls it accepts.
        {"{ define size(integer a) 99; return [size(1), size([1, 2])]; }", "[99, 2]"},
        // The body sees the caller's variables, not the definer's.
        {"{ integer v = 1; define g() ``v; if (true) { integer v = 2; return g(); } }", "2"},
        {"{ define h() 5; return h(); }", "5"},
        {"{ define k(empty) 6; return k(); }", "6"},
        {"{ list(integer) sink = []; define p(list(integer) l) ``size(l); return p([1, 2, 3]); }",
         "3"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(evalText(c.input), c.result) << c.input;
    EXPECT_TRUE(log.entries.empty()) << log.texts();
}

TEST(Definitions, LaterDefinitionTriedFirstExceptForFirstName) {
    LogCapture log;
    // b is not the first name of the table (a is): the newer b wins.
    EXPECT_EQ(evalText("{ define a() 0; define b(any x) 1; define b(any x) 2; return b(0); }"),
              "2");
    // a is the first name: the newer one goes after the older.
    EXPECT_EQ(evalText("{ define a(any x) 1; define a(any x) 2; return a(0); }"), "1");
    // A definition made after a call is seen by the next call.
    EXPECT_EQ(evalText("{ define a() 0; define b(any x) 1; any r = b(0); define b(any x) 2; "
                       "return [r, b(0)]; }"),
              "[1, 2]");
}

TEST(Definitions, RunawayRecursionStops) {
    LogCapture log;
    EXPECT_EQ(evalText("{ define r(integer n) ``r(n + 1); return r(0); }"), "nil");
    EXPECT_EQ(log.count(38), 1);
    EXPECT_EQ(evalText("{ define d(integer n) ``{ if (n == 0) return 0; return d(n - 1) + 1; }; "
                       "return d(900); }"),
              "900");
}

TEST(SpecialForms, DebugDumpAndListDeclaration) {
    LogCapture log;
    EXPECT_EQ(evalText("_debug(1, \"a\")"), "nil");
    ASSERT_EQ(log.entries.size(), 1u);
    EXPECT_EQ(log.entries[0].level, 0);
    EXPECT_EQ(log.entries[0].component, "debug");
    EXPECT_EQ(log.entries[0].text, "1 \"a\" ");
    EXPECT_EQ(evalText("_debug()"), "nil");
    EXPECT_EQ(log.entries[1].text, "");
    EXPECT_EQ(evalText("list(5)"), "nil");
    EXPECT_EQ(log.entries.back().text, "list(5): 5 is not a declaration");
    EXPECT_EQ(evalText("_dump_definitions(1)"), "nil");
    EXPECT_EQ(log.entries.back().text, "Cannot evaluate unknown term _dump_definitions(1)");
    testing::internal::CaptureStderr();
    evalText("{ define f(integer a) ``a; _dump_definitions(); }");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Macro: f(integer a)\nDef.: a\n");
}

namespace {
// A derived interpreter whose component term hides the builtins.
class HookInterpreter : public ZSLInterpreter {
  public:
    explicit HookInterpreter(ZSLBasicInterpreter* parent) : ZSLInterpreter(parent) {}
    ZSLBasicInterpreter* newChild() override { return new HookInterpreter(this); }
    ZSLValue evaluateComponentTerm(const ZSLTerm& term) override {
        if (term->name() == "size" || term->name() == "%assign")
            return ZSLString("hook " + term->toString());
        return ZSLValue(ZSLNull());
    }
    ZSLValue evaluateLocale(const ZSLLocale& locale) override { return locale->value(); }
};
} // namespace

TEST(Hooks, ComponentTermsComeAfterDefinitionsAndBeforeBuiltins) {
    LogCapture log;
    HookInterpreter interpreter(nullptr);
    EXPECT_EQ(evalText(interpreter, "size([1])"), "\"hook size([1])\"");
    EXPECT_EQ(evalText(interpreter, "{ integer x = 1; x = 2; return x; }"), "1");
    EXPECT_EQ(evalText(interpreter, "{ define size(any a) 0; return size(1); }"), "0");
    EXPECT_EQ(evalText(interpreter, "[_(\"Yes\")]"), "[\"Yes\"]");
    EXPECT_TRUE(log.entries.empty()) << log.texts();
}

namespace {
// Sees every evaluated term before the builtins do.
class TermRecorder : public ZSLInterpreter {
  public:
    explicit TermRecorder(ZSLBasicInterpreter* parent, std::string* seen = nullptr)
        : ZSLInterpreter(parent), seen_(parent ? static_cast<TermRecorder*>(parent)->seen_ : seen) {
    }
    ZSLBasicInterpreter* newChild() override { return new TermRecorder(this); }
    ZSLValue evaluateComponentTerm(const ZSLTerm& term) override {
        *seen_ += term->toString() + " ";
        return ZSLValue(ZSLNull());
    }

  private:
    std::string* seen_;
};
} // namespace

TEST(Hooks, OperatorsAssignmentsAndConditionsReachTheHook) {
    LogCapture log;
    std::string seen;
    TermRecorder interpreter(nullptr, &seen);
    EXPECT_EQ(evalText(interpreter, "{ integer i = 0; while (i < 2) { if (i == 1) i = i + 5; "
                                    "else i = i + 1; } return i * 2; }"),
              "12");
    EXPECT_EQ(seen, "(0 < 2) (0 == 1) (0 + 1) `i = (1) (1 < 2) (1 == 1) (1 + 5) `i = (6) "
                    "(6 < 2) (6 * 2) ");
    EXPECT_TRUE(log.entries.empty()) << log.texts();
}

// Loops run the common shapes of statements and conditions (integer
// operators on variables and constants, add to the variable's own list or
// map) without the general evaluation, and must fall back to it wherever a
// rule that can change between passes no longer lets them.
TEST(Loops, PreparedStatementsKeepTheDynamicRules) {
    LogCapture log;
    struct Case {
        const char* input;
        const char* result;
    } cases[] = {
        // A declaration that shadows a name the loop has read, in an
        // assignment and in the condition.
        {"{ integer x = 1; integer n = 0; integer s = 0; while (n < 3) { s = s + x; "
         "integer x = 7; n = n + 1; } return [s, x]; }",
         "[15, 1]"},
        {"{ integer k = 2; integer n = 0; while (n < k) { n = n + 1; integer k = 5; } return n; }",
         "5"},
        // Definitions made while the loop runs, the later one tried first.
        {"{ define aaa(any a) 0; list l = []; integer i = 0; while (i < 4) { l = add(l, i); "
         "i = i + 1; if (i == 1) define add(list a, integer b) ``[b]; if (i == 2) "
         "define add(list a, integer b) ``[b, b]; } return l; }",
         "[3, 3]"},
        // A variable whose value changes kind, and a list that another
        // variable comes to share.
        {"{ any s = 0; integer i = 0; while (i < 3) { s = s + i; i = i + 1; if (i == 2) "
         "s = \"a\"; } return s; }",
         "\"a2\""},
        {"{ list l = []; list k = []; integer i = 0; while (i < 3) { l = add(l, i); i = i + 1; "
         "if (i == 1) k = l; } return [l, k]; }",
         "[[0, 1, 2], [0]]"},
        // The same once the list has a buffer of its own, which then grows
        // through several doublings.
        {"{ list l = []; list k = []; integer i = 0; while (i < 70) { l = add(l, i); i = i + 1; "
         "if (i == 20) k = l; } return [size(l), k]; }",
         "[70, [0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19]]"},
        {"{ map m = $[]; integer i = 0; while (i < 2) { m = add(m, i, m); i = i + 1; } "
         "return m; }",
         "$[0:$[], 1:$[0:$[]]]"},
        // Blocks of plain statements: each kind of loop, and a block's value.
        {"{ integer i = 0; do { i = i + 1; } while (i < 3); repeat { i = i + 2; } until (i > 6); "
         "return [i, { i = i * 2; }, i]; }",
         "[7, nil, 14]"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(evalText(c.input), c.result) << c.input;
    EXPECT_TRUE(log.entries.empty()) << log.texts();

    // Undeclared names and conditions that are no booleans are reported as
    // often as they are evaluated.
    EXPECT_EQ(evalText("{ integer i = 0; while (i < 2) { i = i + 1; q = q + 1; } while (i) "
                       "{ i = i + 1; } return i; }"),
              "2");
    ASSERT_EQ(log.entries.size(), 7u) << log.texts();
    EXPECT_EQ(log.count(9), 2);
    EXPECT_EQ(log.count(10), 2);
    EXPECT_EQ(log.count(16), 2);
    EXPECT_EQ(log.entries[6].text,
              "Error in while condition: i does evaluate to 2, not to a boolean value");
    log.entries.clear();

    // A scope whose hook sees the terms gets every one of them.
    std::string seen;
    TermRecorder recorder(nullptr, &seen);
    EXPECT_EQ(evalText(recorder, "{ integer i = 0; while (i < 2) i = i + 1; return i; }"), "2");
    EXPECT_EQ(seen, "(0 < 2) (0 + 1) `i = (1) (1 < 2) (1 + 1) `i = (2) (2 < 2) ");
    EXPECT_TRUE(log.entries.empty()) << log.texts();
}

// A call of a defined name evaluates its arguments without making the term;
// the term is made where no definition takes the call, and what the
// definitions, the hooks and the builtins see must stay as it was.
TEST(Definitions, CallsWithoutTheEvaluatedTermKeepTheDynamicRules) {
    LogCapture log;
    struct Case {
        const char* input;
        const char* result;
    } cases[] = {
        // A definition made while the arguments are evaluated is tried first.
        {"{ define a() 0; define d(integer n) ``{ define f(integer m) ``(m * 3); return n; }; "
         "define f(string s) ``s; return [f(d(4)), f(\"x\"), f(5)]; }",
         "[12, \"x\", 15]"},
        // None accepts: the builtin gets the evaluated arguments.
        {"{ define size(string s) 0; integer i = 1; return [size([i, i + 1]), size(\"ab\")]; }",
         "[2, 0]"},
        // More arguments than a call takes directly, and a quoted term.
        {"{ define s(integer a, integer b, integer c, integer d, integer e) ``(a - b + c - d + e); "
         "return [s(1, 2, 3, 4, 5), `s(1, 2)]; }",
         "[3, `s(1, 2)]"},
        // A body block that declares a parameter's name again, and one that
        // ends without return.
        {"{ define g(integer n) ``{ integer k = n; integer n = 5; return [k, n]; }; return g(1); }",
         "[1, 5]"},
        {"{ define h(integer n) ``{ n = n + 1; }; return [h(1), h(2)]; }", "[nil, nil]"},
        // The parameters of a call are its own, each call's.
        {"{ define t(integer n, list l) ``{ if (n == 0) return l; return t(n - 1, add(l, n)); }; "
         "list l = [0]; return [t(3, l), l]; }",
         "[[0, 3, 2, 1], [0]]"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(evalText(c.input), c.result) << c.input;
    EXPECT_TRUE(log.entries.empty()) << log.texts();

    // A call that no definition takes is reported with its evaluated
    // arguments, as often as it is made.
    EXPECT_EQ(evalText("{ define f(string s) ``s; integer i = 0; while (i < 2) { f(i + 40); "
                       "i = i + 1; } return i; }"),
              "2");
    ASSERT_EQ(log.entries.size(), 2u) << log.texts();
    EXPECT_EQ(log.entries[0].text, "Cannot evaluate unknown term f(40)");
    EXPECT_EQ(log.entries[1].text, "Cannot evaluate unknown term f(41)");
    log.entries.clear();

    // A scope whose hook sees the terms gets the call that no definition
    // takes, after its arguments.
    std::string seen;
    TermRecorder recorder(nullptr, &seen);
    EXPECT_EQ(evalText(recorder, "{ define f(string s) ``s; return [f(\"a\"), size(f(1 + 1))]; }"),
              "[\"a\", nil]");
    EXPECT_EQ(seen, "define f(string s) s (1 + 1) f(2) size(nil) ");
    EXPECT_EQ(log.count(10), 2) << log.texts();
}

namespace {
// Answers probe() with the value of n in the scope that evaluates it; its
// scopes hold only variables, and the language's names are the builtins'.
class ScopeProbe : public ZSLInterpreter {
  public:
    explicit ScopeProbe(ZSLBasicInterpreter* parent) : ZSLInterpreter(parent) {}
    ZSLBasicInterpreter* newChild() override { return new ScopeProbe(this); }
    ZSLValue evaluateComponentTerm(const ZSLTerm& term) override {
        if (term->name() != "probe") return ZSLValue(ZSLNull());
        return variableValue("n");
    }

  protected:
    bool keepsFastPaths() const override { return true; }
    bool childScopesHoldOnlyVariables() const override { return true; }
};

// A recorder whose scopes hold only variables.
class VariableScopeRecorder : public TermRecorder {
  public:
    using TermRecorder::TermRecorder;
    ZSLBasicInterpreter* newChild() override { return new VariableScopeRecorder(this); }

  protected:
    bool childScopesHoldOnlyVariables() const override { return true; }
};
} // namespace

// A definition's body is prepared once for its calls, which then run without
// a scope; wherever a rule is dynamic the call goes on as usual, and what a
// script sees must stay as it was.
TEST(Definitions, PreparedBodiesKeepTheDynamicRules) {
    LogCapture log;
    struct Case {
        const char* input;
        const char* result;
    } cases[] = {
        {"{ define fib(integer n) ``{ if (n < 2) return n; return fib(n - 1) + fib(n - 2); }; "
         "return [fib(0), fib(1), fib(15)]; }",
         "[0, 1, 610]"},
        // A definition made while the arguments are evaluated is tried first,
        // and by the calls after it.
        {"{ define a() 0; define f(integer n) ``(n + 1); define g(integer n) ``{ define f(integer "
         "m) "
         "``(m * 10); return n; }; define h(integer n) ``(f(n) * 1000 + f(g(n)) * 100 + f(n)); "
         "return [h(3), h(3), f(3)]; }",
         "[7030, 33030, 30]"},
        // The newer of two that take the call, after the rule of the first
        // name; a declaration that looks at the value itself.
        {"{ define a() 0; define k(integer n) ``1; define k(integer n) ``2; define m(integer n) "
         "``(k(n) + 10); return m(0); }",
         "12"},
        {"{ define a() 0; define p(integer n) ``(n + 1); define p((integer & any) n) ``(n + 2); "
         "define q(integer n) ``p(n); return q(1); }",
         "3"},
        // A callee sees and changes the parameters of the calls it runs in,
        // however deep (the names are found in their scopes).
        {"{ define g() ``{ n = n * 10; }; define f(integer n) ``{ g(); return n + 1; }; "
         "return f(4); }",
         "41"},
        {"{ define g() ``m; define f(integer n) ``{ if (n == 0) return g(); return f(n - 1) + n; "
         "}; define top(integer m) ``f(3); return top(100); }",
         "106"},
        // A callee's declaration is its own; a body block that declares runs
        // in a scope of its own.
        {"{ define g() ``{ integer n = 7; return n; }; define f(integer n) ``(g() + n); "
         "return f(1); }",
         "8"},
        {"{ define f(integer n) ``{ if (n > 0) { integer n = 0; return n; } return n; }; "
         "return [f(1), f(-1)]; }",
         "[0, -1]"},
        // Arguments and results that are not integers; a name given twice.
        {"{ define f(integer n) ``(n + 1); define f(string s) ``(s + \"!\"); define g(integer n) "
         "``f(f(n) + 1); define h(any x) ``f(x); return [g(1), h(\"a\"), h(2), h(true)]; }",
         "[4, \"a!\", 3, nil]"},
        {"{ define d(integer a, integer a) ``(a * 10); return d(1, 2); }", "20"},
        // && and ||, in a value and in a condition.
        {"{ define f(integer n) ``(n > 0 && n < 10 || n == 100); define c(integer n) ``{ if (n > 0 "
         "&& f(n)) return 1; return 0; }; return [f(5), f(50), f(100), f(-1), c(5), c(50)]; }",
         "[true, false, true, false, 1, 0]"},
        // No return, a bare return, a value dropped, a result of a comparison.
        {"{ define f(integer n) ``{ n + 1; }; define g(integer n) ``{ if (n > 0) return; "
         "return n; }; define c(integer a, integer b) ``(a < b); return [f(1), g(1), g(0), "
         "c(1, 2), c(2, 1)]; }",
         "[nil, nil, 0, true, false]"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(evalText(c.input), c.result) << c.input;
    EXPECT_EQ(log.count(10), 1) << log.texts();
    EXPECT_EQ(log.entries.back().text, "Cannot evaluate unknown term f(true)");
    log.entries.clear();

    // The builtins' messages, as often as the terms are evaluated.
    EXPECT_EQ(evalText("{ define f(integer n) ``(10 / n); define c(integer n) ``{ if (n) return "
                       "1; return 2; }; define u(integer n) ``(nope(n) + 1); return [f(2), f(0), "
                       "c(1), c(2), u(3)]; }"),
              "[5, nil, 2, 2, nil]");
    ASSERT_EQ(log.entries.size(), 5u) << log.texts();
    EXPECT_EQ(log.entries[0].text, "Division by zero in (10 / 0)");
    EXPECT_EQ(log.entries[1].text,
              "condition n in if statement evaluates to 1, but only true and false are allowed");
    EXPECT_EQ(log.entries[2].text,
              "condition n in if statement evaluates to 2, but only true and false are allowed");
    EXPECT_EQ(log.entries[3].text, "Cannot evaluate unknown term nope(3)");
    EXPECT_EQ(log.entries[4].text, "Cannot evaluate unknown term (nil + 1)");
    log.entries.clear();
    EXPECT_EQ(evalText("{ define g(integer n) ``(n > 0 && n); define h(integer n) ``(n || true); "
                       "return [g(0), g(1), h(1)]; }"),
              "[false, nil, nil]");
    ASSERT_EQ(log.entries.size(), 2u) << log.texts();
    EXPECT_EQ(log.entries[0].text, "Logical operator && not allowed with non boolean argument 1");
    EXPECT_EQ(log.entries[1].text, "Logical operator || not allowed with non boolean argument 1");
    log.entries.clear();

    // A definition of an operator's name (which the syntax cannot write),
    // made between two calls, takes the operator from the next one on.
    ZSLInterpreter interpreter(nullptr);
    EXPECT_EQ(evalText(interpreter, "{ define a() 0; define f(integer n) ``(n - 1); "
                                    "return f(5); }"),
              "4");
    ZSLDeclTerm minus(ZSLSymbol("%minus", false));
    minus->add(ZSLSymbol("a", false), ZSLDeclType(ZT_INTEGER));
    minus->add(ZSLSymbol("b", false), ZSLDeclType(ZT_INTEGER));
    ZSLTerm define("%define", false);
    define->add(minus);
    ZSLTerm body("%deepquote", false);
    body->add(parseOne("(a * 100 + b)"));
    define->add(body);
    interpreter.evaluate(define);
    EXPECT_EQ(evalText(interpreter, "f(5)"), "501");

    // A hook that reads the scope it is asked in finds the parameters of
    // each call; one that sees the terms gets every one.
    ScopeProbe probe(nullptr);
    EXPECT_EQ(evalText(probe, "{ define f(integer n) ``{ if (n == 0) return probe(); "
                              "return f(n - 1) + n * probe(); }; return f(3); }"),
              "14");
    std::string seen;
    VariableScopeRecorder recorder(nullptr, &seen);
    EXPECT_EQ(evalText(recorder, "{ define f(integer n) ``(n * 2 + 1); return f(3); }"), "7");
    EXPECT_EQ(seen, "define f(integer n) ((n * 2) + 1) (3 * 2) (6 + 1) ");
    EXPECT_TRUE(log.entries.empty()) << log.texts();
}

namespace {
// Counts the scopes it makes; whether a scope of its holds only variables
// is the constructor's word.
class ScopeCounter : public ZSLInterpreter {
  public:
    ScopeCounter(ZSLBasicInterpreter* parent, int* made, bool onlyVariables)
        : ZSLInterpreter(parent), made_(made), onlyVariables_(onlyVariables) {}
    ZSLBasicInterpreter* newChild() override {
        ++*made_;
        return new ScopeCounter(this, made_, onlyVariables_);
    }

  protected:
    bool childScopesHoldOnlyVariables() const override { return onlyVariables_; }

  private:
    int* made_;
    bool onlyVariables_;
};
} // namespace

TEST(Scopes, OnlyBlocksThatDeclareNeedAScopeWhereScopesHoldOnlyVariables) {
    LogCapture log;
    const char* script = "{ integer a = 1; if (true) { a = a + 1; if (true) { integer a = 10; "
                         "a = a + 1; } } if (true) { a = a * 3; } define f(integer n) ``{ "
                         "return n + a; }; return [a, f(4)]; }";
    // A block's own scope, a definition call's and every block run's where
    // a scope may hold more than variables.
    for (bool onlyVariables : {false, true}) {
        int made = 0;
        ScopeCounter interpreter(nullptr, &made, onlyVariables);
        EXPECT_EQ(evalText(interpreter, script), "[6, 10]");
        EXPECT_EQ(made, onlyVariables ? 3 : 6) << onlyVariables;
    }
    EXPECT_TRUE(log.entries.empty()) << log.texts();
}

TEST(Scopes, BlocksRunInTheirScopeOrTheirOwnAlike) {
    // A block that declares nothing runs in the scope given where scopes
    // hold only variables; its break, continue and return must reach the
    // loop or call around it as from a block of its own.
    LogCapture log;
    struct Case {
        const char* input;
        const char* result;
    } cases[] = {
        {"{ integer i = 0; while (true) { if (true) { if (i == 3) { break; } } i = i + 1; } "
         "return i; }",
         "3"},
        {"{ integer i = 0; integer s = 0; while (i < 6) { i = i + 1; if (true) { if (i % 2 == "
         "0) { continue; } } s = s + i; } return s; }",
         "9"},
        {"{ define f(integer n) ``{ if (n < 2) { if (true) { return; } } return n; }; return "
         "[f(1), f(5)]; }",
         "[nil, 5]"},
        {"{ integer a = 1; if (true) { a = a + 1; if (true) { integer a = 7; a = a + 1; } } "
         "return a; }",
         "2"},
        {"{ define g(integer n) ``{ if (n > 0) { integer m = n - 1; return g(m) + n; } else { "
         "return 0; } }; return g(4); }",
         "10"},
    };
    for (bool onlyVariables : {false, true}) {
        int made = 0;
        for (const Case& c : cases) {
            ScopeCounter interpreter(nullptr, &made, onlyVariables);
            EXPECT_EQ(evalText(interpreter, c.input), c.result) << c.input << onlyVariables;
        }
    }
    EXPECT_TRUE(log.entries.empty()) << log.texts();
    // Outside a loop they end the block with their message, once.
    EXPECT_EQ(evalText("{ if (true) { if (true) { continue; } } return 1; }"), "nil");
    EXPECT_EQ(log.count(26), 1) << log.texts();
}

TEST(Evaluate, IntegerOperatorsInLoopsKeepTheBuiltinsResults) {
    LogCapture log;
    EXPECT_EQ(evalText("{ integer i = 0; integer s = 0; while (i < 3) { s = s + i / (i - 1); "
                       "i = i + 1; } return [s, 7 % -1, -9 / -1, 5 <= 5, 5 != 5]; }"),
              "[2, 0, 9, true, false]");
    ASSERT_EQ(log.entries.size(), 3u) << log.texts();
    EXPECT_EQ(log.entries[0].text, "Division by zero in (1 / 0)");
    EXPECT_EQ(log.entries[1].text, "Cannot evaluate unknown term (0 + nil)");
    EXPECT_EQ(log.entries[2].text, "Assignment not possible: invalid value nil for variable s, "
                                   "which has been declared as integer");
    log.entries.clear();
    // A definition made while a loop runs is asked from then on.
    EXPECT_EQ(evalText("{ integer n = 0; while (n < 2) { n = n + 1; define f(integer a) "
                       "``(a + 100); } return [f(1), n]; }"),
              "[101, 2]");
    EXPECT_TRUE(log.entries.empty()) << log.texts();
}

TEST(Evaluate, AssignmentsLeaveOtherHoldersOfAValueAlone) {
    LogCapture log;
    EXPECT_EQ(evalText("{ integer i = 0; integer j = 0; list l = []; map m = $[]; i = i + 1; "
                       "j = i; l = add(l, i); m = add(m, `k, i); i = i + 1; i = i * 5; "
                       "return [i, j, l, m]; }"),
              "[10, 1, [1], $[`k:1]]");
    EXPECT_EQ(evalText("{ define f(integer a) ``{ integer b = a; b = b + 1; return [a, b]; }; "
                       "integer n = 4; list r = f(n); n = n - 1; return [n, r]; }"),
              "[3, [4, 5]]");
    EXPECT_EQ(evalText("{ list l = [1]; list k = add(l, 2); l = add(l, 3); "
                       "return [l, k, add(`f(1), 2)]; }"),
              "[[1, 3], [1, 2], `f(1, 2)]");
    // A value added to itself is the old value inside the new one.
    EXPECT_EQ(evalText("{ list l = [1]; l = add(l, l); map m = $[1: 2]; m = add(m, 3, m); "
                       "m = add(m, 4, l); l = add(l, `q); return [l, m]; }"),
              "[[1, [1], `q], $[1:2, 3:$[1:2], 4:[1, [1]]]]");
    EXPECT_TRUE(log.entries.empty()) << log.texts();
}

TEST(Evaluate, DeeplyNestedValuesBuiltByALoopAreFreed) {
    LogCapture log;
    EXPECT_EQ(evalText("{ list l = []; integer i = 0; while (i < 200000) { l = [l]; i = i + 1; } "
                       "return size(l); }"),
              "1");
    EXPECT_TRUE(log.entries.empty());
}
