// The agent-component pattern: when the agent is made, that one agent
// serves every request, and the creator's exact name match.
#include <gtest/gtest.h>
#include <memory>

#include "RuntimeTestSupport.h"
#include "Z2AgentComponent.h"

namespace {
// Shared by all counting agents of this process; a test that uses them sets both to zero first.
int agentsMade = 0;
int agentsGone = 0;

// Answers every Read with the number of requests this instance has seen.
class CountingAgent : public SCRAgent {
  public:
    CountingAgent() { ++agentsMade; }
    ~CountingAgent() override { ++agentsGone; }
    // The count belongs to the instance, so an answer of 2 proves that the same agent took the
    // request before.
    ZSLValue Read(const ZSLPath&) override { return ZSLInteger(++requests_); }
    ZSLValue Write(const ZSLPath&, const ZSLValue&) override { return ZSLBoolean(true); }
    ZSLValue Dir(const ZSLPath&) override { return ZSLList(); }

  private:
    int requests_ = 0;
};

// The class hands itself to its base as a template argument, which is how the base can get at
// componentName.
class Z2CountingComponent : public Z2AgentComponent<Z2CountingComponent, CountingAgent> {
  public:
    static constexpr const char* componentName = "ag_t_counting";
};
// Being a global, it is constructed before the tests run, and createServer can then find the
// component by name.
Z2AgentCreator<Z2CountingComponent> countingCreator;

// Builds the term Read(.), the smallest request an agent can answer.
ZSLValue readRoot() {
    ZSLTerm t("Read", false);
    t->add(ZSLPath("."));
    return t;
}

TEST(AgentComponent, AgentMadeAtFirstEvaluationAndKeptAcrossRequests) {
    agentsMade = agentsGone = 0;
    {
        // Deleted at the end of this block without a request, so neither counter may move.
        std::unique_ptr<Z2Component> fresh(createServer("ag_t_counting"));
        ASSERT_TRUE(fresh);
    }
    EXPECT_EQ(agentsMade, 0) << "a component deleted unused made an agent";
    EXPECT_EQ(agentsGone, 0);

    std::unique_ptr<Z2Component> c(createServer("ag_t_counting"));
    ASSERT_TRUE(c);
    EXPECT_TRUE(c->isServer());
    EXPECT_EQ(c->name(), "ag_t_counting");
    EXPECT_EQ(agentsMade, 0);
    // The first request makes the agent and the second finds it again: the answers are 1 and 2,
    // with one agent made.
    EXPECT_EQ(c->evaluate(readRoot()).toString(), "1");
    EXPECT_EQ(c->evaluate(readRoot()).toString(), "2");
    EXPECT_EQ(agentsMade, 1);

    // Two components of one kind share nothing.
    std::unique_ptr<Z2Component> other(createServer("ag_t_counting"));
    // The answer 1, not 3, shows that this component has an agent of its own.
    EXPECT_EQ(other->evaluate(readRoot()).toString(), "1");
    // Deleting the two components must delete both of their agents, which brings agentsGone to 2.
    c.reset();
    other.reset();
    EXPECT_EQ(agentsGone, 2);
}

// Runs out of memory on every Write; Read still answers.
class GreedyAgent : public SCRAgent {
  public:
    ZSLValue Read(const ZSLPath&) override { return ZSLInteger(1); }
    // The exception must stop inside the component's evaluate; the caller sees nil and a log entry
    // instead.
    ZSLValue Write(const ZSLPath&, const ZSLValue&) override { throw std::bad_alloc(); }
    ZSLValue Dir(const ZSLPath&) override { return ZSLList(); }
};

class Z2GreedyComponent : public Z2AgentComponent<Z2GreedyComponent, GreedyAgent> {
  public:
    static constexpr const char* componentName = "ag_t_greedy";
};
Z2AgentCreator<Z2GreedyComponent> greedyCreator;

TEST(AgentComponent, RequestThatRunsOutOfMemoryIsAnsweredNilAndTheAgentGoesOn) {
    LogCatcher log;
    std::unique_ptr<Z2Component> c(createServer("ag_t_greedy"));
    ASSERT_TRUE(c);
    ZSLTerm write("Write", false);
    write->add(ZSLPath("."));
    write->add(ZSLInteger(1));
    EXPECT_EQ(c->evaluate(write).toString(), "nil");
    EXPECT_TRUE(log.contains("<3> ag_t_greedy[999] Out of memory while answering a request"));
    // The same component is asked again, so a failed request must not leave it unusable.
    EXPECT_EQ(c->evaluate(readRoot()).toString(), "1");
}

TEST(AgentComponent, CreatorMatchesItsNameByteForByte) {
    // Near misses of the name: a blank or newline more, another case, one letter less, and nothing
    // at all.
    for (const char* name : {"ag_t_counting ", "AG_T_COUNTING", "ag_t_countin", " ag_t_counting",
                             "ag_t_counting\n", ""}) {
        std::unique_ptr<Z2Component> c(countingCreator.create(name));
        EXPECT_FALSE(c) << '"' << name << '"';
    }
    // A null name is no match either and must not be read as a string.
    EXPECT_FALSE(countingCreator.create(nullptr));
    std::unique_ptr<Z2Component> c(countingCreator.create("ag_t_counting"));
    EXPECT_TRUE(c);
    EXPECT_TRUE(countingCreator.isServerCreator());
}
} // namespace
