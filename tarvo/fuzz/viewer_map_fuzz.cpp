// libFuzzer target: the input as ~/.tarvoview.  Whatever the file holds,
// the map has one entry per extension, exactly one OTHERS, only extensions
// that begin with "." besides it, is sorted, and reads back unchanged from
// what tarvo writes.
#include "viewer_map.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>

using namespace tarvo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ViewerMap map = parse_viewer_map(std::string(reinterpret_cast<const char*>(data), size));
    std::set<std::string> seen;
    for (size_t i = 0; i < map.size(); ++i) {
        std::string ext = entry_extension(map[i]);
        if (!seen.insert(ext).second) std::abort();
        if (ext != "OTHERS" && (ext.empty() || ext[0] != '.')) std::abort();
        if (i > 0 && entry_extension(map[i - 1]) > ext) std::abort();
    }
    if (!seen.count("OTHERS")) std::abort();
    if (parse_viewer_map(viewer_map_file_text(map)) != map) std::abort();
    return 0;
}
