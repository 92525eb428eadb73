// Drawing the start-up picture: three columns divided by dashed lines, the
// emblem, the name in large letters, the other artwork and the version.
#include "startup_picture.h"

#include "app.h"
#include "artwork.h"
#include "fatal.h"

#include <Xm/Xm.h>
#include <cstring>

namespace tarvo {

namespace {

// 5x7 letters for the lettering of the picture.
struct Glyph {
    // Composes the start-up picture in an off-screen pixmap. picture_bitmaps() has lettering(),
    // tower() and arrows() paint on one-bit Bits canvases and gives each result its place and
    // colour name. make_startup_picture() fills the background, draws the dividers, copies in the
    // emblem and then those bitmaps, and writes the version lines last. Colour names become pixels
    // in named_pixel(), which falls back to a given pixel, so a missing colour does not stop the
    // drawing.
    char c;
    // Seven rows of five characters, where '#' is an inked pixel. lettering() reads exactly this
    // many.
    const char* rows[7];
};
// A character that is not in this table is drawn as a blank cell without any message, so new
// wording may need new glyphs first.
const Glyph glyphs[] = {
    {'A', {".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
    {'C', {".###.", "#...#", "#....", "#....", "#....", "#...#", ".###."}},
    {'E', {"#####", "#....", "#....", "####.", "#....", "#....", "#####"}},
    {'F', {"#####", "#....", "#....", "####.", "#....", "#....", "#...."}},
    {'I', {".###.", "..#..", "..#..", "..#..", "..#..", "..#..", ".###."}},
    {'L', {"#....", "#....", "#....", "#....", "#....", "#....", "#####"}},
    {'N', {"#...#", "##..#", "#.#.#", "#..##", "#...#", "#...#", "#...#"}},
    {'O', {".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
    {'P', {"####.", "#...#", "#...#", "####.", "#....", "#....", "#...."}},
    {'Q', {".###.", "#...#", "#...#", "#...#", "#.#.#", "#..#.", ".##.#"}},
    {'R', {"####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"}},
    {'S', {".####", "#....", "#....", ".###.", "....#", "....#", "####."}},
    {'T', {"#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."}},
    {'V', {"#...#", "#...#", "#...#", "#...#", "#...#", ".#.#.", "..#.."}},
};

// A one-bit image with each row padded to whole bytes: a width of 117 gives a stride of 15. The
// stride must stay declared before data, whose size is computed from it during construction.
struct Bits {
    int w, h, stride;
    std::vector<unsigned char> data;
    Bits(int width, int height)
        : w(width), h(height), stride((width + 7) / 8),
          data(static_cast<size_t>(stride * height), 0) {}
    // Points outside the image are dropped, so shapes may run over an edge. The lowest bit of a
    // byte is its leftmost pixel: x = 10 sets bit 2 of the row's second byte.
    void set(int x, int y) {
        if (x < 0 || y < 0 || x >= w || y >= h) return;
        data[static_cast<size_t>(y * stride + x / 8)] |= static_cast<unsigned char>(1 << (x % 8));
    }
    void box(int x0, int y0, int bw, int bh) {
        for (int y = y0; y < y0 + bh; ++y)
            for (int x = x0; x < x0 + bw; ++x)
                set(x, y);
    }
};

// Letters of size scale (each glyph pixel a scale by scale block), centred.
Bits lettering(int width, int height, const char* text, int scale) {
    Bits b(width, height);
    int n = static_cast<int>(std::strlen(text));
    // A letter takes six columns, five for the glyph and one as a gap, and the gap after the last
    // letter is taken off. "QOST" at scale 3 is 4 * 18 - 3 = 69 wide, so in a width of 117 it
    // starts at x = 24.
    int total = n * 6 * scale - scale;
    int x = (width - total) / 2, y = (height - 7 * scale) / 2;
    for (int i = 0; i < n; ++i, x += 6 * scale)
        for (const Glyph& g : glyphs)
            if (g.c == text[i])
                for (int r = 0; r < 7; ++r)
                    for (int c = 0; c < 5; ++c)
                        if (g.rows[r][c] == '#') b.box(x + c * scale, y + r * scale, scale, scale);
    return b;
}

// A filing tower of drawers for the right column.
Bits tower(int width, int height) {
    Bits b(width, height);
    for (int x = 4; x < width - 4; ++x)
        b.set(x, 0), b.set(x, height - 1);
    for (int y = 0; y < height; ++y)
        b.set(4, y), b.set(width - 5, y);
    // Five drawers with their tops at 6, 30, 54, 78 and 102. The last one ends at row 120, which
    // fits the height of 126 in use. The spacing does not follow the height, so a lower image
    // would lose drawers.
    for (int d = 0; d < 5; ++d) {
        int top = 6 + d * 24;
        for (int x = 10; x < width - 10; ++x)
            b.set(x, top), b.set(x, top + 18);
        for (int y = top; y <= top + 18; ++y)
            b.set(10, y), b.set(width - 11, y);
        b.box(width / 2 - 8, top + 8, 16, 3);
    }
    return b;
}

// A row of arrows pointing both ways.
Bits arrows(int width, int height) {
    Bits b(width, height);
    int mid = height / 2;
    // The shaft is dashed, six pixels on and six off.
    for (int x = 0; x < width; ++x)
        if ((x / 6) % 2 == 0) b.set(x, mid);
    // The heads open inwards from both ends, one row up and down per column. With a height of 10,
    // mid is 5 and k ends at 4, so they cover rows 1 to 9.
    for (int k = 0; k < mid; ++k) {
        b.set(k, mid - k), b.set(k, mid + k);
        b.set(width - 1 - k, mid - k), b.set(width - 1 - k, mid + k);
    }
    return b;
}

unsigned long named_pixel(const char* name, unsigned long fallback) {
    if (!name || !is_color_screen()) return fallback;
    Colormap cmap = DefaultColormap(app().display, app().screen);
    XColor c;
    if (!XParseColor(app().display, cmap, name, &c) || !XAllocColor(app().display, cmap, &c))
        return fallback;
    return c.pixel;
}

} // namespace

std::vector<PictureBitmap> picture_bitmaps() {
    std::vector<PictureBitmap> out;
    auto add = [&](Bits b, int x, int y, const char* colour) {
        out.push_back({b.w, b.h, x, y, colour, std::move(b.data)});
    };
    // The places are picture coordinates and keep clear of the dividers at x = 144 and 341: the
    // widest middle piece covers 160 to 325. A null colour means the foreground.
    add(lettering(117, 23, "QOST", 3), 13, 137, nullptr);
    add(lettering(58, 19, "FTP", 2), 214, 20, nullptr);
    add(lettering(166, 46, "TARVO", 5), 160, 52, "red");
    add(arrows(120, 10), 183, 151, nullptr);
    add(tower(89, 126), 369, 7, "brown");
    add(lettering(84, 21, "CLIENT", 2), 372, 139, nullptr);
    return out;
}

Pixmap make_startup_picture() {
    Display* d = app().display;
    int scr = app().screen;
    Window root = RootWindow(d, scr);
    unsigned long black = BlackPixel(d, scr), white = WhitePixel(d, scr);
    unsigned long bg = named_pixel("ivory", white), fg = black;
    XFontStruct* font = XLoadQueryFont(d, "variable");
    // Falls back to a second font name. With neither there is nothing to go on with, as the font
    // id is needed for the graphics context below.
    if (!font) font = XLoadQueryFont(d, "fixed");
    if (!font) fatal_error("Unable to get font for startup dialog");
    unsigned depth = static_cast<unsigned>(DefaultDepth(d, scr));
    Pixmap pm = XCreatePixmap(d, root, PICTURE_WIDTH, PICTURE_HEIGHT, depth);
    XGCValues v;
    // The foreground starts as the background colour for the fill that follows, and is switched to
    // black after it.
    v.foreground = bg;
    v.background = bg;
    v.font = font->fid;
    GC gc = XCreateGC(d, pm, GCForeground | GCBackground | GCFont, &v);
    XFillRectangle(d, pm, gc, 0, 0, PICTURE_WIDTH, PICTURE_HEIGHT);
    XSetForeground(d, gc, fg);
    char dash[2] = {2, 1};
    XSetLineAttributes(d, gc, 0, LineOnOffDash, CapButt, JoinMiter);
    XSetDashes(d, gc, 0, dash, 2);
    XDrawLine(d, pm, gc, 144, 0, 144, 169);
    XDrawLine(d, pm, gc, 341, 0, 341, 169);
    XSetLineAttributes(d, gc, 0, LineSolid, CapButt, JoinMiter);

    auto put = [&](const unsigned char* bits, int w, int h, int x, int y, unsigned long colour) {
        // Set bits take the given colour and clear bits the picture's background, so the copied
        // rectangle leaves no visible edge on the fill.
        Pixmap p = XCreatePixmapFromBitmapData(d, root, (char*)bits, static_cast<unsigned>(w),
                                               static_cast<unsigned>(h), colour, bg, depth);
        XCopyArea(d, p, pm, gc, 0, 0, static_cast<unsigned>(w), static_cast<unsigned>(h), x, y);
        XFreePixmap(d, p);
    };
    // The emblem with an area of it blanked, in blue.
    {
        Pixmap p = 0;
        auto bits = emblem_bits(100);
        p = XCreatePixmapFromBitmapData(d, root, (char*)bits.data(), 100, 100,
                                        named_pixel("blue", fg), bg, depth);
        // The blanked area is painted on the emblem's own pixmap before the copy, so its corner at
        // 54, 5 lands at 76, 27 in the picture. The graphics context is shared, hence the return
        // to fg afterwards for the version lines.
        XSetForeground(d, gc, bg);
        XFillRectangle(d, p, gc, 54, 5, 41, 42);
        XCopyArea(d, p, pm, gc, 0, 0, 100, 100, 22, 22);
        XFreePixmap(d, p);
        XSetForeground(d, gc, fg);
    }
    for (const auto& b : picture_bitmaps())
        put(b.bits.data(), b.width, b.height, b.x, b.y, named_pixel(b.colour, fg));
    for (auto [text, y] : {std::pair{"Version 2.0.4", 121}, std::pair{"December 20, 1994", 138}}) {
        int len = static_cast<int>(std::strlen(text));
        // Centres the line in the 196 pixels between the dividers: a text 100 wide starts at 145 +
        // 48 = 193. The y value is the baseline, not the top.
        int width = XTextWidth(font, text, len);
        XDrawString(d, pm, gc, 145 + (196 - width) / 2, y, text, len);
    }
    XFreeGC(d, gc);
    XFreeFont(d, font);
    return pm;
}

} // namespace tarvo
