// Port I/O, I/O privilege and scheduling for the ISA Plug-and-Play probe.
// The real back end uses x86 port I/O (root only); under the hardware root
// a port simulator answers from ROOT/sim/isapnp/card<N> (no card: every
// read gives 0xff) and the privilege and scheduling calls succeed without
// effect.
#pragma once

#include <sched.h>

// Raises (3) or lowers (0) the I/O privilege level; false without rights.
bool hd_iopl(int level);
void hd_outb(unsigned port, unsigned value);
unsigned hd_inb(unsigned port);

// The scheduling (and timer slack) held before the probe, put back by
// restore().
class HdScheduling {
  public:
    HdScheduling();
    HdScheduling(const HdScheduling&) = delete;
    HdScheduling& operator=(const HdScheduling&) = delete;
    ~HdScheduling() { restore(); }
    // Round-robin real-time scheduling at that priority.
    bool realtime(int priority);
    void restore();

  private:
    bool saved_ = false, changed_ = false;
    int slack_ = 0;
    int policy_ = SCHED_OTHER;
    sched_param param_{};
};
