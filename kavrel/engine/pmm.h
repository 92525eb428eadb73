// The pmm frame-sequence file: a header, codec tables for the RTjpeg
// subtypes, and one record per frame, through the stream layer.
#pragma once

#include <cstddef>
#include <string>

// Writer: name is the writer's own format name, frame_bytes the raw size.
void pmm_open_write(const char* name, int width, int height, int quality);
void pmm_write_frame(const unsigned char* frame, std::size_t frame_bytes, int number);
void pmm_close_write();

// Reader: sets the sizes and the pixel format the frames come in.
void pmm_open_read(int& width, int& height, std::string& color_fmt);
// Reads the record of frame n into image (frame_bytes long); answers the
// record's number, larger than n when frame n is missing.
int pmm_read_frame(unsigned char* image, std::size_t frame_bytes, int n);
void pmm_close_read();

// The room the reader gives one record of a compressed subtype (2, 3, 4).
std::size_t pmm_record_room(int subtype, int width, int height);
// Decodes one compressed record (the RTjpeg decoder set up for the file's
// tables); false when its LZO data is broken. Never writes past
// frame_bytes of image.
bool pmm_decode_record(int subtype, const unsigned char* record, std::size_t length,
                       unsigned char* image, std::size_t frame_bytes);
