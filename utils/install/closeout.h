// The final check of standard output: a lost write must not pass as success.
#pragma once

namespace install {

// True when standard output was written and closed cleanly; otherwise
// false after "write error" (the program then ends with status 1).
[[nodiscard]] bool close_stdout();

} // namespace install
