// Downloads and uploads of a pane's selection: the tree of items, the two
// drivers with resume, skip, overwrite question, RTMode redial, and the
// Transferring dialog that shows their progress.
#pragma once

#include <cstdint>
#include <ctime>
#include <map>
#include <string>
#include <vector>

struct MainState;
using Widget = struct _WidgetRec*;

struct XferInfo {
    std::string name;
    std::int64_t size = 0;
    bool isDir = false;
    bool isLink = false;
    std::time_t time = 0;
    bool expanded = false; // children were listed (an empty directory too)
    bool skipped = false;  // left out with a status line that says so
    std::vector<XferInfo> children;
};

struct TransferProgress {
    Widget dialog = nullptr;
    Widget fileName = nullptr;
    Widget fileScale = nullptr;
    Widget totalScale = nullptr;
    Widget filePosition = nullptr;
    Widget totalPosition = nullptr;
    Widget fileEta = nullptr;
    Widget totalEta = nullptr;
    Widget fileRemaining = nullptr;
    Widget totalRemaining = nullptr;
    Widget speed = nullptr;
    Widget stop = nullptr;
    std::int64_t totalBytes = 0;
    std::int64_t bytesDone = 0;
    std::int64_t resumeOffset = 0;
    std::int64_t resumedBytes = 0;
    std::time_t lastUpdate = 0;
    bool stopFlag = false;
    // What the labels and scales show: each is set again only when it
    // changes, since a setting redraws it, and the small files of a tree
    // begin hundreds of times a second.
    std::map<Widget, std::string> shownText;
    std::map<Widget, int> shownValue;
};

// The figures ProgressUpdate shows, apart from the widgets.
struct ProgressFigures {
    int fileScale = -1; // -1: left as it was
    int totalScale = -1;
    std::string filePosition, totalPosition, fileRemaining, totalRemaining, speed;
    std::string fileEta, totalEta; // empty when the rate is 0
};
ProgressFigures ComputeProgress(const TransferProgress& p, std::int64_t fileBytes,
                                std::int64_t fileSize, std::int64_t bytesDone, std::time_t start,
                                std::time_t now);
std::string EtaText(long seconds);
// Whether a transfer that ended (with a failure reply or not) moved the
// whole file: `moved` bytes of the `size` known from the listing.
bool TransferComplete(bool badEnd, std::int64_t moved, std::int64_t size);

void DownloadSelection(MainState& state, bool refreshLocal = true);
void UploadSelection(MainState& state);
bool BuildXferList(MainState& state, bool remote, std::vector<XferInfo>& items);
bool RunDownload(MainState& state, bool refreshLocal, std::vector<XferInfo>& items);
void RunUpload(MainState& state, std::vector<XferInfo>& items);
