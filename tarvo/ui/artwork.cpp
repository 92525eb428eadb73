// Drawing of the status flags, the emblem and the icon bitmaps.
#include "artwork.h"

#include "app.h"

#include <Xm/Xm.h>

#include <cmath>

namespace tarvo {

namespace {

// 5x7 letters for the flags.
const char* const letter_O[7] = {".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."};
const char* const letter_K[7] = {"#...#", "#..#.", "#.#..", "##...", "#.#..", "#..#.", "#...#"};
const char* const letter_E[7] = {"#####", "#....", "#....", "####.", "#....", "#....", "#####"};

// Writes only the '#' cells, so the flag shows through the rest. The caller must keep x + 4 and y
// + 6 inside the picture.
void put_letter(std::vector<std::string>& rows, const char* const glyph[7], int x, int y, char c) {
    for (int r = 0; r < 7; ++r)
        for (int col = 0; col < 5; ++col)
            if (glyph[r][col] == '#') rows[y + r][x + col] = c;
}

} // namespace

CharArt status_flag_art(bool ok) {
    // s sky, p pole/outline, f flag, h highlight, g grass, l letter
    std::vector<std::string> rows(64, std::string(32, 's'));
    // The picture is painted from back to front, later steps overwriting earlier ones, so the
    // order of sky, grass, pole, flag and letters matters.
    for (int y = 52; y < 64; ++y)
        rows[y] = std::string(32, 'g');
    for (int x = 0; x < 32; x += 3)
        rows[52][x] = 'p';
    for (int y = 4; y < 52; ++y)
        rows[y][4] = rows[y][5] = 'p';
    rows[3][4] = rows[3][5] = 'h';
    // The flag fills columns 6 to 29 of rows 6 to 25. Its left edge gets no outline because the
    // pole in columns 4 and 5 closes it.
    for (int y = 6; y < 26; ++y)
        for (int x = 6; x < 30; ++x)
            rows[y][x] = (y == 6 || y == 25 || x == 29) ? 'p' : 'f';
    for (int x = 7; x < 28; ++x)
        rows[7][x] = 'h';
    if (ok) {
        // O takes columns 10 to 14 and K columns 18 to 22; the single E sits between them at 15 to
        // 19.
        put_letter(rows, letter_O, 10, 12, 'l');
        put_letter(rows, letter_K, 18, 12, 'l');
    } else {
        put_letter(rows, letter_E, 15, 12, 'l');
    }
    CharArt art;
    art.height = 64;
    art.width = 32;
    art.rows = rows;
    // The mono values keep the letters readable without colour: foreground on background for OK,
    // the reverse for an error.
    art.table = {
        {'s', "#c1ffff", 0, 0},
        {'p', "black", 1, 0},
        {'h', "white", 0, 0},
        {'g', "#00cb00", 1, 0},
        {'f', ok ? "#00eb00" : "#ff0000", ok ? 0 : 1, 0},
        {'l', ok ? "black" : "white", ok ? 1 : 0, 0},
    };
    art.colours = static_cast<int>(art.table.size());
    return art;
}

Pixmap render_char_art(CharArt& art, Widget w, Pixel fg, Pixel bg) {
    Display* d = XtDisplay(w);
    Window win = RootWindowOfScreen(XtScreen(w));
    Pixmap pm = XCreatePixmap(d, win, art.width, art.height, DefaultDepthOfScreen(XtScreen(w)));
    GC gc = XCreateGC(d, pm, 0, nullptr);
    bool colour = is_color_screen();
    if (colour) {
        Colormap cmap;
        XtVaGetValues(app().toplevel, XmNcolormap, &cmap, NULL);
        for (auto& c : art.table) {
            XColor xc;
            // One colour that cannot be had switches the whole picture to the two-colour form, so
            // it is not drawn half in colour.
            if (!XParseColor(d, cmap, c.name, &xc) || !XAllocColor(d, cmap, &xc)) {
                colour = false;
                break;
            }
            c.pixel = xc.pixel;
        }
    }
    for (int y = 0; y < art.height; ++y) {
        for (int x = 0; x < art.width; ++x) {
            char key = art.rows[y][x];
            // A character that is not in the table keeps the background pixel.
            Pixel px = bg;
            for (const auto& c : art.table)
                if (c.key == key) px = colour ? c.pixel : (c.mono ? fg : bg);
            XSetForeground(d, gc, px);
            XDrawPoint(d, pm, gc, x, y);
        }
    }
    XFreeGC(d, gc);
    return pm;
}

std::vector<unsigned char> emblem_bits(int size) {
    // Two file cards facing each other across a double arrow, in a ring.
    int stride = (size + 7) / 8;
    // Rows are padded to whole bytes: size 50 gives a stride of 7 and 350 bytes.
    std::vector<unsigned char> bits(static_cast<size_t>(stride * size), 0);
    // Points outside the picture are dropped. The lowest bit is the leftmost pixel, so x = 10 sets
    // bit 2 of the row's byte 1.
    auto set = [&](int x, int y) {
        if (x < 0 || y < 0 || x >= size || y >= size) return;
        bits[static_cast<size_t>(y * stride + x / 8)] |= static_cast<unsigned char>(1 << (x % 8));
    };
    double c = (size - 1) / 2.0, r1 = size * 0.47, r2 = size * 0.42;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            double dist = std::hypot(x - c, y - c);
            if (dist <= r1 && dist >= r2) set(x, y);
        }
    int card_w = size / 5, card_h = size * 2 / 5, top = size * 3 / 10;
    for (int side = 0; side < 2; ++side) {
        // The cards mirror each other: at size 64 they are 12 wide and start at columns 10 and 42.
        int left = side == 0 ? size / 6 : size - size / 6 - card_w;
        for (int y = top; y < top + card_h; ++y)
            for (int x = left; x < left + card_w; ++x)
                if (y == top || y == top + card_h - 1 || x == left || x == left + card_w - 1 ||
                    (y - top) % 4 == 2)
                    set(x, y);
    }
    // At size 64 the shafts run from column 24 to 39, which leaves two blank columns beside each
    // card.
    int mid = size / 2, a0 = size / 6 + card_w + 2, a1 = size - size / 6 - card_w - 3;
    for (int x = a0; x <= a1; ++x)
        set(x, mid - 3), set(x, mid + 3);
    // The upper shaft gets its head on the left and the lower one on the right, each opening by
    // one row per column.
    for (int k = 0; k < 5; ++k) {
        set(a0 + k, mid - 3 - k), set(a0 + k, mid - 3 + k);
        set(a1 - k, mid + 3 - k), set(a1 - k, mid + 3 + k);
    }
    return bits;
}

} // namespace tarvo
