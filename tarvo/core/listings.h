// Directory listings of both hosts as arrays of names or lines: the local
// short list from the directory, the long list from /bin/ls, and the remote
// lists through NLST or LIST on a data connection, cleaned per server type.
#pragma once
#include <string>
#include <vector>

namespace tarvo {

using StringArray = std::vector<std::string>;

// Splits listing data into lines at line feeds, dropping carriage returns.
// Lines may be of any length; a last line without a line feed is kept.
class ListingReader {
  public:
    void feed(const char* data, size_t length);
    // The lines so far, with a pending unterminated line when `finished`.
    StringArray take(bool finished);

  private:
    StringArray lines_;
    std::string partial_;
};

int local_short_list(const std::string& directory, StringArray* out, bool symbols);
int local_long_list(const std::string& directory, StringArray* out);
int remote_dir_list(int pane, const std::string& directory, const std::string& command,
                    StringArray* out);
int remote_short_list(int pane, const std::string& directory, StringArray* out, bool symbols);
int remote_long_list(int pane, const std::string& directory, StringArray* out);

// The command each listing sends for a pane's system and server.
std::string short_list_command(int system, int server, bool symbols);
std::string long_list_command(int system, bool by_date);
// The clean-up of a short listing's names (sorted at the end).
void clean_short_listing(int system, int server, bool symbols, StringArray& names);
// Drops "total N" and the lines for the directory itself and its parent.
void clean_long_listing(StringArray& lines);

// Removes a listing's type symbol from the end of an entry name.
void strip_type_symbol(int system, int server, std::string& name);
// False for a listed name that must never become a path or an argument.
bool safe_entry_name(const std::string& name);

} // namespace tarvo
