// The component "anyagent" and its creator.
#include "AnyAgent.h"
#include "Z2AgentComponent.h"

// Ties AnyAgent to its component name and defines one creator object, which is constructed during
// static initialization.
class Z2AnyAgentComponent : public Z2AgentComponent<Z2AnyAgentComponent, AnyAgent> {
  public:
    static constexpr const char* componentName = "anyagent";
};

class Z2CCAnyAgent : public Z2AgentCreator<Z2AnyAgentComponent> {};

namespace {
Z2CCAnyAgent anyAgentCreator;
}
