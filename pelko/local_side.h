// Paths of the settings directory in the user's home.
#pragma once

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

// Both create ~/.pelko (mode 0700) at first use; none when HOME is unset.
std::optional<std::string> SitelistPath();
std::optional<std::string> OptionsPath();

// Local files that a download of pelko's left partial (Stop, a lost
// connection, a short transfer, a full disk), by absolute path, kept in
// ~/.pelko/partials: only these are resumed; any other existing file is asked
// about.  Noting a file that is not in the record as whole writes nothing.
bool IsOwnPartial(const std::string& absolutePath);
void NotePartial(const std::string& absolutePath, bool partial);

// Replaces the file at path with data: a temporary file in the same
// directory, flushed to disk, then renamed over it. False (with the reason on
// standard error) when any step fails; the old file is then left as it was.
bool ReplaceFile(const std::string& path, const std::string& data, unsigned mode);

struct FileEntry;
struct DirState {
    std::int32_t sorting = 0; // 0 by name, 2 by time
    std::int32_t order = 0;   // 0 ascending, 1 descending
    std::int32_t hideDotFiles = 0;
};

// Listing of the current working directory; the path only finds the sizes.
// None (with the reason on standard output) for an unknown order or sorting
// and when the list does not fit in memory.
std::optional<std::vector<FileEntry>> ListDir(const std::string& path, const DirState& state);
std::optional<std::vector<FileEntry>> ListLocalDir(const std::string& path, int lsMode,
                                                   bool hideDotFiles);
// Lines of the listing command's output, cut at LF; the filter drops empty
// lines and, when hiding, those beginning with ".".
void ReadLsLines(FILE* in, bool hideDotFiles, std::vector<std::string>& lines);
// 0 missing, 2 directory, 1 anything else (links followed).
int StatEntry(const std::string& name, const std::string& directory, std::int64_t& size);
std::time_t FileMtime(const std::string& path);
// None when the directory is gone or its path longer than the limit.
std::optional<std::string> CurrentDir();
const std::string& DefaultAnonPassword();
std::string AnonPasswordText(const char* login, const char* host, const char* domain);
// The system's reason when a local directory cannot be made; empty on success
// and when the directory already exists.
std::string MakeLocalDir(const std::string& name);
bool RemoveLocalFile(const std::string& name);
bool RemoveLocalDir(const std::string& name);
bool RenameLocal(const std::string& from, const std::string& to);
bool ChangeLocalDir(const std::string& dir);
