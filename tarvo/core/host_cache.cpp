// Per-host cache lists and their file (see host_cache.h).
#include "host_cache.h"

#include "atomic_file.h"
#include "fatal.h"
#include "prefs.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <list>
#include <memory>

namespace tarvo {

namespace {

// Keeps the cache in one list of hosts, each with a list of texts per kind, the latest use at the
// front of both. A use is recorded through add_to_cache, which also trims the lists to the size
// preferences. Reading the file replays its lines through the same method, so the preferences must
// be loaded first. The retrieval methods copy items out and leave the order alone. User lists pass
// through the "host   (user)" form, which parse_host_user_entry takes apart again.
struct CachedHost {
    std::string host;
    // Most recent first.
    std::array<std::list<std::string>, NUM_CACHE_KINDS> items;
};

// Most recent first.
std::list<CachedHost> hosts;

// Indexed by CacheKind, as is kind_sizes below, so both must stay in enum order. The keys are also
// the words of the cache file, and must hold no blank, since the reader ends a key at the first
// one.
const char* const kind_keys[NUM_CACHE_KINDS] = {"Dir:", "Wildcard:", "Quote:", "User:"};
const int kind_sizes[NUM_CACHE_KINDS] = {PREF_Directory_Cache_Size, PREF_Wildcard_Cache_Size,
                                         PREF_Quote_Cache_Size, PREF_User_Cache_Size};

// A negative preference counts as 0; cast directly it would become a huge size and the trimming
// loops would drop nothing.
size_t limit(int id) {
    int v = pref_int(id);
    return v < 0 ? 0 : static_cast<size_t>(v);
}

// Splicing relinks the node without copying it. Without a match the list stays as it was, so
// callers look at the front afterwards.
template <typename List, typename Pred> void move_to_front(List& list, Pred match) {
    auto it = std::find_if(list.begin(), list.end(), match);
    if (it != list.end()) list.splice(list.begin(), list, it);
}

std::vector<std::string> finish(std::vector<std::string> v, bool sorted) {
    if (sorted) std::sort(v.begin(), v.end());
    return v;
}

} // namespace

void add_to_cache(int kind, const std::string& host, const std::string& text) {
    if (kind < 0 || kind >= NUM_CACHE_KINDS) return;
    move_to_front(hosts, [&](const CachedHost& h) { return h.host == host; });
    // A known host has just been moved to the front, so another name there means the host is new.
    if (hosts.empty() || hosts.front().host != host) hosts.push_front(CachedHost{host, {}});
    // One host stays even with a limit of 0, because hosts.front() is used below.
    while (hosts.size() > limit(PREF_Host_Cache_Size) && hosts.size() > 1)
        hosts.pop_back();
    auto& list = hosts.front().items[kind];
    move_to_front(list, [&](const std::string& s) { return s == text; });
    if (list.empty() || list.front() != text) list.push_front(text);
    // With a limit of 2, adding c to [b, a] leaves [c, b]; a limit of 0 drops the new text as
    // well.
    while (list.size() > limit(kind_sizes[kind]))
        list.pop_back();
}

std::vector<std::string> retrieve_cache(int kind, const std::string& host, bool sorted) {
    if (kind < 0 || kind >= NUM_CACHE_KINDS) return {};
    for (const auto& h : hosts)
        if (h.host == host) return finish({h.items[kind].begin(), h.items[kind].end()}, sorted);
    return {};
}

std::vector<std::string> retrieve_hostuser_cache(bool sorted) {
    std::vector<std::string> out;
    for (const auto& h : hosts)
        for (const auto& u : h.items[CACHE_USER])
            out.push_back(h.host + "   (" + u + ")");
    return finish(out, sorted);
}

void clear_cache() {
    hosts.clear();
}

std::string cache_file_name() {
    const char* home = std::getenv("HOME");
    return std::string(home ? home : "") + "/.tarvocache";
}

std::string cache_file_text() {
    std::string out;
    // Hosts and items go out oldest first: [c, b, a] is written as a, b, c, and the reader,
    // putting each one at the front, ends with [c, b, a] again.
    for (auto h = hosts.rbegin(); h != hosts.rend(); ++h) {
        out += "Host: " + h->host + "\n";
        for (int k = 0; k < NUM_CACHE_KINDS; ++k)
            for (auto it = h->items[k].rbegin(); it != h->items[k].rend(); ++it)
                out += std::string("   ") + kind_keys[k] + " " + *it + "\n";
    }
    return out;
}

bool write_cache() {
    // Quoted commands and user names are nobody else's business.
    if (write_file_atomically(cache_file_name(), cache_file_text(), 0600)) return true;
    report_warning("Unable to save cache.");
    return false;
}

bool read_cache_from_file() {
    if (!hosts.empty()) return false;
    std::unique_ptr<FILE, int (*)(FILE*)> f(std::fopen(cache_file_name().c_str(), "r"),
                                            &std::fclose);
    if (!f) return true;
    // Pieces of at most 200 characters: the tail of a longer line is read as
    // a line of its own, as the file has always been read.
    char buf[201];
    std::string current;
    bool have_host = false;
    while (std::fgets(buf, sizeof buf, f.get())) {
        size_t n = std::strlen(buf);
        if (n == 0 || buf[n - 1] != '\n') continue;
        std::string line(buf, n - 1);
        size_t b = line.find_first_not_of(" \t");
        if (b == std::string::npos) continue;
        size_t e = line.find_first_of(" \t", b);
        if (e == std::string::npos) continue; // the key ends at the newline: no value
        // In "   Quote: SITE HELP" the key runs from 3 to the blank at 9 and the value starts at
        // 10, so blanks inside the value are kept.
        std::string key = line.substr(b, e - b), value = line.substr(e + 1);
        if (value.empty()) continue;
        if (key == "Host:") {
            current = value;
            have_host = true;
            continue;
        }
        // Items ahead of the first host line belong to no host.
        if (!have_host) continue;
        for (int k = 0; k < NUM_CACHE_KINDS; ++k)
            if (key == kind_keys[k]) add_to_cache(k, current, value);
    }
    return true;
}

// rfind from position 0 tests for a prefix: "ftp@site" counts as anonymous, "ftpadmin" does not.
bool is_anonymous_user(const std::string& user) {
    return user == "anonymous" || user == "ftp" || user.rfind("anonymous@", 0) == 0 ||
           user.rfind("ftp@", 0) == 0;
}

// "alpha   (joe)" gives "alpha", its trailing blanks trimmed, and "joe", which ends at the closing
// parenthesis. The results are written only on success, and either pointer may be null.
int parse_host_user_entry(const std::string& entry, std::string* host, std::string* user) {
    size_t paren = entry.find('(');
    std::string h = entry.substr(0, paren);
    while (!h.empty() && h.back() == ' ')
        h.pop_back();
    if (h.empty() || paren == std::string::npos) return -1;
    size_t b = entry.find_first_not_of(" ()", paren);
    if (b == std::string::npos) return -1;
    size_t e = entry.find_first_of(" ()", b);
    std::string u = entry.substr(b, e == std::string::npos ? std::string::npos : e - b);
    if (u.empty()) return -1;
    if (host) *host = h;
    if (user) *user = u;
    return 0;
}

std::vector<std::string> host_user_entries(bool anonymous) {
    std::vector<std::string> out;
    for (const auto& e : retrieve_hostuser_cache(pref_int(PREF_Sort_Caches) != 0)) {
        std::string user;
        if (parse_host_user_entry(e, nullptr, &user) == 0 && is_anonymous_user(user) == anonymous)
            out.push_back(e);
    }
    return out;
}

void add_to_cache(const std::string& host, const std::string& user) {
    add_to_cache(CACHE_USER, host, user);
}

std::vector<std::string> directory_cache(const std::string& host) {
    return retrieve_cache(CACHE_DIRECTORY, host, false);
}

void add_directory_to_cache(const std::string& host, const std::string& dir) {
    if (dir.empty()) return;
    add_to_cache(CACHE_DIRECTORY, host, dir);
}

} // namespace tarvo
