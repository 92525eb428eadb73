// The visual chooser: a visual id or class name may narrow the choice; of
// the visuals left, the deepest of the root window's depth wins.
#include "chooseVisual.h"

#include <X11/Xutil.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace {

// The position of a name is the X class number, StaticGray 0 up to DirectColor 5, so the order
// must stay. listVisuals turns a class into its name with it and chooseVisual a name into its
// class.
const char* const classNames[] = {"StaticGray",  "GrayScale", "StaticColor",
                                  "PseudoColor", "TrueColor", "DirectColor"};

// Prints what the default screen offers at any depth, as help after a bad id or class name. The
// list can therefore hold visuals that chooseVisual, bound to the root depth, would not take.
void listVisuals(Display* dpy) {
    XVisualInfo tmpl{};
    tmpl.screen = DefaultScreen(dpy);
    int n = 0;
    XVisualInfo* v = XGetVisualInfo(dpy, VisualScreenMask, &tmpl, &n);
    std::printf("Listing all visuals:\n");
    for (int i = 0; i < n; ++i) {
        int c = v[i].c_class;
        // A class outside 0 to 5 has no entry in the table and is printed by its number.
        std::printf("Visual class    %12s  ( %d ) \n",
                    c >= 0 && c <= 5 ? classNames[c] : "UnknownVisual", c);
        std::printf("    id              0x%02x\n", static_cast<unsigned>(v[i].visualid));
        std::printf("    screen          %8d\n", v[i].screen);
        std::printf("    depth           %8d\n", v[i].depth);
        std::printf("    red_mask        0x%06x\n", static_cast<unsigned>(v[i].red_mask));
        std::printf("    green_mask      0x%06x\n", static_cast<unsigned>(v[i].green_mask));
        std::printf("    blue_mask       0x%06x\n", static_cast<unsigned>(v[i].blue_mask));
        std::printf("    colormap_size   %8d\n", v[i].colormap_size);
        std::printf("    bits_per_rgb    %8d\n", v[i].bits_per_rgb);
    }
    // The array belongs to the caller of XGetVisualInfo; it is null when nothing matched.
    if (v) XFree(v);
}

} // namespace

// A name that can't be understood leaves both id and cls at -1, and the query then goes by screen
// and depth alone. On failure *visual is left as it was, so callers must look at the result first.
int chooseVisual(Display* dpy, const char* name, Visual** visual, int* visualClass) {
    int cls = -1;
    long id = -1;
    if (name && name[0] == '0' && (name[1] == 'x' || name[1] == 'X')) {
        char* end = nullptr;
        long v = std::strtol(name + 2, &end, 16);
        // At least one hex digit and nothing after the digits: "0x21" gives 33, while "0x" and
        // "0x2g" are refused.
        if (end == name + 2 || *end) {
            std::printf("fatal: qt_visual: Bad visual id \"%s\", using default\n", name);
            listVisuals(dpy);
        } else {
            id = v;
        }
    } else if (name && (name[0] | 0x20) != 'c') {
        // Names starting with c or C do not get here and leave the class open. The comparison
        // ignores case and covers the length of the class name, so "truecolor2" is TrueColor but
        // "true" is nothing.
        for (int i = 0; i < 6; ++i)
            if (strncasecmp(name, classNames[i], strlen(classNames[i])) == 0) cls = i;
        if (cls < 0) {
            std::printf("fatal: qt_visual: Unknown visual class named \"%s\", using default\n",
                        name);
            listVisuals(dpy);
        }
    }
    // Compositing servers add 32-bit ARGB visuals the frame buffer has not;
    // only the root window's depth can carry the overlay.
    XVisualInfo tmpl{};
    tmpl.screen = DefaultScreen(dpy);
    tmpl.depth = DefaultDepth(dpy, tmpl.screen);
    tmpl.c_class = cls;
    tmpl.visualid = static_cast<VisualID>(id);
    long mask = VisualScreenMask | VisualDepthMask;
    // The -1 put into the template for an open class or id has no effect, because its mask bit
    // stays off.
    if (cls >= 0) mask |= VisualClassMask;
    if (id >= 0) mask |= VisualIDMask;
    int n = 0;
    XVisualInfo* v = XGetVisualInfo(dpy, mask, &tmpl, &n);
    if (!v || n == 0) {
        std::printf(
            "fatal: qt_visual: No visuals available with class name \"%s\", using default\n",
            name ? name : "");
        if (v) XFree(v);
        *visualClass = -1;
        return -1;
    }
    int best = 0;
    // Equal depths keep the earlier entry. As the mask already fixes the depth, that is the first
    // match the server reports.
    for (int i = 1; i < n; ++i)
        if (v[i].depth > v[best].depth) best = i;
    *visual = v[best].visual;
    *visualClass = v[best].c_class;
    // Must be read before XFree releases the array; the Visual itself belongs to the display and
    // stays valid.
    int depth = v[best].depth;
    XFree(v);
    return depth;
}
