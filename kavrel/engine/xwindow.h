// The window writers "X8", "X16" and "X24": each frame put as it is into
// an image of the display's default visual, shown in a fixed-size window.
#pragma once

#include <cstddef>

void xwindow_open(int width, int height);
void xwindow_write(const unsigned char* frame, std::size_t bytes, int number);
// The display connection is closed only by the process that opened it.
void xwindow_close(bool close_display);

// The text-art writer "term" over aalib.
void term_open(int width, int height);
void term_write(const unsigned char* frame, int width, int height);
void term_close();
