// The entries of every engine module as the worker and the run loop see
// them. Each module takes and answers its options by the convention in
// module_option.h.
#pragma once

// Colour conversion.
void convert_configure(const char* name, const char* value);
void convert_inquire(const char* name, char* answer);
void convert_init();
void convert_setup();
int convert_frame(int i);
void convert_release();
void convert_exit();

// Stream layer.
void stream_configure(const char* name, const char* value);
void stream_inquire(const char* name, char* answer);
void stream_remember_pid();

// Output formats.
void writer_configure(const char* name, const char* value);
void writer_inquire(const char* name, char* answer);
void writer_init();
void writer_open();
void writer_write_frame(int buffer, int number);
void writer_close();
void writer_exit();

// Input formats.
void reader_configure(const char* name, const char* value);
void reader_inquire(const char* name, char* answer);
void reader_init();
void reader_open();
// 1 when frame n was read, 0 when it is missing, reader_ended when the
// input ended after its last whole frame.
int reader_read_frame(int buffer, int n);
inline constexpr int reader_ended = -1;
// What a row's read gives for an input that has ended.
inline constexpr int reader_row_ended = 0x7fffffff;
void reader_close();
void reader_exit();

// Video capture.
void capture_configure(const char* name, const char* value);
void capture_inquire(const char* name, char* answer);
void capture_init();
void capture_open();
int capture_next_frame();
int capture_frame_number();
void capture_release_frame();
void capture_stop();
void capture_exit();

// Sound capture.
void sound_configure(const char* name, const char* value);
void sound_inquire(const char* name, char* answer);
void sound_init();
void sound_start();
void sound_stop();
void sound_exit();

// MPEG hand-off.
void mpeg_configure(const char* name, const char* value);
void mpeg_inquire(const char* name, char* answer);
void mpeg_init();
void mpeg_encode();
void mpeg_cleanup();
void mpeg_exit();
