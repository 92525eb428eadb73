// The output-format module: 22 writers chosen by name, each turning the
// finished frames of a pass into files through the stream layer.
#include "colour.h"
#include "engine_internal.h"
#include "module_option.h"
#include "modules.h"
#include "pixel_size.h"
#include "pmm.h"
#include "process_state.h"
#include "stream.h"
#include "xwindow.h"

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

#include <gif_lib.h>
#include <jpeglib.h>

namespace {

// Turns finished frames into output through one table row of functions, chosen by an index kept in
// the shared state ws. Options fill in size, format, quality and frame pointers first; writer_open
// then checks them, works out the frame's byte count and runs the row's open. A frame is then
// fetched by buffer number, converted if the format needs it, and handed to the stream, pmm,
// window or text-art layer. The row is looked up anew on each call, so the chosen format must not
// change between writer_open and writer_close. The JPEG and YUV writers keep work buffers of their
// own between frames.
struct output_format {
    const char* name;
    const char* color_fmt;
    void (*open)();
    void (*write)(int buffer, int number);
    void (*close)();
};

// Holds pointers to the frames, not their pixels; nothing in this module frees a frame.
struct writer_state {
    int width = 0, height = 0;
    // Index into table, which is also the value of the file_fmt option; 0 is jpg.
    int chosen = 0;
    // Ranges over 0 to 200. For JPEG a value above 100 means that value less 100 with the slower,
    // more exact transform.
    int quality = 75;
    int fbs = 0;
    std::vector<frame_buffer> buf;
    // Worked out by writer_open from the colour format and the size; it stays 0 until the first
    // successful check there.
    std::size_t frame_bytes = 0;
    bool open = false;
    // The process that ran writer_init, compared in x_close to decide who closes the display
    // connection.
    int pid = 0;
};
process_state<writer_state> ws_state;
writer_state& ws = *ws_state;

const char* pfx() {
    return libgrab_pfx();
}

const output_format& row();

// Reports a bad index or an unset pointer and gives null, so a caller has to test the result
// before it reads pixels.
unsigned char* frame_of(int buffer) {
    if (buffer < 0 || buffer >= static_cast<int>(ws.buf.size()) || ws.buf[buffer] == nullptr) {
        libgrab_error("%s internal error: image buffer %i missing", pfx(), buffer);
        return nullptr;
    }
    return ws.buf[buffer];
}

// --- raw writers

void raw_open() {
    stream_write_header(row().name, ws.width, ws.height, true);
}
// The stream is moved on before the null test, so a missing buffer still uses up its frame number
// but adds no pixels.
void raw_write(int buffer, int number) {
    unsigned char* f = frame_of(buffer);
    stream_next_write_frame(number);
    if (f) stream_write(f, ws.frame_bytes);
}
void nothing() {}

// --- PNM writers

process_state<std::string> pnm_state;
std::string& pnm_header = *pnm_state;

// Builds the header once for the whole pass, since the size does not change. A GREY8 frame of
// 640x480 gives "P5\n640 480\n255\n", 15 bytes.
void pnm_open() {
    char fmt[LIBGRAB_TEXT];
    writer_inquire("color_fmt", fmt);
    const char* magic = nullptr;
    if (std::strcmp(fmt, "GREY8") == 0) magic = "P5";
    if (std::strcmp(fmt, "RGB24") == 0) magic = "P6";
    if (magic == nullptr)
        libgrab_fatal("%s internal error: invalid pnm color format: %s", pfx(), fmt);
    char header[128];
    std::snprintf(header, sizeof header, "%s\n%i %i\n255\n", magic, ws.width, ws.height);
    pnm_header = header;
    stream_write_header(row().name, ws.width, ws.height, true);
}

// A PNM image carries its own header, so the stored one is sent ahead of the pixels for each
// frame.
void pnm_write(int buffer, int number) {
    unsigned char* f = frame_of(buffer);
    stream_next_write_frame(number, true);
    stream_write(pnm_header.data(), pnm_header.size());
    if (f) stream_write(f, ws.frame_bytes);
}

// --- YUV writer for the MPEG encoder

process_state<std::vector<unsigned char>> yuv_state;
std::vector<unsigned char>& yuv_work = *yuv_state;

// The work buffer takes the size of the packed input frame. At two bytes a pixel that is enough:
// the planar result needs w*h bytes of luma and at most as many again for both chroma planes.
void yuv_open() {
    if (!checked_assign(yuv_work, ws.frame_bytes, static_cast<unsigned char>(0), "malloc")) return;
    stream_write_header("yuv", ws.width, ws.height, true);
}

// Unpacks Y U Y V bytes into three planes and halves the chroma vertically by keeping the even
// lines. For 4x4 the 32 input bytes become 16 of Y, then U at offset 16 and V at offset 20, 24
// bytes in all.
void yuv_write(int buffer, int number) {
    unsigned char* f = frame_of(buffer);
    stream_next_write_frame(number);
    if (!f) return;
    std::size_t w = static_cast<std::size_t>(ws.width), h = static_cast<std::size_t>(ws.height);
    std::size_t cw = w / 2, ch = (h + 1) / 2;
    unsigned char* y = yuv_work.data();
    unsigned char* u = y + w * h;
    unsigned char* v = u + cw * ch;
    for (std::size_t line = 0; line < h; ++line) {
        const unsigned char* s = f + line * w * 2;
        for (std::size_t x = 0; x < w; ++x)
            y[line * w + x] = s[2 * x];
        if (line & 1) continue;
        for (std::size_t q = 0; q < cw; ++q) {
            u[(line / 2) * cw + q] = s[4 * q + 1];
            v[(line / 2) * cw + q] = s[4 * q + 3];
        }
    }
    stream_write(yuv_work.data(), w * h + 2 * cw * ch);
}

void yuv_close() {
    yuv_work.clear();
    yuv_work.shrink_to_fit();
}

// --- JPEG writers

struct jpeg_writer {
    jpeg_compress_struct cinfo;
    jpeg_error_mgr jerr;
    jpeg_destination_mgr dest;
    // Set once cinfo exists, so that jpg_close destroys it exactly once, even after an open that
    // stopped halfway.
    bool created = false;
    bool grey = false;
    // The compressed file of the current frame; its size is the file's length only after dest_term
    // has trimmed it.
    std::vector<unsigned char> out;
    std::vector<unsigned char> luma, cb, cr;
    // Row pointers handed to the library. There are more of them than stored lines when the height
    // is no multiple of a block group; the surplus ones point at the last line again.
    std::vector<JSAMPROW> luma_rows, cb_rows, cr_rows;
    std::size_t luma_w = 0, chroma_w = 0;
    // Valid only while the function that called setjmp is still running, so each function that
    // calls into the library under its protection sets it afresh.
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX] = {};
};
process_state<jpeg_writer> jw_state;
jpeg_writer& jw = *jw_state;

// The library hands its output to a growing frame buffer; the whole file is
// given to the stream layer at the end of the frame.
void dest_init(j_compress_ptr) {
    // Starts at 65536 bytes for each frame, whatever size the last frame left behind.
    jw.out.resize(1 << 16);
    jw.dest.next_output_byte = jw.out.data();
    jw.dest.free_in_buffer = jw.out.size();
}
// Called when the buffer is full, so its whole size counts as used. It doubles, for example from
// 65536 to 131072, and writing goes on at offset 65536. The pointer has to be derived again
// because resize may move the data.
boolean dest_empty(j_compress_ptr) {
    std::size_t used = jw.out.size();
    jw.out.resize(used * 2);
    jw.dest.next_output_byte = jw.out.data() + used;
    jw.dest.free_in_buffer = jw.out.size() - used;
    return TRUE;
}
// Cuts off the unused tail: 131072 bytes with 31072 free leaves a file of 100000 bytes.
void dest_term(j_compress_ptr) {
    jw.out.resize(jw.out.size() - jw.dest.free_in_buffer);
}

// The library's faults come back here instead of ending the process, so
// that they are reported like every other writer failure. Only the library's
// own calls run between the jump point and the jump.
[[noreturn]] void jpeg_fail(j_common_ptr c) {
    (*c->err->format_message)(c, jw.message);
    // The library requires that its error exit does not return; the setjmp last executed takes
    // over with the value 1.
    std::longjmp(jw.jump, 1);
}

// The order matters: jpeg_set_defaults clears raw_data_in, and jpeg_set_colorspace rewrites the
// component table, so the raw flag and the sampling factors are set after the call that would undo
// them.
bool jpeg_settings(bool grey, int q, J_DCT_METHOD dct) {
    if (setjmp(jw.jump)) return false;
    jpeg_set_defaults(&jw.cinfo);
    jpeg_set_quality(&jw.cinfo, q, TRUE);
    // The planes arrive already separated and subsampled from split_frame, so the library must
    // skip its own colour conversion and downsampling.
    jw.cinfo.raw_data_in = TRUE;
    jpeg_set_colorspace(&jw.cinfo, grey ? JCS_GRAYSCALE : JCS_YCbCr);
    // Two by two luma samples for one of each chroma makes 4:2:0, so a colour block group covers
    // 16x16 pixels; grey uses plain 8x8 blocks.
    jw.cinfo.comp_info[0].h_samp_factor = grey ? 1 : 2;
    jw.cinfo.comp_info[0].v_samp_factor = grey ? 1 : 2;
    if (!grey) {
        for (int c = 1; c < 3; ++c) {
            jw.cinfo.comp_info[c].h_samp_factor = 1;
            jw.cinfo.comp_info[c].v_samp_factor = 1;
        }
    }
    jw.cinfo.dct_method = dct;
    return true;
}

bool jpeg_compress_frame() {
    if (setjmp(jw.jump)) {
        // Abandons the broken image but keeps the object and its settings, so the next frame can
        // start again.
        jpeg_abort_compress(&jw.cinfo);
        return false;
    }
    jpeg_start_compress(&jw.cinfo, TRUE);
    // Raw input is taken in whole block rows: 8 lines for grey, 16 luma and 8 chroma lines for
    // colour. luma_rows was rounded up to such a multiple, so the last call is never short; 480
    // colour lines take 30 calls.
    JDIMENSION group = jw.grey ? 8 : 16;
    for (std::size_t k = 0; k < jw.luma_rows.size(); k += group) {
        JSAMPARRAY planes[3] = {jw.luma_rows.data() + k, nullptr, nullptr};
        if (!jw.grey) {
            planes[1] = jw.cb_rows.data() + k / 2;
            planes[2] = jw.cr_rows.data() + k / 2;
        }
        jpeg_write_raw_data(&jw.cinfo, planes, group);
    }
    jpeg_finish_compress(&jw.cinfo);
    return true;
}

void jpeg_open_common(bool grey) {
    jw.grey = grey;
    // The error manager must be in place before the object is created, as creation reports through
    // it.
    jw.cinfo.err = jpeg_std_error(&jw.jerr);
    jw.jerr.error_exit = jpeg_fail;
    jpeg_create_compress(&jw.cinfo);
    jw.created = true;
    jw.dest.init_destination = dest_init;
    jw.dest.empty_output_buffer = dest_empty;
    jw.dest.term_destination = dest_term;
    // Set after creation, which zeroes the rest of the structure.
    jw.cinfo.dest = &jw.dest;
    jw.cinfo.image_width = static_cast<JDIMENSION>(ws.width);
    jw.cinfo.image_height = static_cast<JDIMENSION>(ws.height);
    jw.cinfo.input_components = grey ? 1 : 3;
    jw.cinfo.in_color_space = grey ? JCS_GRAYSCALE : JCS_YCbCr;
    // 75 gives quality 75 with the fast transform, 175 gives quality 75 with the slow one.
    int q = ws.quality > 100 ? ws.quality - 100 : ws.quality;
    if (!jpeg_settings(grey, q, ws.quality > 100 ? JDCT_ISLOW : JDCT_IFAST))
        return libgrab_error("%s error: %s (jpeg)", pfx(), jw.message);

    std::size_t w = static_cast<std::size_t>(ws.width), h = static_cast<std::size_t>(ws.height);
    // The library reads whole blocks of 8 samples across. A width of 100 gives rows of 104 luma
    // samples and, further down, 56 chroma samples.
    jw.luma_w = (w + 7) / 8 * 8;
    // A height of 100 becomes 104 lines for grey and 112 for colour.
    std::size_t lines = grey ? (h + 7) / 8 * 8 : (h + 15) / 16 * 16;
    if (!checked_assign(jw.luma, jw.luma_w * h, static_cast<unsigned char>(0), "malloc")) return;
    jw.luma_rows.resize(lines);
    for (std::size_t k = 0; k < lines; ++k)
        jw.luma_rows[k] = jw.luma.data() + (k < h ? k : h - 1) * jw.luma_w;
    if (!grey) {
        jw.chroma_w = (w + 15) / 16 * 8;
        std::size_t ch = (h + 1) / 2;
        if (!checked_assign(jw.cb, jw.chroma_w * ch, static_cast<unsigned char>(0), "malloc") ||
            !checked_assign(jw.cr, jw.chroma_w * ch, static_cast<unsigned char>(0), "malloc"))
            return;
        jw.cb_rows.resize(lines / 2);
        jw.cr_rows.resize(lines / 2);
        for (std::size_t k = 0; k < lines / 2; ++k) {
            // The same repetition for chroma: 100 lines give 50 stored rows, and rows 50 to 55
            // point at row 49.
            std::size_t src = k < ch ? k : ch - 1;
            jw.cb_rows[k] = jw.cb.data() + src * jw.chroma_w;
            jw.cr_rows[k] = jw.cr.data() + src * jw.chroma_w;
        }
    }
    stream_write_header("jpg", ws.width, ws.height, true);
}

void jpg_open() {
    jpeg_open_common(false);
}
void jpg8_open() {
    jpeg_open_common(true);
}

// Fills the planes that the row pointers already refer to, so it must write in place and never
// resize them. Grey frames are copied line by line; colour frames are unpacked from Y U Y V with
// chroma from even lines.
void split_frame(const unsigned char* f) {
    std::size_t w = static_cast<std::size_t>(ws.width), h = static_cast<std::size_t>(ws.height);
    for (std::size_t line = 0; line < h; ++line) {
        unsigned char* y = jw.luma.data() + line * jw.luma_w;
        if (jw.grey) {
            std::memcpy(y, f + line * w, w);
        } else {
            const unsigned char* s = f + line * w * 2;
            for (std::size_t x = 0; x < w; ++x)
                y[x] = s[2 * x];
            if (!(line & 1)) {
                unsigned char* u = jw.cb.data() + (line / 2) * jw.chroma_w;
                unsigned char* v = jw.cr.data() + (line / 2) * jw.chroma_w;
                std::size_t pairs = (w + 1) / 2;
                for (std::size_t q = 0; q < pairs; ++q) {
                    u[q] = s[4 * q + 1];
                    // An odd width ends in half a pair with no V byte. For width 5 the third pair
                    // has U at byte 9, but V would be byte 11 of a 10-byte line, so the neutral
                    // value 128 stands in.
                    v[q] = 4 * q + 3 < 2 * w ? s[4 * q + 3] : 128;
                }
                for (std::size_t q = pairs; q < jw.chroma_w; ++q) {
                    u[q] = u[pairs - 1];
                    v[q] = v[pairs - 1];
                }
            }
        }
        // Samples right of the picture repeat its last column.
        for (std::size_t x = w; x < jw.luma_w; ++x)
            y[x] = y[w - 1];
    }
}

// Compresses the frame completely in memory before writing, so a library failure leaves no partial
// JPEG data in the stream.
void jpg_write(int buffer, int number) {
    unsigned char* f = frame_of(buffer);
    stream_next_write_frame(number);
    if (!f) return;
    split_frame(f);
    if (!jpeg_compress_frame()) return libgrab_error("%s error: %s (jpeg)", pfx(), jw.message);
    stream_write(jw.out.data(), jw.out.size());
}

// Also runs after a failed open, so it relies on created and on clearing empty vectors being
// harmless.
void jpg_close() {
    if (jw.created) jpeg_destroy_compress(&jw.cinfo);
    jw.created = false;
    for (auto* v : {&jw.luma, &jw.cb, &jw.cr, &jw.out}) {
        v->clear();
        v->shrink_to_fit();
    }
    jw.luma_rows.clear();
    jw.cb_rows.clear();
    jw.cr_rows.clear();
}

// --- GIF writer

ColorMapObject* gif_palette = nullptr;

// The palette is made on the first open and kept for later passes until writer_exit. Entries 16 to
// 240 get their colours and the others stay black; the map still has 256 entries because GIF needs
// a power of two.
void gif_open() {
    if (gif_palette == nullptr) {
        GifColorType colours[256] = {};
        for (int e = 16; e <= 240; ++e) {
            int r, g, b;
            colour::entry_rgb(e, r, g, b);
            colours[e].Red = static_cast<GifByteType>(r);
            colours[e].Green = static_cast<GifByteType>(g);
            colours[e].Blue = static_cast<GifByteType>(b);
        }
        gif_palette = GifMakeMapObject(256, colours);
        if (gif_palette == nullptr)
            libgrab_error("%s error: %s (gif init)", pfx(), std::strerror(ENOMEM));
    }
    stream_write_header("gif", ws.width, ws.height, true);
}

void gif_fail(const char* call, int code) {
    libgrab_error("%s error: %s (%s)", pfx(), GifErrorString(code), call);
}

void gif_write(int buffer, int number) {
    unsigned char* f = frame_of(buffer);
    int fd = stream_next_write_frame(number);
    if (!f || fd < 0) return;
    // The library closes what it is given; it gets its own descriptor so the
    // stream layer still closes the frame file itself.
    int own = dup(fd);
    if (own < 0) {
        libgrab_error("%s error: %s (%s)", pfx(), std::strerror(errno), "EGifOpenFileHandle");
        return;
    }
    int err = 0;
    GifFileType* gif = EGifOpenFileHandle(own, &err);
    if (gif == nullptr) {
        // The library takes over the descriptor only when it succeeds, so here it still has to be
        // closed.
        close(own);
        return gif_fail("EGifOpenFileHandle", err);
    }
    bool ok = EGifPutScreenDesc(gif, ws.width, ws.height, 256, 0, gif_palette) == GIF_OK;
    const char* failed = ok ? nullptr : "EGifPutScreenDesc";
    if (ok) {
        ok = EGifPutImageDesc(gif, 0, 0, ws.width, ws.height, false, gif_palette) == GIF_OK;
        if (!ok) failed = "EGifPutImageDesc";
    }
    if (ok) {
        // One call takes the pixels of the whole picture, since the library counts pixels and not
        // lines.
        ok = EGifPutLine(gif, f, ws.width * ws.height) == GIF_OK;
        if (!ok) failed = "EGifPutLine";
    }
    // Read before closing, because EGifCloseFile frees the structure.
    int gif_error = gif->Error;
    int close_error = 0;
    // The file is closed whatever happened before, but a fault in closing is reported only if no
    // earlier call failed, so the first cause is the one shown.
    if (EGifCloseFile(gif, &close_error) != GIF_OK && ok) {
        failed = "EGifCloseFile";
        gif_error = close_error;
    }
    if (failed) gif_fail(failed, gif_error);
}

void gif_close() {}

// --- pmm writers

void pmm_open() {
    // The six pmm rows share these functions; the row's name passed here is what tells them apart.
    pmm_open_write(row().name, ws.width, ws.height, ws.quality);
}
void pmm_write(int buffer, int number) {
    if (unsigned char* f = frame_of(buffer)) pmm_write_frame(f, ws.frame_bytes, number);
}
void pmm_close() {
    pmm_close_write();
}

// --- window and text-art writers

void x_open() {
    xwindow_open(ws.width, ws.height);
}
void x_write(int buffer, int number) {
    if (unsigned char* f = frame_of(buffer)) xwindow_write(f, ws.frame_bytes, number);
}
void x_close() {
    // A forked child has another process id and so leaves the display connection open.
    xwindow_close(static_cast<int>(getpid()) == ws.pid);
}
void aa_open() {
    term_open(ws.width, ws.height);
}
void aa_write(int buffer, int) {
    if (unsigned char* f = frame_of(buffer)) term_write(f, ws.width, ws.height);
}

// A row's position is its public file_fmt number, and row 0 is both the default and the fallback.
// Adding a row also means changing the literal 22 and 21 in row and writer_option.
const output_format table[22] = {
    {"jpg", "YUV422S", jpg_open, jpg_write, jpg_close},
    {"gif", "PAL8", gif_open, gif_write, gif_close},
    {"raw8", "PAL8", raw_open, raw_write, nothing},
    {"raw16", "RGB16", raw_open, raw_write, nothing},
    {"raw24", "RGB24S", raw_open, raw_write, nothing},
    {"rawyuv", "YUV420", raw_open, raw_write, nothing},
    {"rawyuv422", "YUV422S", raw_open, raw_write, nothing},
    {"rawgrey", "GREY8", raw_open, raw_write, nothing},
    {"yuv", "YUV422S", yuv_open, yuv_write, yuv_close},
    {"pmm-fast", "PAL8", pmm_open, pmm_write, pmm_close},
    {"pmm-grey", "GREY8", pmm_open, pmm_write, pmm_close},
    {"pmm-bestgrey", "GREY8", pmm_open, pmm_write, pmm_close},
    {"pmm-fastest", "PAL8", pmm_open, pmm_write, pmm_close},
    {"pmm-good", "YUV422S", pmm_open, pmm_write, pmm_close},
    {"pmm-best", "YUV422S", pmm_open, pmm_write, pmm_close},
    {"pgm", "GREY8", pnm_open, pnm_write, nothing},
    {"ppm", "RGB24", pnm_open, pnm_write, nothing},
    {"term", "GREY8", aa_open, aa_write, term_close},
    {"X8", "PAL8", x_open, x_write, x_close},
    {"X16", "RGB16", x_open, x_write, x_close},
    {"X24", "RGB24", x_open, x_write, x_close},
    {"jpg8", "GREY8", jpg8_open, jpg_write, jpg_close},
};

const output_format& row() {
    return table[ws.chosen >= 0 && ws.chosen < 22 ? ws.chosen : 0];
}

// Serves both directions: buf is the new value when set is true and receives the answer when it is
// false.
void writer_option(const char* name, char* buf, bool set) {
    option_check_args(name, buf);
    OptionCall c{name, buf, set};
    if (c.is("width")) return option_int_min(c, ws.width, 0);
    if (c.is("height")) return option_int_min(c, ws.height, 0);
    if (c.is("file_fmt")) return option_int(c, ws.chosen, 0, 21);
    if (c.is("file_fmt nr")) {
        if (!set) option_answer(c, "22");
        return;
    }
    if (c.is("file_fmt str")) {
        if (!set) return option_answer(c, row().name);
        // An unknown name leaves the earlier choice in force.
        for (int i = 0; i < 22; ++i) {
            if (std::strcmp(buf, table[i].name) == 0) {
                ws.chosen = i;
                return;
            }
        }
        libgrab_error("%s error: unknown output format '%s'", pfx(), buf);
        return;
    }
    if (c.is("color_fmt")) {
        if (!set) return option_answer(c, row().color_fmt);
        // The colour format follows from the file format, so setting it only checks it. With jpg
        // chosen, "RGB24" is an error because that row takes YUV422S; the file format has to be
        // set first.
        if (std::strcmp(buf, row().color_fmt) != 0)
            libgrab_error("%s error: %s (color format '%s' not supported for file format '%s')",
                          pfx(), std::strerror(EINVAL), buf, row().name);
        return;
    }
    if (c.is("quality")) return option_int(c, ws.quality, 0, 200);
    if (c.is("fbs")) {
        option_int_min(c, ws.fbs, 0);
        if (!set) return;
        std::size_t n = ws.fbs > 0 ? static_cast<std::size_t>(ws.fbs) : 0;
        // Checked before allocating. The emptied vector with a nonzero fbs is the state that the
        // buf option and frame_of recognise as having no buffers.
        if (n > MAX_FRAME_BUFFERS) {
            ws.buf.clear();
            return option_no_memory("calloc", n * sizeof(frame_buffer));
        }
        // Resets every entry, so the buf option has to be set again after each change of fbs.
        checked_assign(ws.buf, n, frame_buffer{}, "calloc");
        return;
    }
    if (c.is("buf")) {
        if (ws.fbs != 0 && ws.buf.empty()) {
            libgrab_error("%s internal error: access to null pointer in option buf", pfx());
            return;
        }
        if (set)
            option_get_buffers(buf, ws.buf.data(), static_cast<int>(ws.buf.size()));
        else
            option_put_buffers(buf, ws.buf.data(), static_cast<int>(ws.buf.size()));
        return;
    }
    if (c.is("bytes")) {
        // Can only be read; an attempt to set it is ignored without an error.
        if (!set) option_answer_int(c, static_cast<int>(ws.frame_bytes));
        return;
    }
    option_unknown(name);
}

} // namespace

void writer_configure(const char* name, const char* value) {
    writer_option(name, const_cast<char*>(value), true);
}
void writer_inquire(const char* name, char* answer) {
    writer_option(name, answer, false);
}

// Has to run in the process that is to own the display connection, as x_close compares against
// this id.
void writer_init() {
    ws.pid = static_cast<int>(getpid());
    stream_remember_pid();
}

// Each check stops the open before any output is started. Size, buffer count and the buffers
// themselves must have been set through the options by then.
void writer_open() {
    if (ws.width == 0) return libgrab_error("%s internal error: unknown image width", pfx());
    if (ws.height == 0) return libgrab_error("%s internal error: unknown image height", pfx());
    if (ws.fbs == 0) return libgrab_error("%s internal error: image buffers not set", pfx());
    std::size_t bytes = 0;
    if (!pixel_frame_bytes(row().color_fmt, ws.width, ws.height, bytes))
        return libgrab_error("%s internal error: unknown color format", pfx());
    if (bytes == 0)
        return libgrab_error("%s error: image size %ix%i too large", pfx(), ws.width, ws.height);
    ws.frame_bytes = bytes;
    for (int i = 0; i < static_cast<int>(ws.buf.size()); ++i)
        if (ws.buf[i] == nullptr)
            return libgrab_error("%s internal error: image buffer %i missing", pfx(), i);
    // Set before the row's open runs, so that writer_close also cleans up after an open that
    // failed partway.
    ws.open = true;
    row().open();
}

void writer_write_frame(int buffer, int number) {
    row().write(buffer, number);
}

void writer_close() {
    if (ws.open) {
        // Cleared first, so a second close does not run the row's close again; the stream is
        // closed either way, after the writer has finished with it.
        ws.open = false;
        row().close();
    }
    stream_close_write();
}

void writer_exit() {
    writer_close();
    ws.buf.clear();
    if (gif_palette) GifFreeMapObject(gif_palette);
    gif_palette = nullptr;
}
