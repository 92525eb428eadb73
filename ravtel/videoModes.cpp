// The video-mode extension check of the main window's construction.
#include "videoModes.h"

// Asks the X server for its video-mode extension and lists the mode names only once the version
// has passed both checks. Each early return hands back the untouched result, unusable and without
// names.
videoModes queryVideoModes(xserver& x) {
    videoModes vm;
    int major = 0, minor = 0;
    if (!x.vidModeVersion(&major, &minor)) return vm;
    // Version 0.7 stops here, while 0.9 and 1.0 fall through to the mismatch warning.
    if (major == 0 && minor < 8) {
        qWarning("main: VideoModeExtension Version is %d.%d.", 0, minor);
        qWarning("main: Version 0.8 or newer required -> disabled use of VideoModeExtension");
        return vm;
    }
    if (major != 0 || minor != 8) {
        qWarning("main: VideoModeExtension Version mismatch, disabled");
        qWarning("main: server version %d.%d != included version %d.%d", major, minor, 0, 8);
        return vm;
    }
    vm.usable = true;
    for (const videoModeSize& m : x.vidModeLines())
        vm.names << QString::asprintf("%d x %d", m.width, m.height);
    return vm;
}
