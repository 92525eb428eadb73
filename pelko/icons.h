// Pictures built into pelko: name of the file that may replace each one
// (PELKO_ICON_DIR) and its two versions.
#pragma once

constexpr int kIconCount = 9;

struct IconData {
    const char* fileName;
    const char* const* many; // up to 104 colours
    const char* const* few;  // 4 to 15 colours
};

extern const IconData kIcons[kIconCount];
