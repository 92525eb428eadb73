// Backup file names.  Numbered backups are found by reading the directory of
// the destination; the numbers are kept as digit strings so that no backup
// number, however long, can overflow into a name that already exists.
#include "backupfile.h"

#include "argmatch.h"
#include "pathname.h"

#include <cstdlib>
#include <cstring>
#include <dirent.h>

namespace install {

std::string simple_backup_suffix = "~";

namespace {

constexpr std::size_t name_max = 255;

// The digits of "BASE.~DIGITS~", without leading zeros, or "" when name is
// not a numbered backup of base.
std::string backup_number(const char* name, const std::string& base) {
    std::size_t length = std::strlen(name);
    if (length < base.size() + 4) return "";
    if (std::strncmp(name, base.c_str(), base.size()) != 0) return "";
    const char* p = name + base.size();
    if (p[0] != '.' || p[1] != '~') return "";
    p += 2;
    const char* digits = p;
    while (*p >= '0' && *p <= '9')
        ++p;
    if (p == digits || p[0] != '~' || p[1] != '\0') return "";
    while (digits + 1 < p && *digits == '0')
        ++digits;
    return std::string(digits, p);
}

bool number_less(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return a.size() < b.size();
    return a < b;
}

std::string plus_one(std::string number) {
    for (std::size_t i = number.size(); i-- > 0;) {
        if (number[i] != '9') {
            ++number[i];
            return number;
        }
        number[i] = '0';
    }
    return "1" + number;
}

// The highest backup number of base in directory, "0" when there is none.
std::string max_backup_version(const std::string& base, const std::string& directory) {
    DIR* dir = opendir(directory.c_str());
    if (!dir) return "0";
    std::string highest = "0";
    while (struct dirent* entry = readdir(dir)) {
        if (entry->d_ino == 0) continue;
        std::string number = backup_number(entry->d_name, base);
        if (!number.empty() && number_less(highest, number)) highest = number;
    }
    if (closedir(dir) != 0) return "0";
    return highest;
}

} // namespace

std::string find_backup_file_name(const std::string& dest, backup_type type) {
    const char* base_start = last_component(dest.c_str());
    std::string base = base_start;
    std::string directory = dest.substr(0, dest.size() - base.size());
    std::string suffix = simple_backup_suffix;
    if (type == numbered || type == numbered_existing) {
        std::string highest = max_backup_version(base, directory + ".");
        if (type == numbered || highest != "0") suffix = ".~" + plus_one(highest) + "~";
    }
    if (base.size() + suffix.size() <= name_max) return dest + suffix;
    // The name would be too long for the file system: keep as much of the
    // base as fits and mark it with one "~".
    return directory + base.substr(0, std::min(base.size(), name_max - 1)) + "~";
}

std::optional<backup_type> get_version(const char* context, const char* word) {
    static const char* const words[] = {"never", "simple", "nil", "existing", "t", "numbered"};
    static const backup_type types[] = {simple,   simple,  numbered_existing, numbered_existing,
                                        numbered, numbered};
    if (word == nullptr || *word == '\0') return numbered_existing;
    int index = argmatch(word, words, sizeof words / sizeof words[0]);
    if (index < 0) {
        invalid_arg(context, word, index);
        return std::nullopt;
    }
    return types[index];
}

} // namespace install
