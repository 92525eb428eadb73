// LiloconfAgent: reads /etc/lilo.conf line by line and writes it anew in a
// canonical layout.
#include "LiloconfAgent.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <regex.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "Z2AgentComponent.h"
#include "Z2FileReplace.h"
#include "Z2Log.h"

namespace {

// Turns /etc/lilo.conf into a list of two parts and back: a map of global options, and a list of
// image and other terms, each with its value and a map of its own options. Reading sorts each line
// by three patterns and adds options to the map of the section last begun. Writing checks the
// shape of the value first, then its keys and characters, and only then builds the whole text and
// replaces the file. That order matters, because the later helpers cast without checking. Comments
// and blank lines are not kept.
const char* const component = "liloconf";
const char* const fileName = "/etc/lilo.conf";

// Keys are lower-case words with digits, "_" and "-" (lba32, map-drive,
// read_only would otherwise be lost on write-back).
const char* const blankLine = "^[[:space:]]*\\(\\|#.*\\)$";
const char* const keyLine = "^[[:space:]]*\\([[:lower:][:digit:]_-]\\+\\)[[:space:]]*\\(\\|#.*\\)$";
// Group 1 is the key and group 2 the value. The value must end in a character that is neither
// blank nor "#", so "label = my linux  # old" gives "my linux": inner blanks stay, trailing ones
// and the comment go. Quotes are kept as part of the value.
const char* const valueLine =
    "^[[:space:]]*\\([[:lower:][:digit:]_-]\\+\\)[[:space:]]*=[[:space:]]*"
    "\\([^#]*[^#[:space:]]\\)[[:space:]]*\\(\\|#.*\\)$";

// Owns one compiled expression. Copying is forbidden because both copies would free the same
// regex_t. The flags of 0 select basic syntax, which is why groups and alternatives are written
// with backslashes in the patterns.
struct Pattern {
    regex_t re;
    explicit Pattern(const char* text) { regcomp(&re, text, 0); }
    ~Pattern() { regfree(&re); }
    Pattern(const Pattern&) = delete;
    Pattern& operator=(const Pattern&) = delete;
    bool match(const std::string& line, regmatch_t* m, std::size_t n) {
        return regexec(&re, line.c_str(), n, m, 0) == 0;
    }
};

// The group must have taken part in the match, otherwise its offsets are -1. Groups 1 and 2, as
// used below, take part in every match of their patterns.
std::string sub(const std::string& line, const regmatch_t& m) {
    return line.substr(static_cast<std::size_t>(m.rm_so),
                       static_cast<std::size_t>(m.rm_eo - m.rm_so));
}

bool isOptionMap(const ZSLValue& v) {
    if (v.isNull() || !v->isMap()) return false;
    const ZSLMapRep* m = static_cast<const ZSLMapRep*>(v.rep());
    for (int i = 0; i < m->size(); ++i) {
        ZSLValue key = m->keyAt(i), val = m->valueAt(i);
        if (key.isNull() || !key->isString()) return false;
        // Null and void both stand for an option without a value, such as read-only; optionLines
        // writes either as the bare key.
        if (!val.isNull() && !val->isVoid() && !val->isString()) return false;
    }
    return true;
}

bool isSection(const ZSLValue& v) {
    if (v.isNull() || !v->isTerm()) return false;
    const ZSLTermRep* t = static_cast<const ZSLTermRep*>(v.rep());
    if (t->name() != "image" && t->name() != "other") return false;
    // The size is tested first, so that at(0) and at(1) exist when they are looked at.
    return t->size() == 2 && !t->at(0).isNull() && t->at(0)->isString() && isOptionMap(t->at(1));
}

// [map of options, list of image/other terms] and nothing else.
bool isConfiguration(const ZSLValue& v) {
    if (v.isNull() || !v->isList()) return false;
    const ZSLListRep* l = static_cast<const ZSLListRep*>(v.rep());
    if (l->size() != 2 || !isOptionMap(l->at(0))) return false;
    if (l->at(1).isNull() || !l->at(1)->isList()) return false;
    const ZSLListRep* sections = static_cast<const ZSLListRep*>(l->at(1).rep());
    for (int i = 0; i < sections->size(); ++i)
        if (!isSection(sections->at(i))) return false;
    return true;
}

// Casts without a check: call it only for a value already known to be a string, which
// isConfiguration establishes for the keys, section values and string options used below.
const std::string& str(const ZSLValue& v) {
    return static_cast<const ZSLStringRep*>(v.rep())->value();
}

// What the reader takes for a key, so that every key written reads back.
bool validKey(const std::string& key) {
    // An empty key with the value x would be written as " = x", which matches none of the reader's
    // patterns.
    if (key.empty()) return false;
    for (char c : key)
        if (!std::islower(static_cast<unsigned char>(c)) &&
            !std::isdigit(static_cast<unsigned char>(c)) && c != '_' && c != '-')
            return false;
    return true;
}

// A line feed in a key or value would add lines of its own to the file
// (a whole boot section, say), and the reader takes a "#" for the start of
// a comment, so the rest of the value would be lost.  Logs the first
// offender, not its value.
bool valueWritable(const std::string& value, const std::string& name) {
    if (value.find('\n') != std::string::npos) {
        logMessage(3, component, 6, "Refused value for %s: a line feed", name.c_str());
        return false;
    }
    if (value.find('#') != std::string::npos) {
        logMessage(3, component, 7, "Refused value for %s: a comment sign", name.c_str());
        return false;
    }
    return true;
}

bool optionsWritable(const ZSLValue& map) {
    const ZSLMapRep* m = static_cast<const ZSLMapRep*>(map.rep());
    for (int i = 0; i < m->size(); ++i) {
        const std::string& key = str(m->keyAt(i));
        if (!validKey(key)) {
            logMessage(3, component, 5, "Refused key in /etc/lilo.conf: not a key name");
            return false;
        }
        ZSLValue val = m->valueAt(i);
        if (!val.isNull() && val->isString() && !valueWritable(str(val), key)) return false;
    }
    return true;
}

// Needs a list that has passed isConfiguration. It covers the value of each section as well as all
// options, and the first refusal ends it, so a refused configuration leaves one message.
bool configurationWritable(const ZSLListRep* l) {
    if (!optionsWritable(l->at(0))) return false;
    const ZSLListRep* sections = static_cast<const ZSLListRep*>(l->at(1).rep());
    for (int i = 0; i < sections->size(); ++i) {
        const ZSLTermRep* t = static_cast<const ZSLTermRep*>(sections->at(i).rep());
        if (!valueWritable(str(t->at(0)), t->name())) return false;
        if (!optionsWritable(t->at(1))) return false;
    }
    return true;
}

// With the indent of a section, label with the value linux becomes "    label = linux", and
// read-only without a value becomes "    read-only".
void optionLines(std::string& out, const ZSLValue& map, const char* indent) {
    const ZSLMapRep* m = static_cast<const ZSLMapRep*>(map.rep());
    for (int i = 0; i < m->size(); ++i) {
        ZSLValue val = m->valueAt(i);
        out += indent + str(m->keyAt(i));
        if (!val.isNull() && val->isString()) out += " = " + str(val);
        out += '\n';
    }
}

// Replaces the file through its one temporary name under the lock beside
// it, keeping its mode (a boot loader configuration may hold a password:
// new files are 0600).
bool replaceFile(const std::string& text) {
    // The lock is held until the function returns, so it covers the whole replacement. Without the
    // lock z2ReplaceFile is not called at all, and the message then takes its error from the lock
    // instead of errno.
    Z2FileLock lock(z2LockNameFor(fileName));
    bool ok = lock.locked() && z2ReplaceFile(fileName, text, 0600);
    if (!ok)
        logMessage(3, component, 8, "Can't write %s: %s", fileName,
                   strerror(lock.locked() ? errno : lock.error()));
    return ok;
}

} // namespace

ZSLValue parseLiloConf(std::istream& in) {
    Pattern blank(blankLine), key(keyLine), keyValue(valueLine);
    ZSLMap global;
    ZSLList sections;
    // current is a second handle on the map that options go to. The final answer depends on both
    // handles sharing one map, since options are added through current while global is what gets
    // returned.
    ZSLValue current = global;
    std::string line;
    // Four entries hold the whole match and the three groups of the value pattern.
    regmatch_t m[4];
    while (std::getline(in, line)) {
        if (blank.match(line, m, 4)) continue;
        std::string name;
        ZSLValue value = ZSLVoid();
        if (key.match(line, m, 4)) {
            name = sub(line, m[1]);
        } else if (keyValue.match(line, m, 4)) {
            name = sub(line, m[1]);
            value = ZSLString(sub(line, m[2]));
        } else {
            // The line is left out of the answer and reading goes on, with current unchanged.
            logMessage(2, component, 3, "Syntaxerror in /etc/lilo.conf");
            continue;
        }
        if (name == "image" || name == "other") {
            ZSLMap options;
            ZSLTerm section(name, true);
            // An image or other line without a value gets an empty string, because isSection
            // demands a string in first place.
            section->add(value->isVoid() ? ZSLValue(ZSLString("")) : value);
            section->add(options);
            sections->add(section);
            // From here on options belong to this section until the next one begins; nothing leads
            // back to the global map. After "boot = /dev/hda", "image = /vmlinuz", "label =
            // linux", boot is global and label belongs to the image.
            current = options;
            continue;
        }
        static_cast<ZSLMapRep*>(current.rep())->add(ZSLString(name), value);
    }
    ZSLList answer;
    answer->add(global);
    answer->add(sections);
    return answer;
}

ZSLValue LiloconfAgent::Read(const ZSLPath& path) {
    // The file is read as a whole, so only the empty path is accepted.
    if (path->length() != 0) {
        logMessage(3, component, 1, "Can't handle relative path %s", path.toString().c_str());
        return ZSLVoid();
    }
    std::ifstream in(fileName);
    if (!in) {
        logMessage(3, component, 2, "Can't open /etc/lilo.conf for reading");
        return ZSLVoid();
    }
    return parseLiloConf(in);
}

// Answers void on success and the integer 1 on any failure. The path is ignored: the value always
// replaces the whole configuration.
ZSLValue LiloconfAgent::Write(const ZSLPath&, const ZSLValue& value) {
    if (!isConfiguration(value)) {
        logMessage(3, component, 4, "Bad value for /etc/lilo.conf: %s",
                   value.isNull() ? "nil" : value.toString().c_str());
        return ZSLInteger(int64_t{1});
    }
    const ZSLListRep* l = static_cast<const ZSLListRep*>(value.rep());
    if (!configurationWritable(l)) return ZSLInteger(int64_t{1});
    // The complete text is put together in memory before the file is touched. Global options come
    // first, as the reader would give any option after a section line to that section.
    std::string text;
    optionLines(text, l->at(0), "");
    const ZSLListRep* sections = static_cast<const ZSLListRep*>(l->at(1).rep());
    for (int i = 0; i < sections->size(); ++i) {
        const ZSLTermRep* t = static_cast<const ZSLTermRep*>(sections->at(i).rep());
        text += t->name() + " = " + str(t->at(0)) + "\n";
        optionLines(text, t->at(1), "    ");
    }
    if (!replaceFile(text)) return ZSLInteger(int64_t{1});
    return ZSLVoid();
}

ZSLValue LiloconfAgent::Dir(const ZSLPath&) {
    return ZSLList();
}

class Z2LiloconfComponent : public Z2AgentComponent<Z2LiloconfComponent, LiloconfAgent> {
  public:
    static constexpr const char* componentName = "ag_liloconf";
};

class Z2CCLiloconf : public Z2AgentCreator<Z2LiloconfComponent> {};

namespace {
// An object at namespace scope, so its constructor runs at load time without a call from this
// code.
Z2CCLiloconf liloconfCreator;
}
