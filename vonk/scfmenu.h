// The numbered menus that edit the scan configuration store.
#pragma once

namespace vonk {

void scf_menu();

} // namespace vonk
