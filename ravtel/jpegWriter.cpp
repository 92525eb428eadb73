// The library reports its errors by a jump back here; every object it
// needs is made before that point can be reached.
#include "jpegWriter.h"

#include <cerrno>
#include <csetjmp>
#include <cstring>
#include <jpeglib.h>
#include <vector>

namespace {

struct jpegError {
    jpeg_error_mgr mgr;
    std::jmp_buf back;
    char text[JMSG_LENGTH_MAX];
};

void jpegExit(j_common_ptr c) {
    auto* e = reinterpret_cast<jpegError*>(c->err);
    (*c->err->format_message)(c, e->text);
    std::longjmp(e->back, 1);
}

} // namespace

bool writeJpeg(FILE* f, unsigned char* frame, int width, int height, int quality, QString& why) {
    // Made before the library may jump back past this frame's objects.
    std::vector<JSAMPROW> rows(static_cast<size_t>(height));
    for (int i = 0; i < height; ++i)
        rows[static_cast<size_t>(i)] = frame + static_cast<long>(i) * width * 3;
    jpeg_compress_struct c{};
    jpegError e{};
    c.err = jpeg_std_error(&e.mgr);
    e.mgr.error_exit = jpegExit;
    if (setjmp(e.back)) {
        jpeg_destroy_compress(&c);
        why = errno ? std::strerror(errno) : e.text;
        return false;
    }
    jpeg_create_compress(&c);
    jpeg_stdio_dest(&c, f);
    c.image_width = static_cast<JDIMENSION>(width);
    c.image_height = static_cast<JDIMENSION>(height);
    c.input_components = 3;
    c.in_color_space = JCS_RGB;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, quality, TRUE);
    jpeg_start_compress(&c, TRUE);
    jpeg_write_scanlines(&c, rows.data(), static_cast<JDIMENSION>(height));
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    return true;
}
