// The text-art writer: each grey frame rendered by aalib on the terminal
// (or whatever driver AAOPTS names).
#include "xwindow.h"

#include "engine_internal.h"

#include <aalib.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

aa_context* context = nullptr;
aa_renderparams params;

// An unset variable keeps aalib's own default.
void from_env(const char* name, int& value) {
    if (const char* v = std::getenv(name)) value = std::atoi(v);
}

} // namespace

void term_open(int, int) {
    aa_hardware_params hw = aa_defparams;
    params = aa_defrenderparams;
    char arg0[] = "kavrelgrab";
    char* argv[] = {arg0, nullptr};
    int argc = 1;
    aa_parseoptions(&hw, &params, &argc, argv);
    context = aa_autoinit(&hw);
    if (context == nullptr) return libgrab_error("%s error: AA-Lib initialization", libgrab_pfx());
    from_env("AA_BRIGHT", params.bright);
    from_env("AA_CONTRAST", params.contrast);
    if (const char* g = std::getenv("AA_GAMMA")) params.gamma = float(std::atof(g));
    params.dither = AA_FLOYD_S;
    params.inversion = 0;
    params.randomval = 0;
}

void term_write(const unsigned char* frame, int width, int height) {
    if (context == nullptr) return;
    // The frame goes into aalib's image as far as the image reaches.
    unsigned char* image = aa_image(context);
    int iw = aa_imgwidth(context), ih = aa_imgheight(context);
    int w = std::min(width, iw), h = std::min(height, ih);
    for (int y = 0; y < h; ++y)
        std::memcpy(image + std::size_t(y) * std::size_t(iw),
                    frame + std::size_t(y) * std::size_t(width), std::size_t(w));
    aa_render(context, &params, 0, 0, aa_scrwidth(context), aa_scrheight(context));
    aa_flush(context);
}

void term_close() {
    if (context) aa_close(context);
    context = nullptr;
}
