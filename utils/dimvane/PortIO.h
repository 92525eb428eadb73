// The one layer between the fader and the VGA DAC's I/O ports.  The real back
// end talks to the hardware; the simulated one, used by the tests, keeps a
// palette in a file.
#pragma once

#include <cstdint>
#include <memory>

namespace dimvane {

class PortIO {
  public:
    virtual ~PortIO() = default;
    // Asks for access to one port; false when it is refused.
    virtual bool permit(unsigned port) = 0;
    virtual uint8_t in(unsigned port) = 0;
    virtual void out(unsigned port, uint8_t value) = 0;
    // Called after each complete palette write.
    virtual void flush() {}
};

// Provided by the back end the program is linked with.
std::unique_ptr<PortIO> makePortIO();

} // namespace dimvane
