// The component "ag_xf86config" and its creator.
#include "Xf86ConfigAgent.h"
#include "Z2AgentComponent.h"

// Pairs the agent class with its component name; the creator object at the end is built during
// static initialisation.
class Z2Xf86ConfigComponent : public Z2AgentComponent<Z2Xf86ConfigComponent, Xf86ConfigAgent> {
  public:
    static constexpr const char* componentName = "ag_xf86config";
};

class Z2CCXf86Config : public Z2AgentCreator<Z2Xf86ConfigComponent> {};

namespace {
Z2CCXf86Config xf86ConfigCreator;
}
