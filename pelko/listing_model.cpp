// Classifies the server by its SYST reply (or a LIST probe) and turns LIST
// output into entries; names that could lead out of the local directory are
// refused here, before any driver uses them as paths.
#include "listing_model.h"

#include "ftp_engine.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>
#include <unistd.h>

namespace {

bool IsBlank(char c) {
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// A fresh name for a listing in a private temporary directory: the file
// exists only once the listing has begun, so a refused LIST leaves none,
// and no other user can slip a file in under the name. Empty when no
// directory can be made.
std::string TempListingFile() {
    const char* dir = std::getenv("TMPDIR");
    std::string tmpl = std::string(dir && *dir ? dir : "/tmp") + "/pelkoXXXXXX";
    if (!mkdtemp(tmpl.data())) return {};
    return tmpl + "/listing";
}

void RemoveListingFile(const std::string& path) {
    if (path.empty()) return;
    unlink(path.c_str());
    rmdir(path.substr(0, path.rfind('/')).c_str());
}

// Month from the letters the listing starts with; -1 and the position of
// the letter that decided against it otherwise.
int ParseMonth(const char* p, const char*& failed) {
    failed = p;
    switch (p[0]) {
    case 'J':
        failed = p + 1;
        if (p[1] == 'a') return 0;
        if (p[1] != 'u') return -1;
        failed = p + 2;
        if (p[2] == 'n') return 5;
        if (p[2] == 'l') return 6;
        return -1;
    case 'F':
        return 1;
    case 'M':
        failed = p + 1;
        if (p[1] != 'a') return -1;
        failed = p + 2;
        if (p[2] == 'r') return 2;
        if (p[2] == 'y') return 4;
        return -1;
    case 'A':
        failed = p + 1;
        if (p[1] == 'p') return 3;
        if (p[1] == 'u') return 7;
        return -1;
    case 'S':
        return 8;
    case 'O':
        return 9;
    case 'N':
        return 10;
    case 'D':
        return 11;
    default:
        return -1;
    }
}

// A name with a line end could never be asked for (the engine refuses a
// command holding one), so it is no entry, as for tarvo.
bool SafeName(const std::string& name) {
    if (name.empty() || name == "." || name == "..") return false;
    return name.find_first_of(std::string("/\r\n\0", 4)) == std::string::npos;
}

} // namespace

int SystemType(const char* replyText) {
    if (std::strstr(replyText, "UNIX")) return kSysUnix;
    if (std::strstr(replyText, "Windows_NT")) return kSysWindowsNT;
    if (std::strstr(replyText, "WAR-FTPD")) return kSysWarFtpd;
    if (std::strstr(replyText, "UNKNOWN")) return kSysUnknown;
    return kSysUnsupported;
}

bool CanResume(int type) {
    return type == kSysUnix || type == kSysWarFtpd || type == kSysUnknown;
}

bool GetSystemType(int& type, std::optional<std::string>& text) {
    text.reset();
    FtpConnection* c = FtpCurrent();
    if (!c) return false;
    c->replyLine[0] = 0;
    if (FtpCommand("syst", '2', nullptr)) {
        text = std::string(c->replyLine);
        type = SystemType(c->replyLine);
        return true;
    }
    if (c->replyLine[0] == 0) // no reply at all: the connection is gone
        return false;
    std::string path = TempListingFile();
    if (!path.empty()) FtpList(path, ".");
    FILE* f = path.empty() ? nullptr : std::fopen(path.c_str(), "r");
    if (!f) {
        type = kSysUnsupported;
        RemoveListingFile(path);
        return true;
    }
    char line[255] = {};
    if (!std::fgets(line, sizeof line, f)) line[0] = 0;
    line[std::strcspn(line, "\r\n")] = 0;
    // A server that refuses SYST and does not start its listing with
    // "total" is still read as ls output, but never resumed.
    type = kSysTotal;
    std::fclose(f);
    RemoveListingFile(path);
    return true;
}

std::optional<std::vector<FileEntry>>
ReadRemoteListing(int systemType, bool hideDotFiles, const char* argument, std::string* failure) {
    std::string path = TempListingFile();
    if (!path.empty()) FtpList(path, argument, failure);
    FILE* f = path.empty() ? nullptr : std::fopen(path.c_str(), "r");
    if (!f) {
        std::fprintf(stderr, "Error reading listing files! %p\n", static_cast<void*>(nullptr));
        RemoveListingFile(path);
        return std::nullopt;
    }
    auto entries = ReadListing(f, systemType, hideDotFiles, failure);
    std::fclose(f);
    RemoveListingFile(path);
    return entries;
}

namespace {

std::vector<FileEntry> CollectEntries(FILE* file, bool hideDotFiles);

} // namespace

std::optional<std::vector<FileEntry>> ReadListing(FILE* file, int systemType, bool hideDotFiles,
                                                  std::string* failure) {
    if (systemType < 0 || systemType >= kSysUnsupported) return std::nullopt;
    try {
        return CollectEntries(file, hideDotFiles);
    } catch (const std::bad_alloc&) {
        if (failure) *failure = "error mallocing filelist";
        return std::nullopt;
    }
}

namespace {

// No name with its fields comes near this; a longer line is a hostile
// server's, and holding it whole would cost its size in memory.
constexpr std::size_t kLongestListLine = 8192;

// The next line with its line end; a line longer than the limit is read to
// its end and dropped, with the parser's message. False at end of file.
bool NextListLine(FILE* file, std::string& line) {
    for (;;) {
        line.clear();
        bool tooLong = false;
        int ch = 0;
        // Byte by byte, so that a NUL inside a line stays in it (and gets
        // the line refused) instead of ending it.
        while ((ch = std::getc(file)) != EOF) {
            if (line.size() < kLongestListLine + 2) // room for CR LF
                line += char(ch);
            else
                tooLong = true;
            if (ch == '\n') break;
        }
        if (line.empty() && ch == EOF) return false;
        if (!tooLong) return true;
        std::printf("error getting time (line longer than %zu bytes)\n", kLongestListLine);
        if (ch == EOF) return false;
    }
}

std::vector<FileEntry> CollectEntries(FILE* file, bool hideDotFiles) {
    std::vector<FileEntry> kept;
    std::string line;
    // Whole lines: a long line cut in two would give a second, made-up entry.
    while (NextListLine(file, line)) {
        if (line == "\r" || line == "\r\n" || line.rfind("total", 0) == 0) continue;
        FileEntry e;
        if (!ParseListLine(line, e)) continue;
        if (hideDotFiles && e.name[0] == '.') continue;
        kept.push_back(std::move(e));
    }
    std::vector<FileEntry> entries;
    entries.reserve(kept.size() + 2);
    entries.push_back({"./", 0, true, false, 0});
    entries.push_back({"../", 0, true, false, 0});
    // Each entry goes in front of the ones before it.
    for (auto it = kept.rbegin(); it != kept.rend(); ++it)
        entries.push_back(std::move(*it));
    return entries;
}

} // namespace

namespace {

// mktime looks at the zone file each time it is called; the entries of a
// listing mostly share their dates, so the last result is kept.
std::time_t LocalTime(std::tm tm) {
    static std::tm lastIn{};
    static std::time_t lastOut = -1;
    static std::string lastZone;
    static bool have = false;
    const char* zone = std::getenv("TZ");
    if (have && tm.tm_year == lastIn.tm_year && tm.tm_mon == lastIn.tm_mon &&
        tm.tm_mday == lastIn.tm_mday && tm.tm_hour == lastIn.tm_hour &&
        tm.tm_min == lastIn.tm_min && lastZone == (zone ? zone : ""))
        return lastOut;
    lastIn = tm;
    lastZone = zone ? zone : "";
    lastOut = std::mktime(&tm);
    have = true;
    return lastOut;
}

} // namespace

const char* NextField(const char* p) {
    while (*p && !IsBlank(*p))
        ++p;
    while (*p && IsBlank(*p))
        ++p;
    return p;
}

bool ParseListDate(const char* text, std::time_t& time, const char*& name, const std::tm& now) {
    const char* failed = text;
    int month = ParseMonth(text, failed);
    if (month < 0) {
        std::printf("%s\n", failed);
        return false;
    }
    const char* p = text;
    while (std::isalpha(static_cast<unsigned char>(*p)))
        ++p;
    if (*p == 0 || p[1] == 0) return false;
    int day;
    if (p[1] == ' ' && IsDigit(p[2]))
        day = p[2] - '0';
    else if (IsDigit(p[1]) && IsDigit(p[2]))
        day = (p[1] - '0') * 10 + (p[2] - '0');
    else if (IsDigit(p[1]) && (p[2] == ' ' || p[2] == 0))
        day = p[1] - '0'; // one digit after a single blank
    else
        return false;
    p += p[2] ? 3 : 2;
    while (*p && IsBlank(*p))
        ++p;
    std::tm tm{};
    std::size_t avail = strnlen(p, 5);
    if (std::memchr(p, ':', avail)) {
        if (avail < 5 || !IsDigit(p[0]) || !IsDigit(p[1]) || !IsDigit(p[3]) || !IsDigit(p[4]))
            return false;
        tm.tm_hour = (p[0] - '0') * 10 + (p[1] - '0');
        tm.tm_min = (p[3] - '0') * 10 + (p[4] - '0');
        tm.tm_year = now.tm_year - (now.tm_mon < month ? 1 : 0);
    } else {
        char* end = nullptr;
        long year = std::strtol(p, &end, 10);
        if (end == p) return false;
        tm.tm_year = int(year) - 1900;
    }
    tm.tm_mon = month;
    tm.tm_mday = day;
    tm.tm_sec = 0;
    // A summer date is summer time: with the flag forced to 0 it would
    // come out an hour late wherever clocks change.
    tm.tm_isdst = -1;
    time = LocalTime(tm);
    // ls writes exactly one blank after the time or year: the blanks after
    // that are the name's own.
    while (*p && !IsBlank(*p))
        ++p;
    if (*p) ++p;
    name = p;
    return true;
}

bool ParseListDate(const char* text, std::time_t& time, const char*& name) {
    std::time_t t = std::time(nullptr);
    std::tm now{};
    localtime_r(&t, &now);
    return ParseListDate(text, time, name, now);
}

bool ParseListLine(const std::string& raw, FileEntry& entry) {
    std::string line = raw.substr(0, raw.find_first_of("\r\n"));
    if (line.size() <= 9 || line.find('\0') != std::string::npos) return false;
    const char* start = line.c_str();
    const char* f4 = NextField(NextField(NextField(start)));
    const char* f5 = NextField(f4);
    const char* sizeField = f4;
    const char* date = f5;
    if (IsDigit(*f5)) { // a group column is there
        sizeField = f5;
        date = NextField(f5);
    }
    errno = 0;
    long long size = std::strtoll(sizeField, nullptr, 10);
    // A size past 64 bits is no size: the entry would claim the largest one.
    if (errno == ERANGE) return false;
    std::time_t t = 0;
    const char* namePos = nullptr;
    if (!ParseListDate(date, t, namePos)) {
        std::printf("error getting time %s\n", date);
        return false;
    }
    std::string name(namePos);
    char kind = line[0];
    if (kind == 'l') {
        std::size_t arrow = name.find(" ->");
        if (arrow != std::string::npos) name.resize(arrow);
    }
    // The name becomes a local path in downloads: nothing that leads out of
    // the target directory.
    if (!SafeName(name)) return false;
    entry = FileEntry{};
    entry.isLink = kind == 'l';
    entry.isDir = kind == 'd';
    entry.size = (entry.isLink || entry.isDir || size < 0) ? 0 : size;
    entry.time = t;
    entry.name = entry.isDir ? name + "/" : name;
    return true;
}

int SortMode(int sorting, int order) {
    return (sorting == 2 ? 2 : 0) + (order == 1 ? 1 : 0);
}

void SortEntries(std::vector<FileEntry>& entries, int mode) {
    if (entries.size() <= 2 || mode < 0 || mode > 3) return;
    auto first = entries.begin() + 2;
    switch (mode) {
    case 0:
        std::sort(first, entries.end(),
                  [](const FileEntry& a, const FileEntry& b) { return a.name < b.name; });
        break;
    case 1:
        std::sort(first, entries.end(),
                  [](const FileEntry& a, const FileEntry& b) { return b.name < a.name; });
        break;
    case 2:
        std::sort(first, entries.end(),
                  [](const FileEntry& a, const FileEntry& b) { return a.time < b.time; });
        break;
    default:
        std::sort(first, entries.end(),
                  [](const FileEntry& a, const FileEntry& b) { return b.time < a.time; });
        break;
    }
}

namespace {

bool LocaleIsUtf8() {
    const char* value = nullptr;
    for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        value = std::getenv(name);
        if (value && *value) break;
    }
    if (!value) return false;
    std::string v;
    for (const char* p = value; *p; ++p)
        if (*p != '-') v += char(std::tolower(static_cast<unsigned char>(*p)));
    return v.find("utf8") != std::string::npos;
}

} // namespace

std::string DisplayName(const std::string& name) {
    if (!LocaleIsUtf8()) return name;
    std::string shown;
    const auto* p = reinterpret_cast<const unsigned char*>(name.data());
    const auto* end = p + name.size();
    while (p < end) {
        unsigned c = *p;
        int more = c < 0x80             ? 0
                   : (c & 0xE0) == 0xC0 ? 1
                   : (c & 0xF0) == 0xE0 ? 2
                   : (c & 0xF8) == 0xF0 ? 3
                                        : -1;
        unsigned code = more == 0 ? c : more == 1 ? c & 0x1F : more == 2 ? c & 0x0F : c & 0x07;
        bool good = more >= 0 && end - p > more;
        for (int i = 1; good && i <= more; ++i) {
            if ((p[i] & 0xC0) != 0x80) good = false;
            code = code << 6 | (p[i] & 0x3F);
        }
        // Overlong forms are no UTF-8 either.
        static const unsigned kLeast[] = {0, 0x80, 0x800, 0x10000};
        if (good && code < kLeast[more]) good = false;
        if (!good) {
            shown += '?';
            ++p;
            continue;
        }
        p += more + 1;
        bool control = code < 0x20 || (code >= 0x7F && code < 0xA0);
        shown += code <= 0xFF && !control ? char(code) : '?';
    }
    return shown;
}

std::string ListRowText(const FileEntry& entry, bool noCrop) {
    char date[30] = "";
    if (entry.time != 0) {
        std::tm tm{};
        std::time_t t = entry.time;
        if (localtime_r(&t, &tm)) std::strftime(date, sizeof date, "%b %d %Y %I:%M%p", &tm);
    }
    char size[32];
    if (entry.isDir)
        std::snprintf(size, sizeof size, "%-9s", "<DIR>");
    else if (entry.isLink)
        std::snprintf(size, sizeof size, "%-9s", "<LINK>");
    else
        std::snprintf(size, sizeof size, "%9lld", static_cast<long long>(entry.size));
    std::string row;
    const std::string name = DisplayName(entry.name);
    if (name.size() <= 28) {
        row = name + std::string(29 - name.size(), ' ') + size + "  " + date + "   ";
    } else if (noCrop) {
        row = name + "\t" + size + "   " + date + "   ";
    } else {
        std::string cut = name.substr(0, 25) + "...";
        row = cut + std::string(29 - cut.size(), ' ') + size + "  " + date + "   ";
    }
    return row;
}
