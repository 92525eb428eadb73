// The site list: sorted by nickname in memory, stored as version 104 with
// NUL-terminated strings; the older format of whole 1536-byte records is
// still read, after a backup copy.
#include "site_manager.h"

#include "local_side.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sys/stat.h>

namespace {

// Keeps the sites in one vector, ordered by nickname, and moves them between memory and a file.
// ReadSiteList looks at the leading version word: a match goes to the reader of NUL-terminated
// strings, while anything else is copied aside and, unless empty, tried as fixed-size records.
// Both ways add through InsertSite, which keeps the order and refuses duplicates. The list, the
// position of NextSite and the problem text are shared by all callers, and a file that opens
// replaces the list held before.
std::vector<SiteRecord> g_sites;
// Index of the site NextSite hands out next. Inserting or removing a site does not adjust it, so
// the list should stay unchanged during a walk.
std::size_t g_next = 0;
// What was wrong with the file the last read took, or empty.
std::string g_problem;

void PutWord(std::string& out, std::uint32_t v) {
    // Low byte first on any machine: 104 becomes the bytes 104, 0, 0, 0.
    for (int i = 0; i < 4; ++i)
        out += char((v >> (8 * i)) & 0xff);
}

std::int32_t GetWord(const unsigned char* p) {
    // Each byte is widened to unsigned before the shift, since a high byte shifted by 24 as an int
    // could overflow.
    return std::int32_t(std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
                        std::uint32_t(p[3]) << 24);
}

bool ReadWord(FILE* f, std::int32_t& v) {
    unsigned char b[4];
    if (std::fread(b, 1, 4, f) != 4) return false;
    v = GetWord(b);
    return true;
}

// One string up to and including its NUL (or the end of the file); a string
// longer than its field is cut to fit.  False when the file ended first.
template <std::size_t N> bool ReadString(FILE* f, char (&field)[N]) {
    std::size_t n = 0;
    int ch;
    // Bytes that no longer fit are still read, so the next string starts in the right place: of a
    // 300-byte login 254 are kept and the password follows correctly.
    while ((ch = std::fgetc(f)) != EOF && ch != 0)
        if (n < N - 1) field[n++] = char(ch);
    field[n] = 0;
    return ch != EOF;
}

template <std::size_t N> void PutString(std::string& out, const char (&field)[N]) {
    out.append(field, strnlen(field, N));
    out += '\0';
}

template <std::size_t N> void TakeField(char (&field)[N], const unsigned char* p) {
    // The source must hold N bytes. The last one gives way to a NUL, so a field that filled its
    // space loses one character.
    std::memcpy(field, p, N);
    field[N - 1] = 0;
}

bool AtEnd(FILE* f) {
    int ch = std::fgetc(f);
    if (ch == EOF) return true;
    std::ungetc(ch, f);
    return false;
}

} // namespace

// Scans for the first nickname that is greater and inserts before it. The order is by byte, so
// "Zoo" comes before "abc". An equal nickname leaves the list as it was, so of two such records in
// a file the first wins. Inserting may move the vector, which ends the life of pointers from
// NextSite.
bool InsertSite(const SiteRecord& record) {
    auto it = g_sites.begin();
    for (; it != g_sites.end(); ++it) {
        int cmp = std::strcmp(it->nickname, record.nickname);
        if (cmp == 0) return false;
        if (cmp > 0) break;
    }
    g_sites.insert(it, record);
    return true;
}

bool FindSite(const std::string& nickname, SiteRecord& record) {
    for (const auto& s : g_sites)
        if (nickname == s.nickname) {
            record = s;
            return true;
        }
    return false;
}

bool RemoveSite(const std::string& nickname) {
    for (auto it = g_sites.begin(); it != g_sites.end(); ++it)
        if (nickname == it->nickname) {
            // Passwords do not linger in freed memory.
            explicit_bzero(static_cast<void*>(&*it), sizeof(SiteRecord));
            g_sites.erase(it);
            return true;
        }
    return false;
}

void FreeSiteList() {
    // clear() alone would leave the bytes in the vector's storage, and explicit_bzero is a wipe
    // the optimizer may not drop.
    for (auto& s : g_sites)
        explicit_bzero(static_cast<void*>(&s), sizeof s);
    g_sites.clear();
    g_next = 0;
}

const SiteRecord* NextSite(bool first) {
    if (first) g_next = 0;
    if (g_next >= g_sites.size()) return nullptr;
    // The pointer holds only until the list changes. After the last site each call gives null
    // until one asks for the front again.
    return &g_sites[g_next++];
}

const std::vector<SiteRecord>& Sites() {
    return g_sites;
}

std::optional<std::string> BackupSiteList(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A backup that holds more than this file is kept: it may be the good
    // list from before the damage.
    std::string target = path + ".bak";
    struct stat st;
    // With a .bak of 4000 bytes and a file of 1200, the copy goes to .bad; at equal sizes .bak is
    // overwritten.
    if (stat(target.c_str(), &st) == 0 && std::uintmax_t(st.st_size) > data.size())
        target = path + ".bad";
    if (!ReplaceFile(target, data, 0600)) return std::nullopt;
    return target;
}

const std::string& SiteListProblem() {
    return g_problem;
}

int ReadOldSiteList(const std::string& path) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return 0;
    FreeSiteList();
    int count = 0;
    unsigned char b[sizeof(SiteRecord)];
    std::size_t n;
    // Only whole records are taken. A file of 3082 bytes gives two and leaves n at 10, which is
    // reported below.
    while ((n = std::fread(b, 1, sizeof b, f)) == sizeof b) {
        SiteRecord r;
        // Each offset is the previous one plus that field's size: 4 + 255 = 259, and so on up to
        // 1279 + 250 = 1529 for the port. The spare byte at 1535 is not read.
        r.systemType = GetWord(b);
        TakeField(r.login, b + 4);
        TakeField(r.password, b + 259);
        TakeField(r.host, b + 514);
        TakeField(r.directory, b + 769);
        TakeField(r.comment, b + 1024);
        TakeField(r.nickname, b + 1279);
        TakeField(r.port, b + 1529);
        InsertSite(r);
        // Counts records read, including those InsertSite refused, so the result can exceed the
        // size of the list.
        ++count;
    }
    if (n > 0 || !std::feof(f)) {
        g_problem = "not at end of file, sitelist file may be from older version";
        std::printf("%s\n", g_problem.c_str());
    }
    std::memset(b, 0, sizeof b);
    std::fclose(f);
    return count;
}

namespace {

int ReadCurrentSiteList(FILE* f) {
    // The caller has already consumed the version word; the next byte must be the NUL that
    // WriteSiteList puts there.
    if (std::fgetc(f) != 0) {
        g_problem = "non null marker in sitelist file";
        std::printf("%s\n", g_problem.c_str());
        return 0;
    }
    int count = 0;
    SiteRecord r;
    bool whole = true;
    while (whole && !AtEnd(f)) {
        // AtEnd saw at least one byte, so a failure here normally means that one to three stray
        // bytes end the file.
        if (!ReadWord(f, r.systemType)) {
            whole = false;
            break;
        }
        // The order must match WriteSiteList, as nothing in the file names the fields. The chain
        // stops at the first string the file ends in.
        whole = ReadString(f, r.login) && ReadString(f, r.password) && ReadString(f, r.host) &&
                ReadString(f, r.directory) && ReadString(f, r.comment) &&
                ReadString(f, r.nickname) && ReadString(f, r.port);
        // A record the file ends inside is not a site.
        if (!whole) break;
        InsertSite(r);
        ++count;
        // Without the reset, a shorter string would leave the tail of the previous site's value
        // behind its NUL, and the copy in the list would carry it.
        r = SiteRecord{};
    }
    explicit_bzero(static_cast<void*>(&r), sizeof r);
    if (!whole || !AtEnd(f)) {
        g_problem = "not at end of file, sitelist fatal";
        std::printf("%s\n", g_problem.c_str());
    }
    return count;
}

} // namespace

int ReadSiteList(const std::string& path) {
    g_problem.clear();
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return 0;
    FreeSiteList();
    std::int32_t version = 0;
    if (!ReadWord(f, version) || version != kSiteListVersion) {
        // Must be asked before the file is closed. Only a file without a single byte counts as
        // empty; one of two bytes goes on to the old reader.
        bool empty = std::ftell(f) == 0 && std::feof(f);
        std::fclose(f);
        // The copy is made before the old format is read, because the next save replaces the file
        // with the current format. It is made even when reading then goes well, but is mentioned
        // only if there was a problem.
        std::optional<std::string> kept = BackupSiteList(path);
        int count = empty ? 0 : ReadOldSiteList(path);
        if (empty) g_problem = "the sitelist file is empty";
        if (!g_problem.empty()) g_problem += "; a copy is kept as " + kept.value_or("(none)");
        return count;
    }
    int count = ReadCurrentSiteList(f);
    std::fclose(f);
    if (!g_problem.empty())
        g_problem += "; a copy is kept as " + BackupSiteList(path).value_or("(none)");
    return count;
}

bool WriteSiteList(const std::string& path) {
    std::string data;
    PutWord(data, std::uint32_t(kSiteListVersion));
    // The marker byte ReadCurrentSiteList checks for; an empty list is thus a file of five bytes.
    data += '\0';
    for (const auto& s : g_sites) {
        PutWord(data, std::uint32_t(s.systemType));
        PutString(data, s.login);
        PutString(data, s.password);
        PutString(data, s.host);
        PutString(data, s.directory);
        PutString(data, s.comment);
        PutString(data, s.nickname);
        PutString(data, s.port);
    }
    // Readable by the owner only, since the passwords are stored as they are.
    bool ok = ReplaceFile(path, data, 0600);
    std::fill(data.begin(), data.end(), '\0');
    return ok;
}
