// Device section, which also picks the screen driver, and the Screen sections
// with one Display subsection per colour depth.
#include "Sections.h"
#include "Text.h"

namespace kelmo {

// Builds the Device and Screen sections, with the server name in the probe's Comment values
// steering both. CreateDeviceSection must run before CreateScreenSection: for VGA16 and FBDEV
// servers it stores the driver in the shared Screen values, where the second builder reads it. The
// server kind also decides which colour depths and modes the Display subsections get.
ServerKind serverKind(const Var& var) {
    std::string server = var.get("Comment", "Server");
    if (containsNoCase(server, "VGA16")) return ServerKind::VGA16;
    if (containsNoCase(server, "FBDEV")) return ServerKind::FBDEV;
    return ServerKind::Ordinary;
}

Pieces CreateDeviceSection(Var& var) {
    Pieces p{"Section \"Device\"\n"};
    for (const auto& [key, raw] : var["Device"].entries()) {
        if (raw.empty()) continue;
        std::string value = removeAll(raw, " \n");
        if (key == "Options") {
            for (const auto& o : optionItems(value))
                p.push_back("  " + o.name + "  \t" + o.value + "\n");
        } else {
            p.push_back("  " + key + "  \t" + value + "\n");
        }
    }
    switch (serverKind(var)) {
    case ServerKind::VGA16:
        p.push_back("  Chipset \t\"generic\"\n");
        // The quotes are part of the stored value, because CreateScreenSection prints the driver
        // as it stands.
        var["Screen"].set("Driver", "\"VGA16\"");
        break;
    case ServerKind::FBDEV:
        var["Screen"].set("Driver", "\"fbdev\"");
        break;
    case ServerKind::Ordinary:
        break;
    }
    p.push_back("EndSection\n");
    return p;
}

namespace {

std::string modesText(const std::string& modes) {
    std::string text;
    for (auto entry : split(modes, ':')) {
        // Cutting at "@" drops the rates and any closing quote after them, so leftover quotes are
        // removed and a fresh pair added: "1024x768@85,75:800x600@60" becomes "1024x768"
        // "800x600", each in quotes.
        size_t at = entry.find('@');
        if (at != std::string::npos) entry.erase(at);
        text += "\"" + removeAll(entry, "\"") + "\" ";
    }
    return text;
}

std::string displaySubsection(const Var& var, int depth, const std::string& modesLine) {
    std::string s = "  SubSection \"Display\"\n";
    s += "    Depth  \t" + std::to_string(depth) + "\n";
    s += modesLine;
    std::string options = var.display.get("Options");
    // The display options belong to the default depth alone; the other depths get just their depth
    // and modes.
    if (!options.empty() && numericValue(var.get("Screen", "DefaultColorDepth")) == depth) {
        for (const auto& item : split(options, ',')) {
            auto parts = split(item, ':');
            std::string name = parts.empty() ? std::string() : removeAll(parts[0], " ");
            std::string value = parts.size() > 1 ? parts[1] : std::string();
            // Only leading spaces go, so a value of several words stays whole, which optionItems
            // would run together. A value of nothing but spaces becomes empty.
            value.erase(0, value.find_first_not_of(' '));
            s += "    " + name + "  \t" + value + "\n";
        }
    }
    s += "  EndSubSection\n";
    return s;
}

} // namespace

// Writes one whole Screen section for each driver in the ":" list, so an empty list gives no text
// at all. The Screen values must be present in var.
Pieces CreateScreenSection(const Var& var) {
    Pieces p;
    const Section& screen = var.sections.at("Screen");
    ServerKind kind = serverKind(var);
    std::string modesLine = "    Modes  \t" + modesText(screen.get("Modes")) + "\n";
    for (const auto& driver : split(removeAll(screen.get("Driver"), " \n"), ':')) {
        p.push_back("Section \"Screen\"\n");
        p.push_back("  Driver  \t" + driver + "\n");
        for (const auto& [key, raw] : screen.entries()) {
            // Tested before the check for empty values: the Display subsections appear where the
            // Modes key stands, even if it is empty, and are left out if there is no such key.
            if (key == "Modes") {
                if (kind == ServerKind::VGA16) {
                    p.push_back(displaySubsection(var, 4, modesLine));
                } else {
                    // One subsection per depth; for FBDEV the probe's mode names give way to
                    // "default".
                    for (int depth : {8, 16, 24, 32})
                        p.push_back(displaySubsection(
                            var, depth,
                            kind == ServerKind::FBDEV ? "    Modes  \t\"default\"\n" : modesLine));
                }
                continue;
            }
            // Driver was already printed at the head of this section, once for the current driver.
            if (raw.empty() || key == "Driver" || key == "Display") continue;
            std::string value = removeAll(raw, " \n");
            if (key == "Options") {
                for (const auto& o : optionItems(value))
                    p.push_back("  " + o.name + "  \t" + o.value + "\n");
            } else {
                p.push_back("  " + key + "  \t" + value + "\n");
            }
        }
        p.push_back("EndSection\n\n");
    }
    return p;
}

} // namespace kelmo
