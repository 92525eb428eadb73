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

// The type letter ('d', 'l', '-' ...) of the entry `name` in the lines of
// a Unix-style long listing, or 0 when no line names it.
char long_list_type(const StringArray& lines, const std::string& name);

// What a tree walk finds at one entry.  A symbolic link is an entry of the
// tree, never a way into another one.
enum WalkKind { WALK_OTHER = 0, WALK_DIRECTORY = 1, WALK_LINK = 2 };

// The long listing of the directory a tree walk stands in, read once.
struct WalkListing {
    bool read = false;
    StringArray lines;
};

// The kind of the entry `name` at `full` inside `parent` of pane `index`:
// locally from lstat, remotely from the parent's long listing; only a server
// whose long listing names no entry is asked with CWD.  R_LOST when the
// connection went.
int walk_entry_kind(int index, WalkListing& listing, const std::string& parent,
                    const std::string& full, const std::string& name);

// A name or listing line as the panes show it.  The fonts are Latin-1, so
// where the locale's encoding is UTF-8 the bytes are read as UTF-8 and each
// character is shown as its Latin-1 letter, "?" standing for a character
// beyond Latin-1, a control and every byte that is no UTF-8.  Elsewhere the
// bytes are shown as they are.  Commands always take the bytes.
std::string pane_display_text(const std::string& bytes);

} // namespace tarvo
