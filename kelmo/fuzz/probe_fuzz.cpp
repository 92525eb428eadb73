// libFuzzer target: the input as a probe-value file, read over the defaults
// and turned into every section (the mode-line program answers with one
// fixed mode, as a stub).
#include "Config.h"
#include "Sections.h"
#include "scratch_dir.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // One probe file the runs share, in a directory that goes with the
    // fuzzer (under $TMPDIR, which the CI step points into its own directory).
    static zarntest::ScratchDir dir("kelmo-fuzz");
    kelmo::Init init;
    init.config = dir / "probe";
    if (FILE* f = std::fopen(init.config.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    } else {
        return 0;
    }
    kelmo::Var var = kelmo::defaultVar();
    if (kelmo::AssignConfig(var, init) != 0) __builtin_trap();
    kelmo::ModeLineRunner stub = [](const std::vector<std::string>&) {
        return std::string(
            "31.5\n60\nModeline \"640x480\" 25.175 640 664 760 800 480 491 493 525\n");
    };
    static volatile size_t total = 0;
    for (const auto& pieces :
         {kelmo::CreateCommentSection(var), kelmo::CreateFilesSection(var, init),
          kelmo::CreateServerFlagsSection(var), kelmo::CreateKeyboardSection(var),
          kelmo::CreatePointerSection(var), kelmo::CreateMonitorSection(var, init, stub),
          kelmo::CreateDeviceSection(var), kelmo::CreateScreenSection(var)})
        for (const auto& piece : pieces)
            total = total + piece.size();
    return 0;
}
