// In-memory host/user and directory lists (see host_cache.h).
#include "host_cache.h"

#include "prefs.h"

#include <algorithm>
#include <map>

namespace tarvo {

namespace {

std::vector<std::string> host_users;
std::map<std::string, std::vector<std::string>> dirs;

void push_front_unique(std::vector<std::string>& list, const std::string& item, size_t limit) {
    list.erase(std::remove(list.begin(), list.end(), item), list.end());
    list.insert(list.begin(), item);
    if (list.size() > limit) list.resize(limit);
}

std::vector<std::string> ordered(std::vector<std::string> list) {
    if (pref_int(PREF_Sort_Caches)) std::sort(list.begin(), list.end());
    return list;
}

} // namespace

bool is_anonymous_user(const std::string& user) {
    return user == "anonymous" || user == "ftp" || user.rfind("anonymous@", 0) == 0 ||
           user.rfind("ftp@", 0) == 0;
}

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
    for (const auto& e : host_users) {
        std::string user;
        if (parse_host_user_entry(e, nullptr, &user) == 0 && is_anonymous_user(user) == anonymous)
            out.push_back(e);
    }
    return ordered(out);
}

void add_to_cache(const std::string& host, const std::string& user) {
    push_front_unique(host_users, host + "   (" + user + ")",
                      static_cast<size_t>(pref_int(PREF_Host_Cache_Size)) * 2);
}

std::vector<std::string> directory_cache(const std::string& host) {
    auto it = dirs.find(host);
    if (it == dirs.end()) return {};
    return it->second;
}

void add_directory_to_cache(const std::string& host, const std::string& dir) {
    if (dir.empty()) return;
    push_front_unique(dirs[host], dir, static_cast<size_t>(pref_int(PREF_Directory_Cache_Size)));
}

} // namespace tarvo
