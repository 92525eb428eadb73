// Keyboard and Pointer sections.
#include "Sections.h"
#include "Text.h"

namespace kelmo {

// Builds the Keyboard and Pointer sections from probe entries. Keyboard translates Geometry and
// Symbols entries into Xkb lines and copies the other filled ones. Pointer first repairs its
// Protocol and Device in the shared probe values, then prints from those same values, so later
// readers of them see the repaired pair too.
Pieces CreateKeyboardSection(const Var& var) {
    Pieces p{"Section \"Keyboard\"\n"};
    auto it = var.sections.find("Keyboard");
    if (it != var.sections.end()) {
        for (const auto& [key, raw] : it->second.entries()) {
            if (raw.empty()) continue;
            std::string value = removeAll(raw, " \n");
            if (key.rfind("Geometry", 0) == 0) {
                size_t close = value.rfind(')');
                // A ")" at position 0 has nothing before it, and close - 1 would wrap round and
                // search the whole text, perhaps finding a "(" behind it.
                size_t open = close == std::string::npos || close == 0
                                  ? std::string::npos
                                  : value.rfind('(', close - 1);
                // The last bracketed part is the model: "pc(pc105)" gives pc105. Without brackets
                // the entry is copied under its own key further down.
                if (open != std::string::npos) {
                    std::string model = value.substr(open + 1, close - open - 1);
                    p.push_back("  XkbModel  \t\"" + removeAll(model, " \"") + "\"\n");
                    continue;
                }
            } else if (key.rfind("Symbols", 0) == 0) {
                if (value.find("nodeadkeys") != std::string::npos) {
                    p.push_back("  XkbVariant  \t\"nodeadkeys\"\n");
                    // The variant has its own line, so it must leave the text before the layout is
                    // cut out: "us+de(nodeadkeys)" becomes "us+de" and yields layout de.
                    value = removeText(value, "(nodeadkeys)");
                }
                size_t plus = value.rfind('+');
                if (plus != std::string::npos)
                    p.push_back("  XkbLayout  \t\"" + removeAll(value.substr(plus + 1), " \"") +
                                "\"\n");
                // Symbols itself is never printed; without a "+" there is no layout line either.
                continue;
            }
            p.push_back("  " + key + "  \t" + value + "\n");
        }
    }
    p.push_back("EndSection\n");
    return p;
}

Pieces CreatePointerSection(Var& var) {
    auto& pointer = var["Pointer"];
    std::string protocol = removeAll(pointer.get("Protocol"), "\"\t");
    std::string device = removeAll(pointer.get("Device"), "\"\t");
    if (protocol.empty() || device.empty()) {
        // A protocol without its device (or the reverse) is no use to the
        // server; let it find the mouse itself.
        protocol = "Auto";
        device = "/dev/mouse";
    }
    // Stored before the loop below, which prints these two like the other entries.
    pointer.set("Protocol", protocol);
    pointer.set("Device", device);

    Pieces p{"Section \"Pointer\"\n"};
    for (const auto& [key, raw] : pointer.entries()) {
        if (raw.empty()) continue;
        std::string value = removeAll(raw, " \n\"");
        if (key == "Options") {
            for (const auto& o : optionItems(value))
                p.push_back("  " + o.name + "  \t\"" + o.value + "\"\n");
        } else {
            p.push_back("  " + key + "  \t\"" + value + "\"\n");
        }
    }
    p.push_back("EndSection\n");
    return p;
}

} // namespace kelmo
