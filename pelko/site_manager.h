// The site record and the in-memory site list with its file: the sites the
// user keeps, and the description of the connection that is open.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The layout is also the record of the older sitelist format, so the field
// sizes are fixed: 1536 bytes in all.
struct SiteRecord {
    std::int32_t systemType = 0;
    char login[255] = {};
    char password[255] = {};
    char host[255] = {};
    char directory[255] = {};
    char comment[255] = {};
    char nickname[250] = {};
    char port[6] = {};
    char spare = 0;
};
static_assert(sizeof(SiteRecord) == 1536, "SiteRecord keeps the file layout");

// Copies text into a fixed field, cut to fit and always NUL-terminated.
template <std::size_t N> void SetField(char (&field)[N], const std::string& text) {
    std::size_t n = text.size() < N - 1 ? text.size() : N - 1;
    text.copy(field, n);
    for (std::size_t i = n; i < N; ++i)
        field[i] = 0;
}

constexpr std::int32_t kSiteListVersion = 104;

int ReadSiteList(const std::string& path);
int ReadOldSiteList(const std::string& path);
// Copies the file to PATH.bak, or to PATH.bad where PATH.bak is larger;
// the name written to, or none.
std::optional<std::string> BackupSiteList(const std::string& path);
// What was wrong with the file the last ReadSiteList took (empty when it was
// read whole), with where a copy of it is kept.
const std::string& SiteListProblem();
bool WriteSiteList(const std::string& path);
bool InsertSite(const SiteRecord& record);
bool FindSite(const std::string& nickname, SiteRecord& record);
bool RemoveSite(const std::string& nickname);
void FreeSiteList();
// Hands out the sites in list order; first starts again at the front.
const SiteRecord* NextSite(bool first);
// The whole list, in order (for callers that fill a list widget at once).
const std::vector<SiteRecord>& Sites();
