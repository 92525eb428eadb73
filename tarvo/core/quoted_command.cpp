// Quoted-command expansion (see quoted_command.h).
#include "quoted_command.h"

#include <cctype>

namespace tarvo {

// Turns one typed line into the commands to send, putting each selected name in turn in place of
// the first placeholder, and recognises lines that carry a password or account. An empty
// placeholder counts as absent, because find would match it at position 0.
bool uses_placeholder(const std::string& command, const std::string& placeholder) {
    return !placeholder.empty() && command.find(placeholder) != std::string::npos;
}

std::vector<std::string> expand_quoted_command(const std::string& command,
                                               const std::string& placeholder,
                                               const std::vector<std::string>& names) {
    if (!uses_placeholder(command, placeholder)) return {command};
    size_t at = command.find(placeholder);
    // With <> as the placeholder, "DELE <>" and the names a and b give "DELE a" and "DELE b"; an
    // empty list of names gives no command at all.
    std::string before = command.substr(0, at), after = command.substr(at + placeholder.size());
    std::vector<std::string> out;
    out.reserve(names.size());
    for (const auto& n : names)
        out.push_back(before + n + after);
    return out;
}

bool is_secret_command(const std::string& command) {
    size_t b = command.find_first_not_of(" \t");
    if (b == std::string::npos) return false;
    size_t e = command.find_first_of(" \t", b);
    std::string word = command.substr(b, e == std::string::npos ? std::string::npos : e - b);
    for (auto& c : word)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // The whole first word has to match: "  pass x" does, "PASSWORD x" does not.
    return word == "PASS" || word == "ACCT";
}

} // namespace tarvo
