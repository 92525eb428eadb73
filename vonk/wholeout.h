// Standard output that a signal cannot cut short.
//
// vonk's catchers do not restart system calls (a blocked read must return
// so that the interrupt is seen), and the C library's stdio drops what is
// still in its buffer when a write fails, with EINTR too: a ^C or a window
// resize while the terminal was slow to take output lost whole lines (the
// "Junked" line of the article an interrupted search had just junked).
// keep_output_whole makes standard output a stream whose writes go on
// after a signal, so that what vonk printed is what the user sees.
#pragma once

namespace vonk {

// Once, before anything is printed; buffered as standard output was
// (by lines on a terminal, by blocks elsewhere).
void keep_output_whole();

} // namespace vonk
