// The section builders.  Each returns its ordered list of text pieces; the
// run writes them in the fixed section order.
#pragma once

#include "Config.h"

#include <functional>
#include <string>
#include <vector>

namespace kelmo {

using Pieces = std::vector<std::string>;

// Runs the mode-line program with its five arguments and returns all of its
// standard output (empty when it could not be run).
using ModeLineRunner = std::function<std::string(const std::vector<std::string>& args)>;

Pieces CreateCommentSection(const Var& var);
Pieces CreateFilesSection(const Var& var, const Init& init);
Pieces CreateServerFlagsSection(const Var& var);
Pieces CreateModuleSection();
Pieces CreateXInputSection();
Pieces CreateKeyboardSection(const Var& var);
Pieces CreatePointerSection(Var& var);
Pieces CreateMonitorSection(const Var& var, const Init& init, const ModeLineRunner& run);
Pieces CreateDeviceSection(Var& var);
Pieces CreateScreenSection(const Var& var);

enum class ServerKind { Ordinary, VGA16, FBDEV };
ServerKind serverKind(const Var& var);

// "name:value" items separated by ","; empty names and values stay.
struct OptionItem {
    std::string name;
    std::string value;
};
std::vector<OptionItem> optionItems(const std::string& value);

} // namespace kelmo
