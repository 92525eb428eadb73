// Cell geometry of the tabular directory list: how many columns fit, how
// large the drawing is, and which entry a point hits.
#pragma once

namespace tarvo {

struct TableLayout {
    int columns = 0, rows = 0;
    int width = 1, height = 1; // of the drawing area
};

// n entries of cells w x h in a scrolled window W x H whose vertical scroll
// bar is sb wide.
TableLayout table_layout(int n, int W, int H, int w, int h, int sb);
// The entry at (x, y) of the drawing area, or -1 (a gap, the margin, past
// the end).
int table_hit(const TableLayout& layout, int n, int w, int h, int x, int y);

} // namespace tarvo
