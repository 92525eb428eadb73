// Per-host cache: the directories, wildcards, quoted commands and users last
// used with each host, most recent first, bounded by the size preferences
// and kept between runs in ~/.tarvocache.
#pragma once
#include <string>
#include <vector>

namespace tarvo {

enum CacheKind { CACHE_DIRECTORY = 0, CACHE_WILDCARD = 1, CACHE_QUOTE = 2, CACHE_USER = 3 };
constexpr int NUM_CACHE_KINDS = 4;

// Records a use: the host and the text move to the front of their lists,
// the least recent fall away beyond the current sizes.  A kind out of range
// records nothing and retrieves nothing.
void add_to_cache(int kind, const std::string& host, const std::string& text);
// The host's items of one kind, most recent first or in byte order.
std::vector<std::string> retrieve_cache(int kind, const std::string& host, bool sorted);
// "host   (user)" for every cached user of every host.
std::vector<std::string> retrieve_hostuser_cache(bool sorted);

std::string cache_file_name();
// Once at start, after the preferences; a missing file leaves it empty.
// False, reading nothing, when a cache is in memory already.
bool read_cache_from_file();
// The lines of the cache file; write_cache puts them in place (mode 0600),
// false after a warning when that fails.
std::string cache_file_text();
bool write_cache();
// Forgets everything (a new run, in tests and the fuzzer).
void clear_cache();

// The connect dialogs' lists: entries whose user is (or is not) anonymous,
// ordered as Sort_Caches says.
std::vector<std::string> host_user_entries(bool anonymous);
void add_to_cache(const std::string& host, const std::string& user);
// Directories of a host, most recent first.
std::vector<std::string> directory_cache(const std::string& host);
void add_directory_to_cache(const std::string& host, const std::string& dir);

bool is_anonymous_user(const std::string& user);
// Splits "host   (user)"; 0, or -1 when either part is missing.
int parse_host_user_entry(const std::string& entry, std::string* host, std::string* user);

} // namespace tarvo
