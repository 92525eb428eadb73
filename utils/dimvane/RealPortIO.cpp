// Port access on x86 Linux through ioperm and the in/out instructions.
#include "PortIO.h"

#if defined(__i386__) || defined(__x86_64__)
#include <sys/io.h>
#endif

namespace dimvane {

namespace {
// On x86 each call goes straight to the port; elsewhere permit refuses, so a caller that checks
// it, as main does, never reaches in or out.
class RealPortIO : public PortIO {
  public:
#if defined(__i386__) || defined(__x86_64__)
    bool permit(unsigned port) override {
        // Needs privilege when called, but the grant outlasts a later setuid, so main can ask
        // first and then drop root.
        return ioperm(port, 1, 1) == 0;
    }
    uint8_t in(unsigned port) override {
        return inb(static_cast<unsigned short>(port));
    }
    void out(unsigned port, uint8_t value) override {
        outb(value, static_cast<unsigned short>(port));
    }
#else
    bool permit(unsigned) override {
        return false;
    }
    uint8_t in(unsigned) override {
        return 0;
    }
    void out(unsigned, uint8_t) override {}
#endif
};
} // namespace

std::unique_ptr<PortIO> makePortIO() {
    return std::make_unique<RealPortIO>();
}

} // namespace dimvane
