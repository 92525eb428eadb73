// The final check of standard output: a lost write must not pass as success.
#pragma once

namespace install {

// Returns when standard output was written and closed cleanly; otherwise
// ends the program with "write error" and status 1.
void close_stdout();

} // namespace install
