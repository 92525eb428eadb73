// Moving a recorded clip to the name the user chose, across file systems
// too, without a command interpreter.
#pragma once

#include <string>

// False when the clip could not be moved; it then stays where it was.
bool moveClip(const std::string& from, const std::string& to);
