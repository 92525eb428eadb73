// A term that reaches the workflow manager from deep inside a recursion
// goes to the outermost interpreter without using stack for each scope in
// between: the chain of scopes is as long as the recursion, and at the
// stack's end little room is left.
#include <gtest/gtest.h>

#include <memory>
#include <pthread.h>
#include <vector>

#include "Z2WFMComponent.h"

namespace {

struct Walk {
    WFMInterpreter* deepest;
    bool answered = false;
};

void* evaluateOnDeepest(void* arg) {
    auto* walk = static_cast<Walk*>(arg);
    // "On" is one of the manager's own terms; it gives void.
    ZSLTerm on("On", false);
    ZSLValue v = walk->deepest->evaluateComponentTerm(on);
    walk->answered = v->isVoid();
    return nullptr;
}

TEST(WorkflowScopes, AComponentTermFromTheDeepestScopeTakesNoStackPerScope) {
    WFMInterpreter root(nullptr, ZSLTerm("m", false), nullptr);
    std::vector<std::unique_ptr<ZSLBasicInterpreter>> chain;
    WFMInterpreter* at = &root;
    for (int i = 0; i < 100000; ++i) {
        chain.emplace_back(at->newChild());
        at = static_cast<WFMInterpreter*>(chain.back().get());
    }
    // 100,000 frames of a forwarding call need several MB; 256 KB hold
    // the walk and the answer.
    Walk walk{at};
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, 256u << 10);
    pthread_t thread;
    ASSERT_EQ(pthread_create(&thread, &attr, evaluateOnDeepest, &walk), 0);
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attr);
    EXPECT_TRUE(walk.answered);
    while (!chain.empty())
        chain.pop_back();
}

} // namespace
