// Long operator chains, values nested far deeper than the stack could
// follow, and the stack guard of evaluation, also on a small thread stack.
#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/resource.h>

#include "ZSLStackGuard.h"
#include "ZSLTestSupport.h"

namespace {
std::string chainOf(int n, const std::string& operand, const char* op = " + ") {
    std::string text = "(" + operand;
    for (int i = 1; i < n; ++i)
        text += op + operand;
    return text + ")";
}

ZSLList nestedList(int depth, const ZSLValue& bottom) {
    ZSLList l;
    l->add(bottom);
    for (int i = 1; i < depth; ++i) {
        ZSLList outer;
        outer->add(l);
        l = outer;
    }
    return l;
}
} // namespace

TEST(Chains, LongChainsKeepTheOrderAndResultsOfTheRecursion) {
    LogCapture log;
    EXPECT_EQ(evalText(chainOf(300000, "1").c_str()), "300000");
    EXPECT_EQ(evalText(chainOf(100000, "2", " * 1 - ").c_str()), "-199996");
    EXPECT_EQ(evalText(chainOf(100000, "true", " && ").c_str()), "true");
    EXPECT_EQ(evalText(chainOf(100000, "false", " || true && ").c_str()), "false");
    // Operands with effects run from the left, as the recursion runs them.
    std::string effects = "{ list l = []; integer s = ";
    for (int i = 1; i <= 100; ++i)
        effects += (i > 1 ? " + " : "") + std::string("{ l = add(l, ") + std::to_string(i) +
                   "); return " + std::to_string(i) + "; }";
    effects += "; return [s, size(l), select(l, 0), select(l, 99)]; }";
    EXPECT_EQ(evalText(effects.c_str()), "[5050, 100, 1, 100]");
    EXPECT_TRUE(log.entries.empty()) << log.texts();
    // Strings, and an operand no builtin takes: each later step says so.
    std::string ab;
    for (int i = 0; i < 39; ++i)
        ab += "ab";
    EXPECT_EQ(evalText(chainOf(40, "\"a\"", " + `b + ").c_str()), "\"" + ab + "a\"");
    log.entries.clear();
    EXPECT_EQ(evalText(("(" + chainOf(40, "1") + " + [] + " + chainOf(40, "1") + ")").c_str()),
              "nil");
    ASSERT_EQ(log.count(10), 2) << log.texts();
    EXPECT_EQ(log.entries[0].text, "Cannot evaluate unknown term (40 + [])");
}

TEST(NestedValues, TextFormAndEqualityWithoutRecursion) {
    LogCapture log;
    const int depth = 300000;
    ZSLList a = nestedList(depth, ZSLInteger(1));
    ZSLList b = nestedList(depth, ZSLInteger(1));
    ZSLList c = nestedList(depth, ZSLInteger(2));
    std::string text = a.toString();
    EXPECT_EQ(text, std::string(depth, '[') + "1" + std::string(depth, ']'));
    EXPECT_TRUE(a->equal(b));
    EXPECT_FALSE(a->equal(c));
    // Every pair is compared, also after a difference: maps log each time.
    ZSLList m1 = nestedList(depth, ZSLMap());
    ZSLList m2 = nestedList(depth, ZSLMap());
    EXPECT_FALSE(m1->equal(m2));
    EXPECT_EQ(log.count(6), 1);
    ZSLTerm t("f", false);
    t->add(a);
    t->add(ZSLString("x"));
    EXPECT_EQ(t.toString().size(), text.size() + 8);
    // A statement form without the parts the parser gives it is written as
    // a plain term.
    ZSLTerm assign("%assign", false);
    assign->add(ZSLInteger(1));
    EXPECT_EQ(assign.toString(), "%assign(1)");
}

namespace {
// Evaluates text on a thread whose whole stack is `size` bytes.
std::string evalOnSmallStack(const char* text, size_t size) {
    struct Job {
        const char* text;
        std::string result;
    } job{text, {}};
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, size);
    pthread_t thread;
    auto run = [](void* p) -> void* {
        Job* j = static_cast<Job*>(p);
        j->result = evalText(j->text);
        return nullptr;
    };
    EXPECT_EQ(pthread_create(&thread, &attr, run, &job), 0);
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attr);
    return job.result;
}
} // namespace

TEST(StackGuard, MainThreadStackIsTheOnePthreadsFinds) {
    // The guard's bound comes from this; a stack taken too large would let
    // a recursion run past the real end.
    pthread_attr_t attr;
    ASSERT_EQ(pthread_getattr_np(pthread_self(), &attr), 0);
    void* address = nullptr;
    size_t size = 0;
    ASSERT_EQ(pthread_attr_getstack(&attr, &address, &size), 0);
    pthread_attr_destroy(&attr);
    rlimit rl{};
    ASSERT_EQ(getrlimit(RLIMIT_STACK, &rl), 0);
    void* measured = nullptr;
    size_t measuredSize = 0;
    if (rl.rlim_cur == RLIM_INFINITY) {
        EXPECT_FALSE(zslstack::mainThreadStack(measured, measuredSize));
        return;
    }
    ASSERT_TRUE(zslstack::mainThreadStack(measured, measuredSize));
    EXPECT_EQ(measured, address);
    EXPECT_EQ(measuredSize, size);
    // Another thread is not the main one.
    pthread_t thread;
    bool other = true;
    auto run = [](void* result) -> void* {
        void* a = nullptr;
        size_t n = 0;
        *static_cast<bool*>(result) = zslstack::mainThreadStack(a, n);
        return nullptr;
    };
    ASSERT_EQ(pthread_create(&thread, nullptr, run, &other), 0);
    pthread_join(thread, nullptr);
    EXPECT_FALSE(other);
}

TEST(StackGuard, RunawayRecursionGivesVoidOnAnyStack) {
    LogCapture log;
    // The last one nests its result as deep as the stack allowed.
    const char* cases[] = {
        "{ block b = ``{ return eval(b); }; return eval(b); }",
        "{ list l = [1]; block e = ``{ return foreach(`x, l, e); }; return eval(e); }",
        "{ define r(integer n) ``r(n + 1); return r(0); }",
        "{ any e = ``[eval(e)]; return size(eval(e)); }",
    };
    for (size_t stack : {size_t(512) << 10, size_t(4) << 20}) {
        for (const char* text : cases) {
            log.entries.clear();
            std::string result = evalOnSmallStack(text, stack);
            EXPECT_TRUE(result == "nil" || result == "1") << text << ": " << result.substr(0, 80);
            ASSERT_GE(log.count(38), 1) << text;
            EXPECT_EQ(log.entries[0].text.rfind("Recursion too deep, the stack is used up: ", 0),
                      0u)
                << log.entries[0].text.substr(0, 80);
        }
    }
    // A recursion as deep as a few thousand list elements is no runaway (on
    // the process's own stack, which a sanitized build enlarges).
    log.entries.clear();
    EXPECT_EQ(evalText("{ define count(list l, integer i) ``{ if (i == size(l)) return 0; "
                       "return 1 + count(l, i + 1); }; list l = []; integer i = 0; "
                       "while (i < 3000) { l = add(l, i); i = i + 1; } return count(l, 0); }"),
              "3000");
    EXPECT_TRUE(log.entries.empty()) << log.texts();
}

TEST(StackGuard, UnwindingOfARefusedRecursionIsLoggedOnceWithACount) {
    LogCapture log;
    // Each level that gets void back adds an error of its own; the error
    // after the recursion is the script's and is logged.
    const char* cases[] = {
        "{ define f(integer n) ``{ return 1 + f(n + 1); }; any r = f(0); list l = [2 + nil]; "
        "return r; }",
        "{ define g(integer n) ``(1 + h(n)); define h(integer n) ``(2 + g(n + 1)); "
        "any r = g(0); list l = [2 + nil]; return r; }",
    };
    for (const char* text : cases) {
        log.entries.clear();
        EXPECT_EQ(evalOnSmallStack(text, size_t(512) << 10), "nil") << text;
        EXPECT_EQ(log.count(38), 1) << text;
        ASSERT_EQ(log.count(41), 1) << text << log.texts().substr(0, 400);
        for (const LogEntry& e : log.entries) {
            if (e.number == 41) {
                EXPECT_EQ(e.text.rfind("Unwinding the recursion: ", 0), 0u) << e.text;
            }
        }
        EXPECT_EQ(log.count(10), 1) << text << log.texts().substr(0, 400);
        EXPECT_EQ(log.entries.back().text, "Cannot evaluate unknown term (2 + nil)");
    }
}

TEST(LogText, LongValuesAreCutWithTheirLength) {
    LogCapture log;
    ZSLList deep = nestedList(200000, ZSLInteger(1));
    std::string whole = deep.toString();
    std::string cut = zslLogText(deep);
    EXPECT_EQ(cut, whole.substr(0, 4096) + "... (" + std::to_string(whole.size()) + " bytes)");
    ZSLString longText(std::string(10000, 'x'));
    EXPECT_EQ(zslLogText(longText), "\"" + std::string(4095, 'x') + "... (10002 bytes)");
    EXPECT_EQ(zslLogText(ZSLInteger(5)), "5");
    // A comparison the language cannot make names both values, cut.
    ZSLList other = nestedList(200000, ZSLInteger(2));
    deep->compare(other);
    ASSERT_EQ(log.count(36), 1);
    EXPECT_LT(log.entries.back().text.size(), 9000u);
}
