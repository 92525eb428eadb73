// The conversion module: between the source and the sink of a pass, one
// frame at a time, or no work at all when both formats agree.
#include "colour.h"
#include "engine_internal.h"
#include "module_option.h"
#include "modules.h"
#include "process_state.h"

#include <cerrno>
#include <cstring>
#include <vector>

namespace {

// Holds the settings and buffers of one conversion and turns input frames into a single reused
// output frame. Options fill the shared state first, with fbs before inbuf because it sizes the
// buffer tables; setup then checks the sizes and flags and picks one of two ways. Matching layouts
// pass the input buffers through untouched, while others get a frame allocated here, which
// convert_frame overwrites on each call. The tables must be built by convert_init before frames
// are converted.
struct convert_state {
    int inwidth = 0, inheight = 0, outwidth = 0, outheight = 0;
    colour::format infmt, outfmt;
    int fbs = 0;
    std::vector<frame_buffer> inbuf, outbuf;
    bool identity = false;
    std::vector<unsigned char> frame;
};
process_state<convert_state> cs_state;
convert_state& cs = *cs_state;

const char* pfx() {
    return libgrab_pfx();
}

void format_option(OptionCall& c, colour::format& f) {
    if (!c.set) {
        option_answer(c, colour::names[f.base]);
        return;
    }
    char base[LIBGRAB_TEXT];
    // Parsing goes into a local value, so an unknown name leaves the current format as it was.
    colour::format parsed;
    if (!colour::parse(c.buf, parsed, base, sizeof base)) {
        libgrab_error("%s error: unknown color format '%s'", pfx(), base);
        return;
    }
    f = parsed;
}

void fbs_option(OptionCall& c) {
    option_int_min(c, cs.fbs, 0);
    if (!c.set) return;
    std::size_t n = cs.fbs > 0 ? static_cast<std::size_t>(cs.fbs) : 0;
    if (n > MAX_FRAME_BUFFERS) {
        // Both tables are emptied on a refused count, so no entries from an earlier setting remain
        // in use.
        cs.inbuf.clear();
        cs.outbuf.clear();
        return option_no_memory("calloc", n * sizeof(frame_buffer));
    }
    // Setting the count replaces all entries, so buffers given earlier have to be given again. The
    // output table is sized only once the input table has succeeded.
    if (checked_assign(cs.inbuf, n, frame_buffer{}, "calloc"))
        checked_assign(cs.outbuf, n, frame_buffer{}, "calloc");
}

void convert_option(const char* name, char* buf, bool set) {
    option_check_args(name, buf);
    OptionCall c{name, buf, set};
    if (c.is("inwidth")) return option_int_min(c, cs.inwidth, 0);
    if (c.is("inheight")) return option_int_min(c, cs.inheight, 0);
    if (c.is("outwidth")) return option_int_min(c, cs.outwidth, 0);
    if (c.is("outheight")) return option_int_min(c, cs.outheight, 0);
    if (c.is("infmt")) return format_option(c, cs.infmt);
    if (c.is("outfmt")) return format_option(c, cs.outfmt);
    if (c.is("fbs")) return fbs_option(c);
    if (c.is("inbuf")) {
        // A non-zero count with an empty table means the sizing in fbs_option did not succeed; a
        // count of zero is allowed through with no entries.
        if (cs.fbs != 0 && cs.inbuf.empty()) {
            libgrab_error("%s internal error: access to null pointer in option inbuf", pfx());
            return;
        }
        if (set)
            option_get_buffers(buf, cs.inbuf.data(), static_cast<int>(cs.inbuf.size()));
        else
            option_put_buffers(buf, cs.inbuf.data(), static_cast<int>(cs.inbuf.size()));
        return;
    }
    if (c.is("outbuf")) {
        // The output buffers are decided by convert_setup, so an attempt to set them is ignored
        // without an error.
        if (!set) option_put_buffers(buf, cs.outbuf.data(), static_cast<int>(cs.outbuf.size()));
        return;
    }
    option_unknown(name);
}

// Refuses the flags a format does not take, as the format table says.
void check_flags(const colour::format& f) {
    using namespace colour;
    // Indexed by the base format, so the order must follow the base_format enum.
    static const char* const p_names[FORMAT_COUNT] = {"RGB24", "RGB8", "RGB16", "", "", "GREY8"};
    switch (f.base) {
    case RGB24:
        if (f.planar)
            libgrab_error("%s internal error: palettized in-/output not supported for RGB24",
                          pfx());
        return;
    case YUV422:
        // The swapped flag is required here, whereas YUV420 refuses it; both accept the planar
        // flag either way.
        if (!f.swapped)
            libgrab_error("%s internal error: only color swapped in-/output supported for YUV422",
                          pfx());
        return;
    case YUV420:
        if (f.swapped)
            libgrab_error("%s internal error: color swapped in-/output not supported for YUV420",
                          pfx());
        return;
    default:
        if (f.planar)
            libgrab_error("%s internal error: palettized in-/output not supported for %s", pfx(),
                          p_names[f.base]);
        if (f.swapped)
            libgrab_error("%s internal error: color swapped in-/output not supported for %s", pfx(),
                          p_names[f.base]);
    }
}

} // namespace

void convert_configure(const char* name, const char* value) {
    convert_option(name, const_cast<char*>(value), true);
}
void convert_inquire(const char* name, char* answer) {
    convert_option(name, answer, false);
}

void convert_init() {
    colour::init_tables();
}

void convert_setup() {
    if (cs.inwidth == 0) libgrab_error("%s internal error: unknown image width", pfx());
    if (cs.inheight == 0) libgrab_error("%s internal error: unknown image height", pfx());
    if (cs.outwidth != cs.inwidth || cs.outheight != cs.inheight)
        libgrab_error("%s internal error: scaling not supported yet", pfx());
    check_flags(cs.infmt);
    check_flags(cs.outfmt);
    cs.identity = colour::same_layout(cs.infmt, cs.outfmt);
    if (cs.identity) {
        // The pointers are copied at this moment, so inbuf must be complete before setup; later
        // changes to it do not reach outbuf.
        cs.outbuf = cs.inbuf;
        return;
    }
    // One row more than the frame: the 4:2:0 sweep works in pairs of rows.
    long long bytes =
        (static_cast<long long>(cs.outheight) + 1) * cs.outwidth * colour::bits[cs.outfmt.base] + 7;
    // The 7 added above makes this division round up. At 12 bits a pixel, a 3 × 2 frame counts
    // three rows: 3 × 3 × 12 + 7 = 115, giving 14 bytes for 108 bits.
    bytes /= 8;
    // Sizes above 1 GiB are refused before any allocation is tried, with errno set by hand so the
    // message reads like a failed malloc.
    if (bytes <= 0 || bytes > (1LL << 30)) {
        errno = ENOMEM;
        libgrab_error("%s error: %s (malloc %i bytes)", pfx(), std::strerror(errno),
                      static_cast<int>(bytes));
        return;
    }
    if (!checked_assign(cs.frame, static_cast<std::size_t>(bytes), static_cast<unsigned char>(0),
                        "malloc"))
        return;
    // From here on there is one output buffer whatever the number of input buffers, and the count
    // reported by fbs becomes 1. The pointer holds only while frame is not resized.
    cs.outbuf.assign(1, cs.frame.data());
    cs.fbs = 1;
}

int convert_frame(int i) {
    // With matching layouts the output table mirrors the input table, so the same index serves for
    // both.
    if (cs.identity) return i;
    if (i < 0 || static_cast<std::size_t>(i) >= cs.inbuf.size() || cs.inbuf[i] == nullptr ||
        cs.frame.empty()) {
        libgrab_error("%s internal error: image buffer %i missing", pfx(), i);
        return 0;
    }
    colour::convert(cs.infmt, cs.outfmt, cs.inwidth, cs.inheight, cs.inbuf[i], cs.frame.data());
    // Index 0 is the only output buffer, so a caller must finish with one frame before converting
    // the next.
    return 0;
}

void convert_release() {
    // In this case outbuf holds the pointers given through inbuf, and there is no frame of its own
    // to free.
    if (cs.identity) return;
    cs.frame.clear();
    cs.frame.shrink_to_fit();
    // The entry stays but is cleared, since it pointed into the frame just emptied.
    if (cs.outbuf.size() == 1) cs.outbuf[0] = nullptr;
}

void convert_exit() {
    convert_release();
    cs.inbuf.clear();
    cs.outbuf.clear();
}
