// In-memory masking of the password a pane keeps for reconnecting.  The pads
// live only in this process; masked passwords are never written anywhere.
#pragma once
#include "pane.h"

#include <optional>
#include <string>

namespace tarvo {

// Absent when the text is longer than 100 characters.
std::optional<MaskedPassword> mask_password(const std::string& text);
MaskedPassword unmask_password(const MaskedPassword& masked);

} // namespace tarvo
