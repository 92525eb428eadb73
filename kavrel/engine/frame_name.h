// Frame-file names from a user's pattern: only one integer conversion (with
// flags and width) and "%%" are honoured, so a name can never make the
// formatter read arguments that are not there.
#pragma once

#include <string>

std::string frame_name(const std::string& pattern, int n);
