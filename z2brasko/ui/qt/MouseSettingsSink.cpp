// The mouse type table and the stand-in for the absent X extension.
#include "MouseSettingsSink.h"

#include "Z2Log.h"

// Takes mouse settings without passing them on: the sink logs the device name alone, and a lookup
// by exact, case-sensitive name gives type numbers, "ps/2" being 6.
void AbsentMouseExtension::setMouseSettings(const MouseSettings& settings) {
    logMessage(0, "qt", 9, "No XFree86-Misc extension on this X server: mouse on %s left as it is",
               settings.device.c_str());
}

int mouseTypeNumber(const std::string& typeName) {
    static const std::pair<const char*, int> types[] = {
        {"microsoft", 0}, {"mousesystems", 1}, {"logitech", 3},    {"busmouse", 4},
        {"mouseman", 5},  {"ps/2", 6},         {"intellimouse", 9}};
    for (const auto& [name, number] : types)
        if (typeName == name) return number;
    // Shared with "microsoft", so callers can't tell them apart.
    return 0;
}
