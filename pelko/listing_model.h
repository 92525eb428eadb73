// The remote system type, which decides whether files resume and whether
// listings are read, and the reader of UNIX long-format LIST output.
#pragma once

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

struct FileEntry {
    std::string name; // directory names end in "/"
    std::int64_t size = 0;
    bool isDir = false;
    bool isLink = false;
    std::time_t time = 0;
};

enum SystemTypeCode : int {
    kSysUnix = 0,
    kSysTotal = 1, // SYST refused, LIST looked like ls output
    kSysWindowsNT = 2,
    kSysWarFtpd = 3,
    kSysUnknown = 4,
    kSysUnsupported = 5,
};

int SystemType(const char* replyText);
bool CanResume(int type);
// False when there is no connection (or it no longer answers); the text is
// the SYST reply line when SYST succeeded.
bool GetSystemType(int& type, std::optional<std::string>& text);

// argument: what follows "list"; "." lists what the server shows by default.
// A listing that failed or broke off yields what came; `failure` then holds
// the status line that says so.
std::optional<std::vector<FileEntry>> ReadRemoteListing(int systemType, bool hideDotFiles,
                                                        const char* argument = ".",
                                                        std::string* failure = nullptr);
// None for a system type it cannot read and when the listing does not fit
// in memory (`failure` then says so).
std::optional<std::vector<FileEntry>> ReadListing(FILE* file, int systemType, bool hideDotFiles,
                                                  std::string* failure = nullptr);
bool ParseListLine(const std::string& line, FileEntry& entry);
// now: the local time that decides the year of dates given with a time of day.
bool ParseListDate(const char* text, std::time_t& time, const char*& name, const std::tm& now);
bool ParseListDate(const char* text, std::time_t& time, const char*& name);
const char* NextField(const char* position);

// 0 name ascending, 1 name descending, 2 oldest first, 3 newest first; the
// first two entries ("./" and "../") stay where they are.
void SortEntries(std::vector<FileEntry>& entries, int mode);
int SortMode(int sorting, int order);
// The text of one pane row: name, size column and date.
std::string ListRowText(const FileEntry& entry, bool noCrop);
// A name as the panes show it. Where the locale's encoding is UTF-8 the name
// is read as UTF-8 and shown in the fonts' Latin-1: a character beyond it,
// a byte that is no UTF-8 and a control character each become "?". The
// name itself, used for every command, keeps its bytes.
std::string DisplayName(const std::string& name);
