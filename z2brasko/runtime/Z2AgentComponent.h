// The shape every agent takes in the program: a server component owning an
// SCR interpreter over one agent, and a creator that makes it by name.
#pragma once

#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "SCRAgent.h"
#include "Z2Component.h"
#include "Z2Log.h"

// Self names the component (Self::componentName); Agent is the SCRAgent it
// works on.  The agent is made at the first evaluation, not with the
// component, so that an agent reading its environment at construction sees
// the environment of its first request.
template <class Self, class Agent> class Z2AgentComponent : public Z2Component {
  public:
    Z2AgentComponent() = default;
    Z2AgentComponent(const Z2AgentComponent&) = delete;
    Z2AgentComponent& operator=(const Z2AgentComponent&) = delete;
    ~Z2AgentComponent() override {
        // The interpreter refers to the agent, so it goes first.
        interpreter_.reset();
        agent_.reset();
    }
    bool isServer() override { return true; }
    std::string name() override { return Self::componentName; }
    ZSLValue evaluate(const ZSLValue& value) override {
        if (!interpreter_) {
            agent_ = std::make_unique<Agent>();
            interpreter_ = std::make_unique<SCRInterpreter>(agent_.get(), nullptr);
        }
        // An agent that runs out of memory on one request answers nil and
        // stays usable: what the request held is free again.
        try {
            return interpreter_->evaluate(value);
        } catch (const std::bad_alloc&) {
            logMessage(3, Self::componentName, 999,
                       "Out of memory while answering a request, answered nil");
            return ZSLVoid();
        }
    }
    bool keepsSecrets() override {
        if constexpr (requires { Self::secretValues; })
            return Self::secretValues;
        else
            return false;
    }

  private:
    std::unique_ptr<SCRInterpreter> interpreter_;
    std::unique_ptr<Agent> agent_;
};

// One static instance per kind registers itself in creator list 0.
template <class Component, bool server = true> class Z2AgentCreator : public Z2ComponentCreator {
  public:
    Z2AgentCreator() : Z2ComponentCreator(0) {}
    Z2Component* create(const char* name) override {
        if (!name || strcmp(name, Component::componentName) != 0) return nullptr;
        return new Component();
    }
    bool isServerCreator() override { return server; }
};
