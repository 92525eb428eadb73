// Preference table, reader and writer (see prefs.h).
#include "prefs.h"

#include "atomic_file.h"
#include "fatal.h"

#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace tarvo {

namespace {

// Holds the preferences in one table indexed by PrefId and keeps them in a text file of "Name:
// value" lines. Reading sets the defaults first, lets accepted lines override them, and notes the
// order in which they came; saving writes the lines back in that same order. The order list is
// filled by read_prefs_from_file, so that call has to come before save_prefs or pref_at_position.
// A flag records unsaved changes until a save succeeds.
const std::vector<PrefChoice> yes_no = {{"Yes", 1}, {"No", 0}};
// Choice words must contain no blank, because the reader ends a value at the first blank or tab.
const std::vector<PrefChoice> unsafe = {{"Yes(Unsafe)", 1}, {"No(Safe)", 0}};

// The initializers here and in the two helpers below are positional and must follow the field
// order of Preference. The value stays 0 until set_defaults looks up the default word.
Preference option(const char* name, const char* help, const char* def,
                  std::vector<PrefChoice> choices = yes_no) {
    return Preference{name, PREF_OPTION, help, def, std::move(choices), nullptr, 0, 0,
                      0,    0,           {},   -1};
}
Preference string(const char* name, const char* help, const char* def) {
    return Preference{name, PREF_STRING, help, nullptr, {}, def, 0, 0, 0, 0, {}, -1};
}
// Both bounds are inclusive: the reader accepts lo and hi themselves.
Preference integer(const char* name, const char* help, int def, int lo, int hi) {
    return Preference{name, PREF_INTEGER, help, nullptr, {}, nullptr, def, lo, hi, 0, {}, -1};
}

// The row order must match PrefId, since pref() uses the id as an index; a row out of place would
// give callers another preference's value. The table is built at the first call and then shared,
// so references into it stay valid as long as no row is added or removed.
std::vector<Preference>& table() {
    static std::vector<Preference> t = {
        option("Add_To_Cache",
               "Yes: newly referenced directories, wildcards, quoted commands\n"
               "and host/user pairs are remembered in the per-host caches.",
               "Yes"),
        string("Anonymous_Ftp_Password",
               "Initial text of the password field of the\n"
               "\"Connect to Anonymous\" dialog (usually your mail address).",
               "user@host"),
        option("Beep_When_Ops_Done",
               "Yes: ring the bell when a set of deletions, moves, quoted\n"
               "commands or transfers completes.",
               "No"),
        option("Diagnostics",
               "Amount of detail in the diagnostics log: Quiet shows errors only,\n"
               "Normal also success messages, Verbose also server replies, Debug\n"
               "also the commands sent and other diagnostics.",
               "Normal", {{"Quiet", 0}, {"Verbose", 2}, {"Normal", 1}, {"Debug", 3}}),
        integer("Directory_Cache_Size", "Number of directories remembered per host.", 15, 1, 30),
        option("Enhance_Colors",
               "Yes: lists and text fields take the scroll bars' trough colour as\n"
               "background on colour displays (applies to windows made later).",
               "No"),
        option("Enter_Dir_Upon_Creation",
               "Yes: after \"Make Directory\" the pane changes into the new directory.", "Yes"),
        integer("Host_Cache_Size", "Number of hosts remembered.", 10, 1, 30),
        string("Initial_Logfile_Name",
               "File name proposed by \"Save Log...\"; a name not beginning with \"/\"\n"
               "is taken relative to the home directory.",
               "tarvo.log"),
        option("Initial_Transfer_Mode",
               "Transfer mode set when the program starts (read at start only).", "Binary",
               {{"ASCII", 0}, {"Binary", 1}}),
        option("Initial_Wildcard_Mode",
               "Mode of the wildcard dialog when it is first shown: replace the\n"
               "selection or add to it.",
               "Replace", {{"Replace", 0}, {"Add", 1}}),
        option("Inquire_On_Copy", "Yes: confirm transfers before they start.", "Yes"),
        option("Inquire_On_Delete", "Yes: confirm deletions before they start.", "Yes"),
        option("Inquire_On_Move", "Yes: confirm moves before they start.", "Yes"),
        option("Inquire_On_Quote", "Yes: confirm quoted commands that name selected entries.",
               "Yes"),
        option("Left_Auto_Local_Login", "Yes: connect the left pane to the local host at start.",
               "Yes"),
        integer("Max_Ftp_Retries", "Retries after a temporary server failure.", 3, 0, 10),
        integer("Max_Time_For_Ftp_Reply",
                "Seconds to wait for a server reply before the connection\n"
                "counts as broken.",
                60, 30, 300),
        option("Preserve_Vms_Ver_Nums",
               "Yes: keep VMS version numbers when transferring from a VMS server.", "No"),
        option("Print_Password_In_Debug",
               "Kept for older preference files.  Passwords are never shown in\n"
               "the diagnostics log.",
               "No"),
        integer("Quote_Cache_Size", "Number of quoted commands remembered per host.", 10, 1, 30),
        string("Quote_Placeholder", "Text that stands for each selected entry in a quoted command.",
               "<>"),
        option("Recursive_Delete_Enabled",
               "Yes: makes \"Recursively Delete Selected Entry(s)...\" available.", "No"),
        option("Right_Auto_Local_Login", "Yes: connect the right pane to the local host at start.",
               "No"),
        option("Sort_Caches",
               "Yes: remembered items are shown sorted instead of most recent first.", "No"),
        option("Sort_Long_Lists_By_Date",
               "Yes: long directory lists are sorted by modification time, newest\n"
               "first (not every server supports this).",
               "No(Safe)", unsafe),
        option("Store_Unique", "Yes: uploads ask the server to store under a unique name.", "No"),
        option("Symbols_On_Dir_Entries",
               "Yes: listings carry a type symbol after each name (\"/\" directory,\n"
               "\"*\" executable, \"@\" symbolic link, \"=\" socket); not every server\n"
               "supports this.",
               "No(Safe)", unsafe),
        option("Use_Last_Dir_At_Login",
               "Yes: after login, re-enter the most recently used directory of the host.", "No"),
        integer("User_Cache_Size", "Number of user names remembered per host.", 10, 1, 30),
        integer("Wildcard_Cache_Size", "Number of wildcard expressions remembered per host.", 10, 1,
                30),
    };
    return t;
}

// The inverse of file_position: if order[0] is 24, the preference with id 24 has file position 0.
std::vector<int> order; // position -> preference
bool changed_flag = false;

// False when an option's default is none of its choices.
bool set_defaults() {
    for (auto& p : table()) {
        // Marks the preference as not yet placed; read_prefs_from_file later looks for this mark
        // to find those the file did not set.
        p.file_position = -1;
        switch (p.kind) {
        case PREF_OPTION: {
            bool found = false;
            for (auto& c : p.choices)
                if (std::strcmp(c.word, p.default_word) == 0) {
                    p.value = c.value;
                    found = true;
                }
            if (!found) return false;
            break;
        }
        case PREF_STRING:
            p.text = p.default_text;
            break;
        case PREF_INTEGER:
            p.value = p.default_int;
            break;
        }
    }
    return true;
}

// Decimal integer: optional sign and at least one digit; what follows the
// digits is ignored.  False for no number or one that does not fit.
bool parse_int(const std::string& s, int& out) {
    size_t i = 0;
    bool neg = false;
    // Remembers a minus and steps over one sign at most, so "+-5" is refused by the digit test
    // that follows.
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) neg = s[i++] == '-';
    if (i >= s.size() || !std::isdigit(static_cast<unsigned char>(s[i]))) return false;
    long long v = 0;
    for (; i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])); ++i) {
        v = v * 10 + (s[i] - '0');
        // Checked after each digit, so v cannot overflow however long the number is. The limit
        // applies before the sign: "-12abc" gives -12, but "-2147483648" is refused although it
        // would fit an int.
        if (v > INT_MAX) return false;
    }
    out = static_cast<int>(neg ? -v : v);
    return true;
}

// Applies one line (without its newline); the preference it set, or -1.
// `seen` marks the keys met so far: only the first line of a key counts,
// even when its value was refused.
int accept_line(const std::string& line, std::vector<bool>& seen) {
    size_t colon = line.find(':');
    // The key is everything before the first colon, compared exactly: leading blanks or another
    // letter case make it unknown.
    std::string key = line.substr(0, colon);
    if (colon == std::string::npos) return -1;
    size_t b = line.find_first_not_of(" \t", colon + 1);
    if (b == std::string::npos) return -1;
    // The value is a single word: "Diagnostics: Debug now" yields "Debug", and the rest of the
    // line is ignored.
    size_t e = line.find_first_of(" \t", b);
    std::string value = line.substr(b, e == std::string::npos ? std::string::npos : e - b);
    auto& t = table();
    for (size_t id = 0; id < t.size(); ++id) {
        Preference& p = t[id];
        if (key != p.name) continue;
        if (seen[id]) return -1;
        // Set before the value is examined, so a bad first line also blocks a good second one for
        // the same key, and the default stays in force.
        seen[id] = true;
        switch (p.kind) {
        case PREF_OPTION:
            for (auto& c : p.choices)
                if (value == c.word) {
                    p.value = c.value;
                    return static_cast<int>(id);
                }
            return -1;
        case PREF_STRING:
            p.text = value;
            return static_cast<int>(id);
        case PREF_INTEGER: {
            int v;
            // An out-of-range number is refused, not clamped: with bounds 1 and 30, "31" leaves
            // the default in place.
            if (!parse_int(value, v) || v < p.minimum || v > p.maximum) return -1;
            p.value = v;
            return static_cast<int>(id);
        }
        }
    }
    return -1;
}

} // namespace

std::string initialize_prefs() {
    auto& t = table();
    const char* bug = "Programming bug in initialize_prefs()";
    // Ids index the table directly, so a row without its enum entry, or the reverse, has to stop
    // the program here. Only the count is compared, not the order of the rows.
    if (t.size() != NUM_PREFS) return bug;
    for (auto& p : t) {
        if (p.kind == PREF_OPTION && (p.choices.empty() || p.choices.size() > 4)) return bug;
    }
    return {};
}

// Without HOME the name becomes "/.tarvorc", in the root directory.
std::string prefs_file_name() {
    const char* home = std::getenv("HOME");
    return std::string(home ? home : "") + "/.tarvorc";
}

// A negative id turns into a huge index when cast, so at() throws std::out_of_range for it just as
// for an id past the end.
Preference& pref(int id) {
    return table().at(static_cast<size_t>(id));
}
int pref_int(int id) {
    return pref(id).value;
}
// Looked up at each call, so a changed preference applies from the next reply on.
int reply_time() {
    return pref_int(PREF_Max_Time_For_Ftp_Reply);
}
const std::string& pref_text(int id) {
    return pref(id).text;
}
// Throws std::out_of_range for a position outside the list, which includes every position before
// the preferences have been read.
int pref_at_position(int position) {
    return order.at(static_cast<size_t>(position));
}
bool prefs_changed() {
    return changed_flag;
}
void set_prefs_changed() {
    changed_flag = true;
}

// "Max_Ftp_Retries" becomes "Max Ftp Retries"; the table keeps the underscored name, which is the
// key used in the file.
std::string pref_label(int id) {
    std::string s = pref(id).name;
    for (auto& c : s)
        if (c == '_') c = ' ';
    return s;
}

std::string read_prefs_from_file() {
    // Defaults go in before the file is opened, so a missing file or a refused line leaves a
    // usable value behind.
    if (!set_defaults()) return "Bug in read_prefs_from_file()";
    auto& t = table();
    int next = 0;
    std::vector<int> accepted_order;
    std::vector<bool> seen(t.size(), false);
    if (FILE* f = std::fopen(prefs_file_name().c_str(), "r")) {
        // fgets stores at most 100 characters here, newline included, so the longest line that
        // counts has 99 characters before its newline.
        char chunk[101];
        bool in_long_line = false;
        while (std::fgets(chunk, sizeof chunk, f)) {
            size_t n = std::strlen(chunk);
            bool complete = n > 0 && chunk[n - 1] == '\n';
            // An over-long line counts for nothing, its tail included.
            if (!complete || in_long_line) {
                // A line of 250 characters arrives as pieces of 100, 100 and 50 plus newline. The
                // first two set the flag, and the third clears it but is still skipped, so its
                // text is not taken for a line of its own.
                in_long_line = !complete;
                continue;
            }
            std::string line(chunk, n - 1);
            int id = accept_line(line, seen);
            if (id < 0) continue;
            // Positions count accepted lines only, so skipped lines leave no gaps in the
            // numbering.
            t[static_cast<size_t>(id)].file_position = next++;
            accepted_order.push_back(id);
        }
        std::fclose(f);
    }
    bool rewrite = false;
    // Preferences the file did not set follow in table order. If it set only ids 24 and 26, these
    // hold positions 0 and 1, the other 29 take 2 to 30, and the file is rewritten in full.
    for (size_t id = 0; id < t.size(); ++id) {
        if (t[id].file_position != -1) continue;
        t[id].file_position = next++;
        accepted_order.push_back(static_cast<int>(id));
        rewrite = true;
    }
    // Has to be assigned before the save below, which walks this list.
    order = accepted_order;
    if (rewrite && save_prefs() != 0) return "Unable to save user preferences.";
    return {};
}

// The whole text is built in memory first, so an option value without a matching word returns -1
// before the file is touched.
int save_prefs() {
    std::string out;
    for (int id : order) {
        const Preference& p = pref(id);
        out += p.name;
        out += ": ";
        switch (p.kind) {
        case PREF_OPTION: {
            const char* word = nullptr;
            // Searched by value because the choices need not be in numeric order: Diagnostics
            // lists Verbose, with value 2, before Normal, with value 1.
            for (auto& c : p.choices)
                if (c.value == p.value) word = c.word;
            if (!word) {
                report_warning("Bug in save_prefs() - Contact programmer");
                return -1;
            }
            out += word;
            break;
        }
        case PREF_STRING:
            out += p.text;
            break;
        case PREF_INTEGER:
            out += std::to_string(p.value);
            break;
        }
        out += "\n";
    }
    if (!write_file_atomically(prefs_file_name(), out, 0600)) return -1;
    // Cleared only after the write succeeded, so after a failed save the changes still count as
    // unsaved.
    changed_flag = false;
    return 0;
}

} // namespace tarvo
