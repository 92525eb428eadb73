// Where the mouse settings go.  The X server extension that took them is
// gone from today's servers; a sink stands in for it.
#pragma once

#include <string>

// The record the X server took, in its field order.
struct MouseSettings {
    std::string device;
    int type = 0;
    int baudRate = 1200;
    int sampleRate = 60;
    int resolution = 0;
    int buttons = 3;
    bool emulate3Buttons = false;
    int emulate3Timeout = 200;
    bool chordMiddle = false;
    int flags = 128;
};

class MouseSettingsSink {
  public:
    virtual ~MouseSettingsSink() = default;
    virtual void setMouseSettings(const MouseSettings& settings) = 0;
};

// Sends nothing: it logs that the server cannot take mouse settings.
class AbsentMouseExtension : public MouseSettingsSink {
  public:
    void setMouseSettings(const MouseSettings& settings) override;
};

// The mouse type number of a type name; 0 for names not in the table.
int mouseTypeNumber(const std::string& typeName);
