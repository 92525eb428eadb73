// Key maps: a key or key sequence becomes macro text fed back as input.
#include "macro.h"

#include "intrp.h"
#include "settings.h"
#include "sw.h"
#include "term.h"
#include "util.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <termcap.h>

namespace vonk {

// Binds key sequences to macro text in a tree of 128-slot tables, one level for each key of a
// sequence. Built-in, arrow and file definitions all end in mac_line, which grows the tree from
// topmap, so the order in mac_init decides which definition wins. The listing walks the same tree.
// The xterm mouse switches share only the state record with it.
static KeyMapState the_key_maps;
KeyMapState& key_map_state() {
    return the_key_maps;
}

KEYMAP* newkeymap() {
    auto* map = static_cast<KEYMAP*>(safemalloc(sizeof(KEYMAP)));
    for (int i = 0; i < 128; i++) {
        map->km_type[i] = KM_NOTHIN;
        map->km_ptr[i].km_km = nullptr;
    }
    return map;
}

// The type bits tell which union member is live, so a slot's type and pointer must change
// together. Submaps are freed before the table that points to them.
static void free_keymap(KEYMAP* map) {
    if (!map) return;
    for (int i = 0; i < 128; i++) {
        int kind = map->km_type[i] & KM_TMASK;
        if (kind == KM_STRING)
            free(map->km_ptr[i].km_str);
        else if (kind == KM_KEYMAP)
            free_keymap(map->km_ptr[i].km_km);
    }
    free(map);
}

// With a nonzero size, the key field at the start of the line is expanded into keys_area and the
// rest is the macro text. With size 0, keys_area already holds the keys, the whole line is text,
// and conflicts are settled without a message. The line is modified in place.
void mac_line(char* line, char* keys_area, int size) {
    if (!key_map_state().topmap) key_map_state().topmap = newkeymap();
    if (*line == '#' || *line == '\n') return;
    size_t len = strlen(line);
    if (len && line[len - 1] == '\n') line[len - 1] = '\0';
    const char* text = line;
    if (size) text = dointerp(keys_area, size, line, " \t");
    while (*text == ' ' || *text == '\t')
        text++;
    if (!*text) return;
    KEYMAP* curmap = key_map_state().topmap;
    for (const char* m = keys_area; *m;) {
        int ch = static_cast<unsigned char>(*m++) & 0177;
        int garbage = 0;
        // A plus sign and digit after a key are not keys themselves: the digit goes into the
        // KM_GMASK bits, so "+3" stores 0x30. Only three bits are kept, so 8 counts as 0 and 9 as
        // 1.
        if (*m == '+' && m[1] >= '0' && m[1] <= '9') {
            garbage = (m[1] & 7) << KM_GSHIFT;
            m += 2;
        }
        int kind = curmap->km_type[ch] & KM_TMASK;
        // More keys follow, so this slot must lead to a submap. For "ab", 'a' gets the submap and
        // 'b' inside it gets the string.
        if (*m) {
            if (kind == KM_STRING) {
                if (size) fputs("\nkeymap overrides string\n", stdout);
                free(curmap->km_ptr[ch].km_str);
                curmap->km_ptr[ch].km_km = nullptr;
                kind = KM_NOTHIN;
            }
            if (kind != KM_KEYMAP) curmap->km_ptr[ch].km_km = newkeymap();
            curmap->km_type[ch] = static_cast<char>(KM_KEYMAP | garbage);
            curmap = curmap->km_ptr[ch].km_km;
            continue;
        }
        // The sequence is already the start of longer ones. A line from the macro file is refused
        // here, while a built-in definition goes on and frees the whole submap.
        if (kind == KM_KEYMAP && size) {
            fputs("\nkeymap overrides string\n", stdout);
            return;
        }
        if (kind == KM_STRING)
            free(curmap->km_ptr[ch].km_str);
        else if (kind == KM_KEYMAP)
            free_keymap(curmap->km_ptr[ch].km_km);
        curmap->km_type[ch] = static_cast<char>(KM_STRING | garbage);
        curmap->km_ptr[ch].km_str = savestr(text);
    }
}

// mac_line writes into its line, so constant strings are copied to local buffers first.
static void define(const char* keys, const char* text) {
    char k[1024], t[1024];
    safecpy(k, keys, sizeof k);
    safecpy(t, text, sizeof t);
    mac_line(t, k, 0);
}

void set_macro(const char* keys, const char* text) {
    define(keys, text);
    // Terminals send cursor keys with '[' or 'O' after the escape, depending on their mode, so
    // both forms are bound: "\033[A" also defines "\033OA".
    if (keys[0] == '\033' && (keys[1] == '[' || keys[1] == 'O') && keys[2]) {
        std::string twin = keys;
        twin[1] = keys[1] == '[' ? 'O' : '[';
        define(twin.c_str(), text);
    }
}

static std::string keycap(const char* id) {
    char* s = tgetstr(id, nullptr);
    if (!s || s == reinterpret_cast<char*>(-1)) return "";
    return s;
}

void arrow_macros(char* area) {
    (void)area;
    bool level = atoi(getval("VONKARROWLEVEL", dflt::VONKARROWLEVEL)) != 0;
    std::string up = keycap("ku"), down = keycap("kd");
    key_map_state().key_left = keycap("kl");
    key_map_state().key_right = keycap("kr");
    // One-character arrow sequences are skipped, as binding them would take over an ordinary
    // control key.
    if (up.size() > 1) set_macro(up.c_str(), "%(%m=[ap]?\\(:%(%m=t?[:p))");
    if (down.size() > 1) set_macro(down.c_str(), "%(%m=[ap]?\\):%(%m=t?]:n))");
    if (key_map_state().key_left.size() > 1)
        set_macro(key_map_state().key_left.c_str(),
                  level ? "%(%m=[ap]?\\[:%(%m=[g]?\\(:q))" : "%(%m=[ap]?\\[:<)");
    if (key_map_state().key_right.size() > 1)
        set_macro(key_map_state().key_right.c_str(),
                  level ? "%(%m=[ntgvsh]?^j:%(%m=[ap]?\\]:>))" : "%(%m=n?^j:%(%m=[ap]?\\]:>))");
}

void mac_init(char* scratch) {
    set_macro("\033[M", "\003");
    if (switches().auto_arrow_macros) arrow_macros(scratch);
    FILE* fp = nullptr;
    // Only one macro file is read: the second name is tried when threads are off or the first
    // cannot be opened.
    if (switches().use_threads) fp = fopen(filexp(getval("JUPMACRO", dflt::JUPMACRO)), "r");
    if (!fp) fp = fopen(filexp(getval("RUVMACRO", dflt::RUVMACRO)), "r");
    if (!fp) return;
    char line[1024];
    char keys[1024];
    while (fgets(line, sizeof line, fp))
        mac_line(line, keys, sizeof keys);
    fclose(fp);
}

static std::string key_name(int key) {
    if (key == ' ') return "\\040";
    if (key == 127) return "^?";
    // Control keys are shown with a caret: 1 becomes ^A and 27 becomes ^[.
    if (key < ' ') return std::string("^") + static_cast<char>(key + 64);
    return std::string(1, static_cast<char>(key));
}

void show_macros() {
    if (!key_map_state().topmap) {
        print_lines("No macros defined.\n", 0);
        return;
    }
    print_lines("Macros:\n", 1);
    show_keymap(key_map_state().topmap, "");
}

void show_keymap(KEYMAP* map, const char* prefix) {
    for (int key = 0; key < 128; key++) {
        int type = static_cast<unsigned char>(map->km_type[key]);
        if (!type) continue;
        std::string name = std::string(prefix) + key_name(key);
        int garbage = (type & KM_GMASK) >> KM_GSHIFT;
        if (garbage) name += "+" + std::to_string(garbage);
        std::string line;
        switch (type & KM_TMASK) {
        case KM_STRING:
            line = name + "\t" + map->km_ptr[key].km_str + "\n";
            if (print_lines(line.c_str(), 0)) return;
            break;
        case KM_KEYMAP:
            // The name so far becomes the prefix of the submap, so nested keys print as one
            // sequence, such as ^[[A.
            show_keymap(map->km_ptr[key].km_km, name.c_str());
            break;
        case KM_BOGUS:
            line = name + "\tBOGUS\n";
            if (print_lines(line.c_str(), 1)) return;
            break;
        default:
            line = name + "\t" + static_cast<char>(key) + "\n";
            if (print_lines(line.c_str(), 0)) return;
            break;
        }
    }
}

void xmouse_on() {
    if (!key_map_state().use_xterm_mouse || key_map_state().xmouse_status) return;
    // The old mouse mode is saved before reporting is switched on; xmouse_off switches it off and
    // then restores the saved mode.
    fputs("\033[?1001s\033[?1000h", stdout);
    fflush(stdout);
    key_map_state().xmouse_status = true;
}

void xmouse_off() {
    if (!key_map_state().use_xterm_mouse || !key_map_state().xmouse_status) return;
    fputs("\033[?1000l\033[?1001r", stdout);
    fflush(stdout);
    key_map_state().xmouse_status = false;
}

} // namespace vonk
