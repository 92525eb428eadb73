// AnyAgent: the Description, the three SCR operations and the walk of a
// path through the parsed data.
#include "AnyAgent.h"

#include <cctype>
#include <climits>
#include <cstdlib>

#include "Z2Log.h"

namespace {
// Answers script requests about a file or a command's output. A Description term comes first: it
// sets the source, the comment characters, the read-only flag and the syntax, and Read, Write and
// Dir give void until one has been accepted. Read refreshes the cache through validateCache and
// then picks its answer by path: the parsed data, the raw lines under "_", or a value found by
// walking the data. Write sends raw lines back through validateCache and other paths to
// writeSource. Failures are logged and answered with null or void.
const char* const component = "anyagent";

// isdigit is undefined for negative values, which a plain char above 127 can have, hence the cast.
bool startsWithDigit(const std::string& s) {
    return !s.empty() && isdigit(static_cast<unsigned char>(s[0]));
}

// The value of the leading decimal digits, kept within an int.
int leadingNumber(const std::string& s) {
    long long n = 0;
    for (char c : s) {
        if (!isdigit(static_cast<unsigned char>(c))) break;
        n = n * 10 + (c - '0');
        // Stopping at the first value above INT_MAX also keeps n itself from overflowing:
        // "99999999999" gives INT_MAX, which then fails the callers' range checks, while "12ab"
        // gives 12.
        if (n > INT_MAX) return INT_MAX;
    }
    return static_cast<int>(n);
}

// The cast is unchecked, so callers must have tested isList() first.
const ZSLListRep* asListRep(const ZSLValue& v) {
    return static_cast<const ZSLListRep*>(v.rep());
}

// A source argument must be a string; anything else leaves the source
// empty, so the description is refused.
std::string sourceText(const ZSLValue& v) {
    if (!v->isString()) return std::string();
    return static_cast<ZSLStringRep*>(v.rep())->value();
}
} // namespace

// The presence of the variable is enough; its value is not looked at.
bool anyAgentTracing() {
    return getenv("Z2DEBUG") != nullptr;
}

// Terms with another name or fewer than four arguments get null; arguments after the fourth are
// ignored.
ZSLValue AnyAgent::otherCommand(const ZSLTerm& term) {
    if (term->name() != "Description" || term->size() < 4) return ZSLValue(ZSLNull());
    return description(term.rep());
}

// Takes the arguments in order: File(name) or Run(command), the comment characters, the read-only
// flag and the syntax. A bad source or comment argument refuses the description with null, while a
// bad flag is only logged.
ZSLValue AnyAgent::description(const ZSLTermRep* term) {
    sourceIsCommand = false;
    source.clear();
    const ZSLValue& first = term->at(0);
    if (first->isTerm()) {
        const ZSLTermRep* t = static_cast<const ZSLTermRep*>(first.rep());
        if (t->name() == "File" && t->size() == 1) {
            source = sourceText(t->at(0));
        } else if (t->name() == "Run" && t->size() == 1) {
            sourceIsCommand = true;
            source = sourceText(t->at(0));
        } else {
            // The source stays empty here, so the test below refuses the description and logs a
            // second message.
            logMessage(3, component, 1, "Bad first arg of Description(): %s", t->name().c_str());
        }
    }
    if (source.empty()) {
        logMessage(3, component, 2, "First arg of Description() not File() or Run()");
        return ZSLValue(ZSLNull());
    }
    const ZSLValue& comments = term->at(1);
    if (!comments->isString()) {
        logMessage(3, component, 3, "Second arg of Description() not string");
        return ZSLValue(ZSLNull());
    }
    commentChars = static_cast<ZSLStringRep*>(comments.rep())->value();
    // Read-only is the starting point, so a third argument that is not a boolean leaves writing
    // disabled.
    readOnly = true;
    const ZSLValue& flag = term->at(2);
    if (flag->isBoolean()) {
        readOnly = static_cast<ZSLBooleanRep*>(flag.rep())->value();
        // A command's output has no file to write back to, so Run() stays read-only even when the
        // script asks for false.
        if (!readOnly && sourceIsCommand) {
            logMessage(2, component, 4, "Run() must be read-only !");
            readOnly = true;
        }
    } else {
        logMessage(2, component, 5, "Third arg of Description() not boolean");
    }
    // The syntax is stored without a check of its form.
    syntax = term->at(3);
    described = true;
    unreadLine = -1;
    return ZSLVoid();
}

ZSLValue AnyAgent::Read(const ZSLPath& path) {
    if (!described) {
        logMessage(2, component, 7, "Can't execute Read prior to reading Description.");
        return ZSLVoid();
    }
    if (anyAgentTracing())
        logMessage(0, component, 8, "Read (%s: %s, %s, %s)", path.toString().c_str(),
                   source.c_str(), syntax.toString().c_str(), commentChars.c_str());
    // A null list means no new lines, so the kept ones or the source are used; an empty list would
    // instead replace the lines with nothing.
    if (validateCache(ZSLList(ZSLNull())).isNull()) {
        logMessage(0, component, 9, "Read validate failed");
        return ZSLValue(ZSLNull());
    }
    if (path->isRoot()) return data;
    // "_" as the first component is reserved for the raw lines, so a top-level map key of that
    // name can be reached only by reading the root.
    if (path->component(0) != "_") return readValueByPath(data, path);
    if (path->length() == 1) return lines;
    // Line numbers count from 0 and only the leading digits matter: "_.2" and "_.2x" both give the
    // third line.
    if (path->length() != 2 || !startsWithDigit(path->component(1))) return ZSLVoid();
    int n = leadingNumber(path->component(1));
    if (n < lines->size()) return lines->at(n);
    logMessage(3, component, 10, "Bad index %d for ._.<num>", n);
    return ZSLVoid();
}

// Walks one path component at a time, replacing current with the element found. A missing map key
// gives null without a message, whereas an index out of range or a name applied to something other
// than a map is logged and gives void.
ZSLValue AnyAgent::readValueByPath(const ZSLValue& parsed, const ZSLPath& path) {
    ZSLValue current = parsed;
    for (int i = 0; i < path->length(); ++i) {
        const std::string& c = path->component(i);
        bool isMap = !current.isNull() && current->isMap();
        const ZSLMapRep* map = isMap ? static_cast<const ZSLMapRep*>(current.rep()) : nullptr;
        if (startsWithDigit(c)) {
            int n = leadingNumber(c);
            if (!current.isNull() && current->isList()) {
                if (n >= asListRep(current)->size()) {
                    logMessage(3, component, 33, "Bad index %d for ._.<num>", n);
                    return ZSLVoid();
                }
                current = asListRep(current)->at(n);
            } else if (map) {
                // On a map, a number is tried as a key first and as a position second. With the
                // keys "10" and "x", the component "10" finds its key, "1" finds none and takes
                // the second value, and "2" is out of range.
                ZSLValue v = map->value(ZSLString(c));
                if (v.isNull() && n >= map->size()) {
                    logMessage(3, component, 34, "Bad index %d for ._.<num>", n);
                    return ZSLVoid();
                }
                current = v.isNull() ? map->valueAt(n) : v;
            }
            continue;
        }
        if (!map) {
            logMessage(3, component, 35, "Read path element '%s' does not match value %s",
                       c.c_str(), current.toString().c_str());
            return ZSLVoid();
        }
        current = map->value(ZSLString(c));
        // A missing key ends the walk at once, so the components after it are not examined.
        if (current.isNull()) return current;
    }
    return current;
}

// The description and the read-only flag are checked before the path is looked at, so a refused
// write changes nothing. Root and named paths go to writeSource, "_" with a list replaces all
// lines, and "_." with a number writes one line.
ZSLValue AnyAgent::Write(const ZSLPath& path, const ZSLValue& value) {
    if (!described) {
        logMessage(2, component, 11, "Can't execute Write prior to reading Description.");
        return ZSLVoid();
    }
    if (anyAgentTracing())
        logMessage(0, component, 12, "Write (%s:%s)", path.toString().c_str(),
                   value.toString().c_str());
    if (readOnly) {
        logMessage(2, component, 13, "is read-only");
        return ZSLVoid();
    }
    if (path->isRoot() || path->component(0) != "_") return writeSource(path, value);
    if (path->length() == 1 && value->isList()) {
        logMessage(0, component, 14, "Write: replace _");
        // The parser works on strings: other kinds become their text.
        ZSLList newLines;
        for (int i = 0; i < asListRep(value)->size(); ++i) {
            const ZSLValue& line = asListRep(value)->at(i);
            newLines->add(line->isString() ? line : ZSLValue(ZSLString(line.toString())));
        }
        // validateCache keeps and parses the new lines; null from it becomes void, and the integer
        // 0 reports success.
        return validateCache(newLines).isNull() ? ZSLValue(ZSLVoid()) : ZSLInteger(int64_t{0});
    }
    if (path->length() == 2 && startsWithDigit(path->component(1))) return writeLine(path, value);
    logMessage(3, component, 19, "Bad write path %s", path.toString().c_str());
    return ZSLVoid();
}

// With three lines, "_.1" replaces the second and "_.3" appends a fourth. The value must be a
// string; unlike a write of the whole list, other kinds are refused, not converted.
ZSLValue AnyAgent::writeLine(const ZSLPath& path, const ZSLValue& value) {
    if (!value->isString()) {
        logMessage(3, component, 15, "Bad value for path");
        return ZSLVoid();
    }
    int n = leadingNumber(path->component(1));
    logMessage(0, component, 16, "Write: write line %d", n);
    if (n < 0) return ZSLVoid();
    // Before the first Read there are no lines yet: take the source's.
    if (lines.isNull()) lines = readFile();
    if (lines.isNull()) return ZSLVoid();
    // The kept list is not edited in place; a full copy with the change goes to validateCache,
    // which also parses it.
    ZSLList newLines;
    for (int i = 0; i < lines->size(); ++i)
        newLines->add(i == n ? value : lines->at(i));
    if (n == lines->size()) {
        logMessage(0, component, 17, "Write: extending data");
        newLines->add(value);
    } else {
        logMessage(0, component, 18, "Write: replace line %d", n);
    }
    return validateCache(newLines).isNull() ? ZSLValue(ZSLVoid()) : ZSLInteger(int64_t{0});
}

// The path is ignored and the source is not read: the answer is a list whose single element is the
// syntax from the description.
ZSLValue AnyAgent::Dir(const ZSLPath&) {
    if (!described) {
        logMessage(2, component, 25, "Can't execute Dir prior to reading Description.");
        return ZSLVoid();
    }
    ZSLList answer;
    answer->add(syntax);
    return answer;
}
