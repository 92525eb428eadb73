// The byte offset where each screen line of the shown article starts, kept
// in a temporary file so that the pager can page backwards through an
// article of any length.
#pragma once

namespace vonk {

void backpage_init();
// the offset stored for a line; negative marks a line that ended a page by a
// form feed or a page-stop pattern (0 for a negative line number)
long vrdary(int line);
void vwtary(int line, long offset);

} // namespace vonk
