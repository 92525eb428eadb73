// The component "ag_fdisk" and its creator.
#include "FdiskAgent.h"
#include "Z2AgentComponent.h"

// Ties FdiskAgent to the name "ag_fdisk" through the shared templates; the static creator is
// constructed during program start-up.
class Z2FdiskComponent : public Z2AgentComponent<Z2FdiskComponent, FdiskAgent> {
  public:
    static constexpr const char* componentName = "ag_fdisk";
};

class Z2CCFdisk : public Z2AgentCreator<Z2FdiskComponent> {};

namespace {
Z2CCFdisk fdiskCreator;
}
