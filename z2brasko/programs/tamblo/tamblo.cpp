// tamblo: merges the NAME="value" records of a key file into a shell
// configuration file.  A record replaces the first line of the target that
// assigns NAME, or is appended with its comment block; every other line
// stays.  The output is written through a temporary file and a rename,
// under a lock beside the output held from before the target is read, so
// two merges at once both land.
//
// usage: tamblo -x TARGET KEYFILE OUTPUT
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "Z2FileReplace.h"

namespace {

struct Record {
    std::string name;
    std::string line;     // NAME="value"
    std::string comments; // the comment lines before it, each with its line end
};

// The name a line assigns ("NAME=…" after optional blanks), or "".
std::string assignedName(const std::string& line) {
    std::size_t at = line.find_first_not_of(" \t");
    if (at == std::string::npos) return "";
    std::size_t end = at;
    while (end < line.size() &&
           (std::isalnum(static_cast<unsigned char>(line[end])) || line[end] == '_'))
        ++end;
    if (end == at || end >= line.size() || line[end] != '=') return "";
    if (std::isdigit(static_cast<unsigned char>(line[at]))) return "";
    return line.substr(at, end - at);
}

bool readLines(const char* name, std::vector<std::string>& lines, bool missingIsEmpty) {
    std::ifstream in(name);
    if (!in) return missingIsEmpty && errno == ENOENT;
    std::string line;
    while (std::getline(in, line))
        lines.push_back(line);
    return !in.bad();
}

std::vector<Record> readRecords(const std::vector<std::string>& lines) {
    std::vector<Record> records;
    std::string comments;
    for (const std::string& line : lines) {
        if (!line.empty() && line[0] == '#') {
            comments += line + "\n";
            continue;
        }
        std::string name = assignedName(line);
        if (!name.empty()) {
            records.push_back({name, line, comments});
            comments.clear();
        }
    }
    return records;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 5 || std::strcmp(argv[1], "-x") != 0) {
        std::fprintf(stderr, "usage: tamblo -x TARGET KEYFILE OUTPUT\n");
        return 2;
    }
    const char *target = argv[2], *keyFile = argv[3], *output = argv[4];
    Z2FileLock lock(z2LockNameFor(output));
    if (!lock.locked()) {
        std::fprintf(stderr, "tamblo: cannot lock %s: %s\n", z2LockNameFor(output).c_str(),
                     std::strerror(lock.error()));
        return 1;
    }
    std::vector<std::string> lines, keyLines;
    if (!readLines(target, lines, true)) {
        std::fprintf(stderr, "tamblo: cannot read %s: %s\n", target, std::strerror(errno));
        return 1;
    }
    if (!readLines(keyFile, keyLines, false)) {
        std::fprintf(stderr, "tamblo: cannot read %s: %s\n", keyFile, std::strerror(errno));
        return 1;
    }
    for (const Record& r : readRecords(keyLines)) {
        bool replaced = false;
        for (std::string& line : lines) {
            if (assignedName(line) == r.name) {
                line = r.line;
                replaced = true;
                break;
            }
        }
        if (replaced) continue;
        std::istringstream comments(r.comments);
        for (std::string c; std::getline(comments, c);)
            lines.push_back(c);
        lines.push_back(r.line);
        lines.push_back("");
    }
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    if (!z2ReplaceFile(output, text, 0644)) {
        std::fprintf(stderr, "tamblo: cannot write %s: %s\n", output, std::strerror(errno));
        return 1;
    }
    return 0;
}
