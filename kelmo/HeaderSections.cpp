// Comment header and the Files, ServerFlags, Module and XInput sections.
#include "Sections.h"
#include "Text.h"

namespace kelmo {

// Turns probe values into configuration text, piece by piece, without changing them, so these
// builders can run in any order. Keys with empty values give no line, and a section absent from
// the probe still gets its opening and closing lines. The comment header copies its values
// unfiltered, while paths and flags pass through cleanPath first. optionItems serves the builders
// of other sections.
Pieces CreateCommentSection(const Var& var) {
    Pieces p;
    p.push_back("#\n");
    p.push_back("# Copyright " + var.get("Comment", "Copyright") + "\n");
    p.push_back("#\n");
    p.push_back("# Author " + var.get("Comment", "Author") + "\n");
    p.push_back("#\n");
    for (const char* key : {"Mervo", "Version", "Server", "MaxDAC"})
        p.push_back(std::string("# ") + key + " " + var.get("Comment", key) + "\n");
    return p;
}

namespace {
std::string cleanPath(const std::string& value) {
    return removeAll(removeAll(removeAll(value, " "), "\""), " \n");
}

// The empty section is static because a reference to it is returned; a local one would be gone
// before the caller's loop ran.
const Section& sectionOf(const Var& var, const char* name) {
    static const Section empty;
    auto it = var.sections.find(name);
    return it == var.sections.end() ? empty : it->second;
}
} // namespace

Pieces CreateFilesSection(const Var& var, const Init& init) {
    Pieces p{"Section \"Files\"\n"};
    for (const auto& [key, value] : sectionOf(var, "Files").entries()) {
        if (value.empty()) continue;
        auto entries = split(cleanPath(value), ',');
        if (key == "FontPath") {
            // The directory for the language goes first and is skipped in the loop below, so it is
            // not listed twice.
            auto langDir = speachtype(init.lang);
            if (langDir) p.push_back("  FontPath  \t\"" + *langDir + "\"\n");
            for (const auto& e : entries)
                if (!langDir || e != *langDir) p.push_back("  FontPath  \t\"" + e + "\"\n");
        } else if (key == "RgbPath" || key == "ModulePath") {
            for (const auto& e : entries)
                p.push_back("  " + key + "  \t\"" + e + "\"\n");
        }
    }
    p.push_back("EndSection\n");
    return p;
}

Pieces CreateServerFlagsSection(const Var& var) {
    Pieces p{"Section \"ServerFlags\"\n"};
    for (const auto& [key, value] : sectionOf(var, "ServerFlags").entries()) {
        if (value.empty()) continue;
        if (cleanPath(value) == "set") p.push_back("  " + key + "\n");
    }
    p.push_back("EndSection\n");
    return p;
}

Pieces CreateModuleSection() {
    return {"Section \"Module\"\n", "  Load \"glx.so\"\n", "EndSection\n"};
}

Pieces CreateXInputSection() {
    return {"Section \"XInput\"\n", "EndSection\n"};
}

// Names and values lose their spaces, and text after a second ":" is dropped: "a:1,b,c:2:3" gives
// a=1, b with an empty value and c=2.
std::vector<OptionItem> optionItems(const std::string& value) {
    std::vector<OptionItem> items;
    for (const auto& item : split(value, ',')) {
        auto parts = split(item, ':');
        OptionItem o;
        if (!parts.empty()) o.name = removeAll(parts[0], " ");
        if (parts.size() > 1) o.value = removeAll(parts[1], " ");
        items.push_back(o);
    }
    return items;
}

} // namespace kelmo
