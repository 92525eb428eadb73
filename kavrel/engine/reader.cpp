// The input-format module: reads recorded frames back by frame number
// through the stream layer, one frame into its one image buffer.
#include "engine_internal.h"
#include "module_option.h"
#include "modules.h"
#include "pixel_size.h"
#include "pmm.h"
#include "process_state.h"
#include "stream.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

struct input_format {
    const char* name;
    void (*open)();
    int (*read)(int buffer, int n);
    void (*close)();
};

struct reader_state {
    int width = 640, height = 480;
    int chosen = 0;
    std::string color_fmt;
    std::size_t frame_bytes = 0;
    std::vector<unsigned char> image;
    std::vector<unsigned char*> lines;
    bool open = false;
    int pid = 0;
};
process_state<reader_state> rs_state;
reader_state& rs = *rs_state;

const char* pfx() {
    return libgrab_pfx();
}
const input_format& row();

// --- raw readers

void raw_open() {
    static const char* const names[][2] = {
        {"raw24", "RGB24S"}, {"raw16", "RGB16"}, {"raw8", "PAL8"}, {"rawyuv", "YUV422S"}};
    for (const auto& n : names) {
        if (std::strcmp(n[0], row().name) == 0) {
            rs.color_fmt = n[1];
            stream_open_read(true);
            return;
        }
    }
    libgrab_fatal("%s internal error: unknown raw format '%s'", pfx(), row().name);
}

// Starts frame n; answers the number the transport has, which is larger
// than n when frame n is missing.
int start_frame(int n) {
    int got = n;
    stream_next_read_frame(got, true);
    if (got > n) stream_unread_frame();
    return got;
}

int raw_read(int, int n) {
    int got = start_frame(n);
    if (got > n) return got;
    stream_read(rs.image.data(), rs.frame_bytes);
    return got;
}

// --- PNM readers

void pnm_open() {
    if (std::strcmp(row().name, "pgm") == 0)
        rs.color_fmt = "GREY8";
    else if (std::strcmp(row().name, "ppm") == 0)
        rs.color_fmt = "RGB24";
    else
        libgrab_fatal("%s internal error: unknown pnm format '%s'", pfx(), row().name);
    stream_open_read(true);
}

bool pnm_space(unsigned char ch) {
    return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r';
}

// One header field; a comment ("#" to the line end) may stand wherever a
// blank may, and its line end counts as the blank. The byte that ended the
// field has been read.
std::string pnm_field() {
    std::string word;
    for (;;) {
        unsigned char ch;
        stream_read(&ch, 1);
        if (ch == '#') {
            do
                stream_read(&ch, 1);
            while (ch != '\n' && ch != '\r');
        }
        if (pnm_space(ch)) {
            if (!word.empty()) return word;
            continue;
        }
        word += static_cast<char>(ch);
        if (word.size() > 16) return word; // no size is that long
    }
}

int pnm_number(const std::string& word) {
    if (word.empty() || word.size() > 9 || word.find_first_not_of("0123456789") != word.npos)
        return -1;
    return std::stoi(word);
}

int pnm_read(int, int n) {
    int got = start_frame(n);
    if (got > n) return got;
    std::string magic = pnm_field();
    int width = pnm_number(pnm_field());
    int height = pnm_number(pnm_field());
    int maximum = pnm_number(pnm_field()); // and the one blank after it
    // Only binary frames of one byte a sample can be read; a 16-bit or text
    // file would come out as noise.
    const char* wanted = std::strcmp(row().name, "pgm") == 0 ? "P5" : "P6";
    if (magic != wanted || maximum < 1 || maximum > 255) {
        libgrab_error("%s error: frame is no 8-bit binary %s file", pfx(), row().name);
        return got;
    }
    // A frame of another size would be read as a scrambled picture of this
    // one: the pass ends instead, before anything is written from it.
    if (width != rs.width || height != rs.height) {
        libgrab_error("%s error: image size %ix%i does not match", pfx(), width, height);
        return got;
    }
    stream_read(rs.image.data(), rs.frame_bytes);
    return got;
}

void nothing() {}

// --- pmm reader

void pmm_open() {
    pmm_open_read(rs.width, rs.height, rs.color_fmt);
}
int pmm_read(int, int n) {
    return pmm_read_frame(rs.image.data(), rs.frame_bytes, n);
}

const input_format table[7] = {
    {"raw24", raw_open, raw_read, nothing},      {"raw16", raw_open, raw_read, nothing},
    {"raw8", raw_open, raw_read, nothing},       {"rawyuv", raw_open, raw_read, nothing},
    {"pmm", pmm_open, pmm_read, pmm_close_read}, {"pgm", pnm_open, pnm_read, nothing},
    {"ppm", pnm_open, pnm_read, nothing},
};

const input_format& row() {
    return table[rs.chosen >= 0 && rs.chosen < 7 ? rs.chosen : 0];
}

void reader_option(const char* name, char* buf, bool set) {
    option_check_args(name, buf);
    OptionCall c{name, buf, set};
    if (c.is("file_fmt nr")) {
        if (!set) option_answer(c, "7");
        return;
    }
    if (c.is("file_fmt str")) {
        if (!set) return option_answer(c, row().name);
        for (int i = 0; i < 7; ++i) {
            if (std::strcmp(buf, table[i].name) == 0) {
                rs.chosen = i;
                return;
            }
        }
        libgrab_error("%s error: unknown input format '%s'", pfx(), buf);
        return;
    }
    if (c.is("file_fmt")) return option_int(c, rs.chosen, 0, 6);
    if (c.is("width")) return option_int_min(c, rs.width, 0);
    if (c.is("height")) return option_int_min(c, rs.height, 0);
    if (c.is("color_fmt")) {
        if (!set) option_answer(c, rs.color_fmt);
        return;
    }
    if (c.is("fbs")) {
        if (!set) option_answer(c, "1");
        return;
    }
    if (c.is("buf")) {
        if (!set) {
            frame_buffer b = rs.image.empty() ? nullptr : rs.image.data();
            option_put_buffers(buf, &b, 1);
        }
        return;
    }
    if (c.is("bytes")) {
        if (!set) option_answer_int(c, static_cast<int>(rs.frame_bytes));
        return;
    }
    option_unknown(name);
}

void release() {
    rs.image.clear();
    rs.image.shrink_to_fit();
    rs.lines.clear();
}

} // namespace

void reader_configure(const char* name, const char* value) {
    reader_option(name, const_cast<char*>(value), true);
}
void reader_inquire(const char* name, char* answer) {
    reader_option(name, answer, false);
}

void reader_init() {
    rs.pid = static_cast<int>(getpid());
    stream_remember_pid();
}

void reader_open() {
    char name[LIBGRAB_TEXT];
    std::snprintf(name, sizeof name, "%s", row().name);
    stream_read_header(name, rs.width, rs.height);
    for (int i = 0; i < 7; ++i)
        if (std::strcmp(name, table[i].name) == 0) rs.chosen = i;
    // A header from elsewhere decides these sizes; both are checked before
    // any buffer is sized by them.
    if (rs.width <= 0) return libgrab_error("%s internal error: unknown image width", pfx());
    if (rs.height <= 0) return libgrab_error("%s internal error: unknown image height", pfx());
    rs.color_fmt.clear();
    rs.open = true;
    row().open();
    std::size_t bytes = 0;
    if (!pixel_frame_bytes(rs.color_fmt.c_str(), rs.width, rs.height, bytes))
        return libgrab_error("%s internal error: unknown color format '%s'", pfx(),
                             rs.color_fmt.c_str());
    if (bytes == 0)
        return libgrab_error("%s error: image size %ix%i too large", pfx(), rs.width, rs.height);
    rs.frame_bytes = bytes;
    if (!checked_assign(rs.lines, static_cast<std::size_t>(rs.height),
                        static_cast<unsigned char*>(nullptr), "calloc") ||
        !checked_assign(rs.image, bytes + 65000, static_cast<unsigned char>(0), "calloc"))
        return;
    for (std::size_t k = 0; k < rs.lines.size(); ++k)
        rs.lines[k] = rs.image.data() + k * bytes / static_cast<std::size_t>(rs.height);
}

int reader_read_frame(int buffer, int n) {
    if (rs.image.empty()) {
        libgrab_error("%s internal error: image buffer %i missing", pfx(), buffer);
        return 0;
    }
    int got;
    do
        got = row().read(buffer, n);
    while (got < n);
    if (got == reader_row_ended) return reader_ended;
    return got == n ? 1 : 0;
}

void reader_close() {
    if (rs.open) {
        rs.open = false;
        row().close();
    }
    stream_close_read();
    release();
}

void reader_exit() {
    reader_close();
}
