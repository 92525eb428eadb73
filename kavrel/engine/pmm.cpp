// pmm writer and reader: raw palette, LZO1X-1 palette, RTjpeg grey and
// colour, raw packed YUV and raw grey records.
#include "pmm.h"

#include "engine_internal.h"
#include "module_option.h"
#include "modules.h"
#include "process_state.h"
#include "rtjpeg.h"
#include "stream.h"

#include <cerrno>
#include <cstring>
#include <vector>

#include <lzo/lzo1x.h>

namespace {

// Stores and reads back a stream of numbered pictures, raw or compressed according to a subtype
// from 1 to 6. The writer puts out magic, version, size and subtype, plus a table for the RTjpeg
// subtypes, and the reader must take them in exactly that order. Each record then holds the frame
// number and the picture; compressed records have a length in between. The two ends keep separate
// states but share pmm_record_room and pmm_decode_record.
constexpr int version = 420003;
// The LZO1X-1 compressor needs a table of 16384 pointers, at 8 bytes each 131072 bytes.
constexpr std::size_t lzo_work_bytes = 131072;

struct pmm_state {
    int subtype = 0;
    int width = 0, height = 0;
    int mask = 0;
    // Holds one compressed record; the raw subtypes pass straight between stream and picture and
    // leave it empty.
    std::vector<unsigned char> buffer;
    std::vector<unsigned char> work;
    // Not reset by release, so the library is initialised once for each state however often it is
    // opened.
    bool lzo_ready = false;
};
// A pmm to pmm conversion has both open at once.
process_state<pmm_state> writer_store, reader_store;
pmm_state& pw = *writer_store;
pmm_state& pr = *reader_store;

const char* pfx() {
    return libgrab_pfx();
}

// The position plus one is the subtype stored in the stream, so the order is part of the format:
// "pmm-good" is 4.
constexpr const char* names[6] = {"pmm-fastest", "pmm-fast", "pmm-grey",
                                  "pmm-good",    "pmm-best", "pmm-bestgrey"};

bool rtjpeg_subtype(const pmm_state& ps) {
    return ps.subtype == 3 || ps.subtype == 4;
}

void lzo_setup(pmm_state& ps) {
    if (!ps.lzo_ready) {
        if (lzo_init() != LZO_E_OK)
            return libgrab_error("%s error: %s (lzo init)", pfx(), std::strerror(EINVAL));
        ps.lzo_ready = true;
    }
    // Done at every open, because release gives the memory back.
    checked_assign(ps.work, lzo_work_bytes, static_cast<unsigned char>(0), "malloc");
}

void release(pmm_state& ps) {
    ps.buffer.clear();
    // clear alone would keep the memory reserved.
    ps.buffer.shrink_to_fit();
    ps.work.clear();
    ps.work.shrink_to_fit();
    ps.subtype = 0;
}

} // namespace

void pmm_open_write(const char* name, int width, int height, int quality) {
    pw.subtype = 0;
    for (int i = 0; i < 6; ++i)
        if (std::strcmp(name, names[i]) == 0) pw.subtype = i + 1;
    if (pw.subtype == 0) libgrab_fatal("%s internal error: invalid pmm type: %s", pfx(), name);
    pw.width = width;
    pw.height = height;
    stream_write_header("pmm", width, height, false, true);
    stream_write("PMM1", 4);
    stream_write_int32(version);
    stream_write_int32(width);
    stream_write_int32(height);
    stream_write_int32(pw.subtype);
    std::size_t raw = std::size_t(width) * height;
    if (pw.subtype == 2) {
        // Data that does not compress grows a little. For 384 by 288 raw is 110592, so the room is
        // 110592 + 1728 + 19 = 112339 bytes, the same as pmm_record_room gives the reader.
        checked_assign(pw.buffer, raw + raw / 64 + 19, static_cast<unsigned char>(0), "malloc");
        lzo_setup(pw);
    } else if (rtjpeg_subtype(pw)) {
        checked_assign(pw.buffer, pmm_record_room(pw.subtype, width, height),
                       static_cast<unsigned char>(0), "malloc");
        unsigned char table[rtjpeg_table_bytes];
        // Fills the table that the reader later passes to rtjpeg_setup_decoder; it has to be in
        // the stream before the first record.
        rtjpeg_setup_encoder(table, width, height, rtjpeg_quality(quality));
        pw.mask = rtjpeg_mask(quality);
        if (!rtjpeg_reset_reference()) libgrab_fatal_line(255, "RTjpeg: Could not allocate memory");
        stream_write(table, sizeof table);
    }
}

void pmm_write_frame(const unsigned char* frame, std::size_t frame_bytes, int number) {
    stream_next_write_frame(number, true);
    stream_write_int32(number);
    std::size_t n = 0;
    switch (pw.subtype) {
    case 2: {
        lzo_uint out = 0;
        lzo1x_1_compress(frame, frame_bytes, pw.buffer.data(), &out, pw.work.data());
        n = out;
        break;
    }
    case 3:
        n = std::size_t(rtjpeg_encode_grey(pw.buffer.data(), frame, pw.mask));
        break;
    case 4:
        n = std::size_t(rtjpeg_encode_yuv(pw.buffer.data(), frame, pw.mask, pw.mask));
        break;
    default:
        // Raw records carry no length, since the reader knows it from the frame size.
        stream_write(frame, frame_bytes);
        return;
    }
    stream_write_int32(static_cast<int32_t>(n));
    stream_write(pw.buffer.data(), n);
}

void pmm_close_write() {
    release(pw);
}

void pmm_open_read(int& width, int& height, std::string& color_fmt) {
    stream_open_read(false, true);
    char magic[4];
    stream_read(magic, 4);
    int32_t v = stream_read_int32();
    // Separates a foreign file from a pmm file of another version: 420002 passes here and is then
    // refused below as version 2.
    if (std::memcmp(magic, "PMM1", 4) != 0 || v < 420001 || v > 420999)
        return libgrab_error("%s error: wrong file format", pfx());
    if (v != version) return libgrab_error("%s error: wrong pmm version: %i", pfx(), v - 420000);
    int32_t w = stream_read_int32();
    int32_t h = stream_read_int32();
    int32_t subtype = stream_read_int32();
    // Also guards the lookup in formats, which has six entries.
    if (subtype < 1 || subtype > 6) libgrab_fatal("%s error: unknown pmm subformat", pfx());
    // The sizes come from the file: the frame size is checked by the
    // reader module before any buffer is sized by them.
    if (w <= 0 || h <= 0 || w > 65536 || h > 65536)
        return libgrab_error("%s error: image size %ix%i too large", pfx(), w, h);
    pr.subtype = subtype;
    pr.width = width = w;
    pr.height = height = h;
    static const char* const formats[6] = {"PAL8", "PAL8", "GREY8", "YUV420P", "YUV422S", "GREY8"};
    color_fmt = formats[subtype - 1];
    if (subtype == 2) {
        checked_assign(pr.buffer, pmm_record_room(subtype, w, h), static_cast<unsigned char>(0),
                       "malloc");
        lzo_setup(pr);
    } else if (rtjpeg_subtype(pr)) {
        checked_assign(pr.buffer, pmm_record_room(subtype, w, h), static_cast<unsigned char>(0),
                       "malloc");
        unsigned char table[rtjpeg_table_bytes];
        stream_read(table, sizeof table);
        rtjpeg_setup_decoder(table, w, h);
    }
}

// Returns the number of the record met, to be compared with the wanted n. Equal means image holds
// that frame; smaller means an older record was passed and the caller can ask again; larger means
// the wanted frame is not there and the record stays for a later call.
int pmm_read_frame(unsigned char* image, std::size_t frame_bytes, int n) {
    // The file ends after its last record: a normal end of the input.
    if (stream_read_at_end()) return reader_row_ended;
    int c = stream_read_int32();
    stream_next_read_frame(c, true);
    if (c > n) {
        // Both readings of the number are undone, so the next call starts at the same record.
        stream_unread_int32(c);
        stream_unread_frame();
        return c;
    }
    if (pr.subtype == 1 || pr.subtype == 5 || pr.subtype == 6) {
        // Also reads past an older raw record, whose picture then stands in image.
        stream_read(image, frame_bytes);
        return c;
    }
    int32_t length = stream_read_int32();
    // The sign is tested first, as a negative length would turn into a huge one in the conversion.
    if (length < 0 || std::size_t(length) > pr.buffer.size()) {
        libgrab_error("%s error: pmm record too long (%i bytes)", pfx(), length);
        return c;
    }
    stream_read(pr.buffer.data(), std::size_t(length));
    // Checked only after the data has been read, so that the stream stands at the next record; an
    // older one is not decoded.
    if (c < n) return c;
    if (!pmm_decode_record(pr.subtype, pr.buffer.data(), std::size_t(length), image, frame_bytes))
        libgrab_fatal("%s error: %s (decompression)", pfx(), std::strerror(EINVAL));
    return c;
}

std::size_t pmm_record_room(int subtype, int width, int height) {
    std::size_t raw = std::size_t(width) * std::size_t(height);
    if (subtype == 2) return raw / 64 + raw + 19;
    // A colour stream codes the chroma blocks after the luminance ones, all
    // of which the writer may code in full for a detailed picture.
    return rtjpeg_max_stream_bytes(width, height, subtype == 4);
}

bool pmm_decode_record(int subtype, const unsigned char* record, std::size_t length,
                       unsigned char* image, std::size_t frame_bytes) {
    if (subtype == 2) {
        // Goes in as the room in image: a record that would unpack to more gives an error instead
        // of writing past the end.
        lzo_uint out = frame_bytes;
        return lzo1x_decompress_safe(record, lzo_uint(length), image, &out, nullptr) == LZO_E_OK;
    }
    // Only 3 and 4 get this far from pmm_read_frame, which deals with the raw subtypes itself.
    if (subtype == 3)
        rtjpeg_decode_grey(record, length, image);
    else
        rtjpeg_decode_yuv420(record, length, image);
    return true;
}

void pmm_close_read() {
    release(pr);
}
