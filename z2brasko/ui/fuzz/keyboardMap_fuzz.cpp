// libFuzzer target: arbitrary text as the keyboard map file, and parsed as a
// mouse description map.  The map file lives in memory (memfd).
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "../tests/UITestSupport.h"
#include "ZGui.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static UILogCatcher log;
    static int fd = memfd_create("keyboard.zsl", 0);
    static std::string path = "/proc/self/fd/" + std::to_string(fd);
    log.texts.clear();
    if (fd < 0 || ftruncate(fd, 0) != 0 || pwrite(fd, data, size, 0) != ssize_t(size)) return 0;
    for (const char* model : {"us", "de", ""})
        for (const char* ui : {"qt", "ncurses"})
            ZGui::readKeyboardMap(ZSLString(model), ui, path);

    std::string text(reinterpret_cast<const char*>(data), size);
    ZSLValue value = parsed(text);
    std::string type, gpm, device;
    bool emul3 = false;
    if (ZGui::parseMouseMap(value, type, gpm, device, emul3)) ZGui::unquote(type + gpm + device);
    ZGui::unquote(text);
    return 0;
}
