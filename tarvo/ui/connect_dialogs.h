// The connect dialogs ("rConnect", "aConnect"), the modal password and
// account dialogs the login opens, and connecting a pane to the local host.
#pragma once
#include <optional>
#include <string>

namespace tarvo {

void create_connect_dialog(bool anonymous);
void open_connect_dialog(int pane, bool anonymous);
void connect_to_local(int pane);
std::optional<std::string> ask_password(void* over);
std::optional<std::string> ask_account(void* over);

} // namespace tarvo
