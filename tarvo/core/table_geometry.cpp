// Tabular list geometry (see table_geometry.h).
#include "table_geometry.h"

#include <algorithm>

namespace tarvo {

TableLayout table_layout(int n, int W, int H, int w, int h, int sb) {
    TableLayout t;
    if (n <= 0) return t;
    t.columns = std::max(1, (W - 8) / (w + 2));
    t.rows = (n + t.columns - 1) / t.columns;
    // Too many rows to show: the vertical scroll bar takes room.
    if ((H - 8) / (h + 2) < t.rows) {
        t.columns = std::max(1, (W - sb - 15) / (w + 2));
        t.rows = (n + t.columns - 1) / t.columns;
    }
    t.width = t.columns * (w + 2) + 8;
    t.height = t.rows * (h + 2) + 8;
    return t;
}

int table_hit(const TableLayout& t, int n, int w, int h, int x, int y) {
    if (n <= 0 || x <= 3 || y <= 3) return -1;
    int c = (x - 4) / (w + 2);
    if (c >= t.columns || (x - 4) % (w + 2) >= w) return -1;
    int r = (y - 4) / (h + 2);
    if (r >= t.rows || (y - 4) % (h + 2) >= h) return -1;
    int i = r + c * t.rows;
    return i < n ? i : -1;
}

} // namespace tarvo
