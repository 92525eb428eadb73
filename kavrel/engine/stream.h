// The stream layer: the one input and one output of a pass, the names of
// the files it opens, the stream header and the transports behind them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct stream_header {
    int revision = 2;
    char name[83] = {};
    int32_t width = 0;
    int32_t height = 0;
};
constexpr int STREAM_HEADER_BYTES = 92;
void stream_header_pack(const stream_header& h, unsigned char out[STREAM_HEADER_BYTES]);
stream_header stream_header_unpack(const unsigned char in[STREAM_HEADER_BYTES]);

// Output side.
int stream_write_header(const char* format, int width, int height, bool numbered,
                        bool buffered = false);
int stream_next_write_frame(int n, bool buffered = false);
void stream_write(const void* bytes, std::size_t count);
void stream_write_int32(int32_t v);
void stream_remove_write_frame(int n);
void stream_close_write();
// The current output frame file's name (or the output name).
const std::string& stream_write_current();

// Input side.
void stream_read_header(char* format, int& width, int& height);
int stream_open_read(bool numbered, bool buffered = false);
// Whether a buffered input has ended where the next read would start; an
// error is left to that read.
bool stream_read_at_end();
int stream_next_read_frame(int& n, bool buffered = false);
void stream_read(void* bytes, std::size_t count);
int32_t stream_read_int32();
void stream_unread_int32(int32_t v);
void stream_unread_frame();
void stream_remove_read_frame(int n);
void stream_close_read();

// One end of the stream: a descriptor with an optional buffer of our own.
struct stream_end {
    std::string name = "./";
    std::string current = "./";
    int fd = -1;
    bool buffered = false;
    bool numbered = false;
    std::size_t appended_at = std::string::npos;
    std::vector<unsigned char> buffer;
    std::size_t pos = 0, len = 0;
    bool pushed = false;
    int32_t pushed_value = 0;
    stream_header header;
};

// A transport: what happens at each open, frame and close of the stream.
struct transport {
    const char* name;
    void (*open_read)(stream_end&);
    void (*open_write)(stream_end&);
    void (*next_read)(stream_end&, int& n);
    void (*next_write)(stream_end&, int n);
    void (*remove_read)(stream_end&, int n);
    void (*remove_write)(stream_end&, int n);
    void (*close_read)(stream_end&);
    void (*close_write)(stream_end&);
    void (*unread)(stream_end&);
    void (*read_header)(stream_end&);
};
