// Key maps and macros (macro file, '&&' definitions, arrow keys, the xterm
// mouse-report prefix) and switching xterm mouse reporting.
#pragma once

#include <string>

namespace vonk {

enum {
    KM_NOTHIN = 0,
    KM_STRING = 1,
    KM_KEYMAP = 2,
    KM_BOGUS = 3,
    KM_TMASK = 3,
    KM_GSHIFT = 4,
    KM_GMASK = 0x70,
};

struct KEYMAP;
union KEYMAP_PTR {
    KEYMAP* km_km;
    char* km_str;
};
struct KEYMAP {
    char km_type[128];
    KEYMAP_PTR km_ptr[128];
};

// The key maps and the mouse.  A fresh one has no map made yet.
struct KeyMapState {
    KEYMAP* topmap = nullptr;     // the map every key sequence starts in
    std::string key_left;         // what the terminal's left arrow sends
    std::string key_right;        // what the terminal's right arrow sends
    bool xmouse_status = false;   // xterm's mouse reporting is on
    bool use_xterm_mouse = false; // the user wants xterm's mouse
};
KeyMapState& key_map_state();

KEYMAP* newkeymap();
void mac_line(char* line, char* keys_area, int size);
void set_macro(const char* keys, const char* text);
void mac_init(char* scratch);
void arrow_macros(char* area);
void show_macros();
void show_keymap(KEYMAP* map, const char* prefix);
void xmouse_on();
void xmouse_off();

} // namespace vonk
