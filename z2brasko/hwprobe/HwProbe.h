// The agent behind "ag_hwprobe": probes once when made and answers the
// devices by bus and by class as ZSL maps.
#pragma once

#include "SCRAgent.h"
#include "hd.h"

class HwProbe : public SCRAgent {
  public:
    HwProbe();
    ~HwProbe() override;
    ZSLValue Read(const ZSLPath& path) override;
    ZSLValue Write(const ZSLPath& path, const ZSLValue& value) override;
    ZSLValue Dir(const ZSLPath& path) override;

  private:
    ZSLValue checkPath(const ZSLPath& path, bool readMode);
    bool probe();
    ZSLValue selectByBus(long bus);
    ZSLValue selectByClass(long base_class, long sub_class);

    unsigned deviceCount_ = 0;
    hd_t* deviceList_ = nullptr; // owned by the library
};

// One device as a map; the list it refers into gives the attached-to
// devices.  Null when the map would have no key.
ZSLValue hwDeviceMap(const hd_t* device, const hd_t* list, unsigned count);
