// Pixel formats and the table-driven arithmetic between them. Pure
// functions over buffers, used by the conversion module and the writers.
#pragma once

#include <cstddef>
#include <cstdint>

namespace colour {

enum base_format { RGB24 = 0, PAL8, RGB16, YUV422, YUV420, GREY8, FORMAT_COUNT };

struct format {
    int base = RGB24;
    bool planar = false;
    bool swapped = false;
};

extern const char* const names[FORMAT_COUNT];
extern const int bits[FORMAT_COUNT];

// Builds the tables once per process; later calls do nothing.
void init_tables();

// Turns the processor's vector forms off or back on (where it has them), so
// both ways can be checked against each other.
void use_vector_forms(bool on);
// The same by level: 0 the tables alone, 1 SSSE3, 2 AVX2, 3 AVX-512. A level
// above what the processor has is taken down to the best it has.
int best_vector_level();
void use_vector_level(int level);

// Parses "RGB24S", "YUV422SP" and the like: a final "P" is the planar flag,
// then a final "S" the swapped flag. Answers false for an unknown base name;
// base_out then holds the name without its suffixes.
bool parse(const char* name, format& f, char* base_out, std::size_t base_size);

// Converts a frame of w × h pixels; the caller has checked the flags and
// sized the buffers for both layouts.
void convert(format in, format out, int w, int h, const uint8_t* src, uint8_t* dst);

bool same_layout(format a, format b);

// The arithmetic, for the writers and for checking.
int rgb_y(int r, int g, int b);
int rgb_u(int r, int g, int b);
int rgb_v(int r, int g, int b);
void yuv_rgb(int y, int u, int v, int& r, int& g, int& b);
int nearest_entry(int r, int g, int b);
void entry_rgb(int entry, int& r, int& g, int& b);
void entry_yuv(int entry, int& y, int& u, int& v);
uint16_t rgb16_word(int r, int g, int b);
void rgb16_widen(uint16_t word, int& r, int& g, int& b);

// Red and blue levels, and green levels, of the PAL8 colour cube.
extern const int rb_levels[5];
extern const int g_levels[9];

} // namespace colour
