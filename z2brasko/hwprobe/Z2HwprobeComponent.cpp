// The component "ag_hwprobe" and its creator.
#include "HwProbe.h"
#include "Z2AgentComponent.h"

// Binds the HwProbe agent to the component name "ag_hwprobe" and keeps one creator object for it
// with static lifetime.
class Z2HwprobeComponent : public Z2AgentComponent<Z2HwprobeComponent, HwProbe> {
  public:
    static constexpr const char* componentName = "ag_hwprobe";
};

class Z2CCHwprobe : public Z2AgentCreator<Z2HwprobeComponent> {};

namespace {
Z2CCHwprobe hwprobeCreator;
}
