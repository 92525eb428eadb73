// The line formats of the scan modes' files: topic files of group scan,
// help topic files and virtual-group files, with the name checks for
// sources that came from outside (fetched files, articles).
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace vonk {

// '*' stands for any run of characters; nothing else is special.
bool scan_match(const char* pattern, const char* name);

// Expands a file name from an entry. Names from outside may use only '~',
// %p and %X: any other escape or a shell metacharacter gives false and the
// entry is bad.
bool scan_filexp(const std::string& name, bool from_outside, std::string& path);

// Reads a file line by line, at most 1019 characters at a time, until the
// callback says stop. False when it cannot be opened.
bool scan_read_lines(const char* path, const std::function<bool(char*)>& line);

// One group-scan entry; type 1 is a newsgroup (added by patterns).
struct sg_ent {
    int type = 0; // 1 group, 2 topic file, 3 group list, 4 virtual group, 5 text
    std::string label;
    std::string target;
    bool removed = false;
};

// Reading state of one topic file into one level.
struct sg_reader {
    bool fetched = false;     // entries begin after "begin group"
    bool started = true;      // entries have begun
    bool begin_seen = false;  // a "begin group" line appeared
    std::string start_label;  // pending label to start at (empty: none)
    bool label_found = true;  // the start label appeared
    std::vector<sg_ent> ents; // the level's entries
    // The group table the patterns are matched against, in .newsrc order.
    const std::vector<std::string>* groups = nullptr;

    sg_reader(bool fetched_file, const std::string& label);
    // False when the file ends at this line.
    bool sg_do_line(char* line);
    void sg_use_pattern(const char* pattern);
    void sg_use_group_line(const char* text);
    // Drops removed entries; prints what the file lacked.
    void finish();
};

// One help topic entry.
struct sh_ent {
    int type = 0; // 1 help text, 2 topic file
    std::string desc;
    std::string file;
};

// Parses one help topic line; appends an entry when it makes one.
void sh_do_line(char* line, std::vector<sh_ent>& ents);

// What one virtual-group line asks for.
struct sv_line {
    enum Kind {
        none,       // nothing to do (ignored, comment, error already printed)
        add_number, // '+' and a number
        add_msgid,  // '+' and a Message-ID
        add_groups, // '+' and patterns
        remove_id,  // '-' and a Message-ID
        remove_groups,
        end_section,
        score_min, // number in `number`, `off` when switched off
        score_max,
        group,
        include,
        filter_all, // filter unread+read
        filter_unread,
        display_all,
        display_unread,
        display_author,
        display_noauthor,
        display_group,
        display_nogroup,
        bad_name, // an include name from outside that is not allowed
    } kind = none;
    std::string desc; // virtual subject
    std::string arg;  // number, Message-ID, patterns, group or file name
    long number = 0;
    bool off = false;
};

// Reading state of one virtual-group file.
struct sv_reader {
    bool from_outside = false; // fetched or an article: names are restricted
    bool in_begin = false;
    bool begin_found = false;
    sv_line sv_do_line(char* line);
};

// The words of a pattern list (separated by blanks or commas).
std::vector<std::string> scan_words(const char* text);

} // namespace vonk
