// Driver information: the driver text a device's name-list entry carries,
// turned into a module command, a mouse protocol, an X server or a display.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "hd_names.h"

namespace {
// Looks up the driver text of a device and parses it into a hd_driver_info. The text is a letter,
// a bar and fields divided by bars; the letter decides which fields are expected and how they are
// read. Module texts are handled before the general split, because their configuration part may
// itself contain bars. For modules the device's own resources are filled into the command, and
// /proc/modules tells whether the module is loaded.
const size_t maxFields = 31;
// Limit for the module name with its filled-in parameters; a longer text gets no command.
const size_t maxModuleText = 236;

// An empty field ends the list, so "a||b" gives just "a", and a later field cannot be given
// without those before it. Fields after the 31st are dropped.
std::vector<std::string> splitFields(const std::string& text) {
    std::vector<std::string> fields;
    size_t at = 0;
    while (fields.size() < maxFields) {
        size_t bar = text.find('|', at);
        std::string field =
            text.substr(at, bar == std::string::npos ? std::string::npos : bar - at);
        if (field.empty()) break;
        fields.push_back(field);
        if (bar == std::string::npos) break;
        at = bar + 1;
    }
    return fields;
}

// Knows \\, \n and \t; a backslash before another character, or at the very end, stays as it is.
std::string unescape(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size()) {
            char next = text[i + 1];
            if (next == '\\' || next == 'n' || next == 't') {
                out += next == 'n' ? '\n' : next == 't' ? '\t' : '\\';
                ++i;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

// Replaces <ioN> and <irqN>; false when a placeholder's resource is missing.
bool replacePlaceholders(const std::string& text, const hd_t* device, std::string& out) {
    char number[32];
    for (size_t i = 0; i < text.size();) {
        bool io = text.compare(i, 3, "<io") == 0 && text.compare(i, 4, "<irq") != 0;
        bool irq = text.compare(i, 4, "<irq") == 0;
        size_t digits = i + (irq ? 4 : 3);
        size_t end = (io || irq) ? text.find('>', digits) : std::string::npos;
        // Only digits may stand between the prefix and the closing bracket. Anything else, such as
        // "<iox>", is copied as plain text one character at a time.
        if (end == std::string::npos || end == digits ||
            text.find_first_not_of("0123456789", digits) != end) {
            out += text[i++];
            continue;
        }
        unsigned n = static_cast<unsigned>(strtoul(text.c_str() + digits, nullptr, 10));
        uint64_t value = hd_res_value(device, irq ? res_irq : res_io, n);
        // A value of 0 counts as missing. The output is then incomplete, and the caller must not
        // use it.
        if (value == 0) return false;
        // I/O ports are written in hex and interrupts in decimal: "io=<io0> irq=<irq0>" with the
        // values 0x300 and 5 becomes "io=0x300 irq=5".
        snprintf(number, sizeof number, irq ? "%lu" : "0x%02lx", static_cast<unsigned long>(value));
        out += number;
        i = end + 1;
    }
    return true;
}

bool moduleLoaded(const std::string& name) {
    FILE* f = hd_open_file("/proc/modules");
    if (!f) return false;
    bool found = false;
    char* line = nullptr;
    size_t size = 0;
    while (!found && getline(&line, &size, f) > 0) {
        size_t word = strcspn(line, " \t\n");
        // Compares the whole first word, so that "ne" is not found in a line for "ne2k".
        found = word == name.size() && name.compare(0, word, line, word) == 0;
    }
    free(line);
    fclose(f);
    return found;
}

void moduleInfo(hd_driver_info& info, char letter, const std::string& rest, const hd_t* device) {
    info.kind = di_module;
    if (letter == 'M') info.flags |= di_module_required;
    // With 'm' and 'M' the text after the first bar is configuration, later bars included. With
    // 'i' there is no such part, and fields after the first are not used.
    size_t bar = letter == 'i' ? std::string::npos : rest.find('|');
    std::string part = rest.substr(0, bar);
    if (bar != std::string::npos && bar + 1 < rest.size()) {
        info.has_conf = true;
        info.conf = unescape(rest.substr(bar + 1));
    }
    std::vector<std::string> fields = splitFields(part);
    std::string module = fields.empty() ? std::string() : fields[0];
    // The first field may carry parameters after the name, and the loaded check needs the bare
    // name.
    info.name = module.substr(0, module.find_first_of(" \t"));
    if (moduleLoaded(info.name)) info.flags |= di_module_loaded;
    std::string replaced;
    // The bus must be checked too, since the flag values 1 and 2 have other meanings for PCI
    // devices.
    bool inactivePnp = device->bus == bus_isa && (device->flags & pnp_flag_pnp) &&
                       !(device->flags & pnp_flag_active);
    // The name, flags and configuration set so far stay valid; has_cmd is simply not set when a
    // resource is missing, the Plug-and-Play card is inactive or the text is too long.
    if (!replacePlaceholders(module, device, replaced) || inactivePnp ||
        replaced.size() > maxModuleText)
        return;
    info.has_cmd = true;
    info.cmd = std::string(letter == 'i' ? "insmod" : "modprobe") + " " + replaced;
}

// Expects fields like "1024x768|50-90|30-64|75": size, vertical range, horizontal range,
// bandwidth. A number that cannot be read leaves its member untouched.
void displayInfo(hd_driver_info& info, const std::vector<std::string>& f) {
    info.kind = di_display;
    if (f.size() > 0) sscanf(f[0].c_str(), "%ux%u", &info.width, &info.height);
    if (f.size() > 1) sscanf(f[1].c_str(), "%u-%u", &info.min_vsync, &info.max_vsync);
    if (f.size() > 2) sscanf(f[2].c_str(), "%u-%u", &info.min_hsync, &info.max_hsync);
    if (f.size() > 3) sscanf(f[3].c_str(), "%u", &info.bandwidth);
}
} // namespace

std::unique_ptr<hd_driver_info> hd_driver_info_of(const hd_t* d) {
    const char* text = nullptr;
    if (d->sub_vendor || d->sub_device)
        text = hd_sub_device_driver(d->vendor, d->device, d->sub_vendor, d->sub_device);
    // The general device entry is tried only when the sub-device lookup gave null. An empty
    // sub-device text is not replaced by it and ends in a null result.
    if (!text && (d->vendor || d->device)) text = hd_device_driver(d->vendor, d->device);
    if (!text || !text[0] || text[1] != '|') return nullptr;
    char letter = text[0];
    std::string rest = text + 2;
    auto info = std::make_unique<hd_driver_info>();
    switch (letter) {
    case 'i':
    case 'm':
    case 'M':
        moduleInfo(*info, letter, rest, d);
        return info;
    default:
        break;
    }
    std::vector<std::string> f = splitFields(rest);
    switch (letter) {
    case 'p':
        info->kind = di_mouse;
        // The assignment inside the condition is meant: it records whether the field is there and
        // copies it only then.
        if ((info->has_xf86 = f.size() > 0)) info->xf86 = f[0];
        if ((info->has_gpm = f.size() > 1)) info->gpm = f[1];
        return info;
    case 'x':
        info->kind = di_x11;
        if ((info->has_server = f.size() > 0)) info->server = f[0];
        if ((info->has_x3d = f.size() > 1)) info->x3d = f[1];
        // Depths are read as a hex number, the DAC speed below as decimal.
        if (f.size() > 2) info->depths = static_cast<unsigned>(strtoul(f[2].c_str(), nullptr, 16));
        if (f.size() > 3)
            info->dacspeed = static_cast<unsigned>(strtoul(f[3].c_str(), nullptr, 10));
        return info;
    case 'd':
        displayInfo(*info, f);
        return info;
    default:
        return nullptr;
    }
}
