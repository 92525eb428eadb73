// Remembering the working directory while directory creation walks a path.
#pragma once

namespace install {

struct saved_cwd {
    int desc = -1;
};

// 0 when "." could be opened; 1 after reporting why not.
int save_cwd(saved_cwd& cwd);

// 0 when the process is back in the saved directory; 1 after a report.
int restore_cwd(const saved_cwd& cwd);

void free_cwd(saved_cwd& cwd);

} // namespace install
