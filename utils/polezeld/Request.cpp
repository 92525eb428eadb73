// Request text and file entries of the editor-server client.
#include "Request.h"

#include <cstdio>

namespace polezeld {

// Turns a program name, an argument list and a window id into the strings a client hands an editor
// server. The name picks a Mode, which sets both the property name and how many arguments can
// become entries. requestText packs the entries into one string with zero bytes inside, so its
// length has to come from size().
Mode modeFromProgramName(const std::string& argv0) {
    size_t slash = argv0.rfind('/');
    std::string base = slash == std::string::npos ? argv0 : argv0.substr(slash + 1);
    if (base.rfind("cozeld", 0) == 0) return Mode::Cozeld;
    if (base.rfind("fzeld", 0) == 0) return Mode::Fzeld;
    return Mode::Plain;
}

const char* requestPropertyName(Mode mode) {
    switch (mode) {
    case Mode::Cozeld:
        return "ZELD_COZELD";
    case Mode::Fzeld:
        return "ZELD_FZELD";
    case Mode::Plain:
        break;
    }
    return "ZELD_POLEZELD";
}

namespace {
bool isBufferOption(const std::string& arg) {
    static const std::string option = "-buffer";
    // Accepts the whole option or a leading part of it: "-", "-b" and "-buf" match, "-bufs" does
    // not.
    return !arg.empty() && arg[0] == '-' && arg.size() <= option.size() &&
           option.compare(0, arg.size(), arg) == 0;
}
} // namespace

std::vector<Entry> buildEntries(Mode mode, const std::vector<std::string>& args,
                                const std::string& cwd) {
    // Plain takes no arguments, Cozeld one and Fzeld all; the next line covers Cozeld called
    // without any.
    size_t take = mode == Mode::Plain ? 0 : mode == Mode::Cozeld ? 1 : args.size();
    if (take > args.size()) take = args.size();
    std::vector<Entry> entries;
    bool joining = false;
    bool groupOpen = false;
    for (size_t i = 0; i < take; ++i) {
        const std::string& arg = args[i];
        if (isBufferOption(arg)) {
            joining = true;
            groupOpen = false;
            continue;
        }
        std::string path = !arg.empty() && arg[0] == '/' ? arg : cwd + "/" + arg;
        if (joining && groupOpen) {
            entries.back().push_back(path);
        } else {
            entries.push_back({path});
            // Stays false until the option is seen, so "a b" gives two entries while "-buffer a b"
            // gives one holding both paths.
            groupOpen = joining;
        }
    }
    return entries;
}

std::string requestText(long windowId, const std::vector<Entry>& entries) {
    char id[32];
    // Id 42 becomes ten blanks and "42"; an id wider than 12 characters is written whole.
    std::snprintf(id, sizeof id, "%12ld", windowId);
    std::string text = id;
    for (const auto& entry : entries) {
        for (size_t i = 0; i < entry.size(); ++i) {
            if (i) text += ' ';
            text += entry[i];
        }
        text += '\0';
    }
    text.append(2, '\0');
    return text;
}

std::string serverAtomName(const std::string& host, const char* user) {
    std::string name = "ZELD_SERVER";
    if (!host.empty()) name += "_" + host;
    if (user) name += std::string("_") + user;
    return name;
}

} // namespace polezeld
