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

extern KEYMAP* topmap;
extern std::string key_left, key_right;
extern bool xmouse_status, use_xterm_mouse;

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
