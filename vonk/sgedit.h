// Group scan's text entries and its editing menu: appending entries to
// the current topic file and creating a personal top file.
#pragma once

#include <string>

namespace vonk {

void sg_show_text(const std::string& name);
void sg_ext_menu();

} // namespace vonk
