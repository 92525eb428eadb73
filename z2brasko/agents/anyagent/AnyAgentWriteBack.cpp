// AnyAgent's write of a value back to its file.  Under the file's lock the
// file is parsed again (what it holds that the value lacks would be lost),
// its comment lines are put back where they stood, and the new text must
// parse as the value it was made from before it replaces the file.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

#include "AnyAgent.h"
#include "Z2FileReplace.h"
#include "Z2Log.h"

namespace {
const char* const component = "anyagent";

using File = std::unique_ptr<FILE, int (*)(FILE*)>;
using Comments = std::vector<std::pair<int, std::string>>;

const std::string& stringOf(const ZSLValue& v) {
    return static_cast<ZSLStringRep*>(v.rep())->value();
}

// The file a chain of symbolic links ends at, even when it does not exist
// yet; the name itself when it is no link.
std::string linkTarget(std::string name) {
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st;
        if (lstat(name.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return name;
        std::string link(static_cast<size_t>(st.st_size) + 1, '\0');
        ssize_t n = readlink(name.c_str(), link.data(), link.size());
        if (n <= 0 || static_cast<size_t>(n) >= link.size()) return name;
        link.resize(static_cast<size_t>(n));
        size_t slash = name.rfind('/');
        name =
            link[0] == '/' || slash == std::string::npos ? link : name.substr(0, slash + 1) + link;
    }
    return name;
}

// The lines of the file as the agent reads them; a missing file has none.
bool readLines(const std::string& name, ZSLList& out) {
    File file(fopen(name.c_str(), "re"), fclose);
    if (!file) return errno == ENOENT;
    std::string text;
    char buffer[65536];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, file.get())) > 0)
        text.append(buffer, n);
    if (ferror(file.get())) return false;
    anyAgentAddPieces(out, text.data(), text.size());
    return true;
}

bool endsWithoutLineFeed(const ZSLList& lines) {
    if (lines->size() == 0) return false;
    const ZSLValue& last = lines->at(lines->size() - 1);
    return last->isString() && !stringOf(last).empty() && stringOf(last).back() != '\n';
}

// The new text with the old file's comment lines before the line that
// followed them, and with the old file's last line feed or its lack.
std::string withComments(const std::string& text, const Comments& comments, bool noFinalFeed) {
    std::string out;
    size_t next = 0;
    auto line = [&](const std::string& from, size_t at, size_t length) {
        out.append(from, at, length);
        if (out.back() != '\n') out += '\n';
    };
    int number = 0;
    for (size_t at = 0; at < text.size(); ++number) {
        for (; next < comments.size() && comments[next].first <= number; ++next)
            line(comments[next].second, 0, comments[next].second.size());
        size_t end = text.find('\n', at);
        end = end == std::string::npos ? text.size() : end + 1;
        line(text, at, end - at);
        at = end;
    }
    for (; next < comments.size(); ++next)
        line(comments[next].second, 0, comments[next].second.size());
    if (noFinalFeed && !out.empty()) out.pop_back();
    return out;
}

bool isEmptyValue(const ZSLValue& v) {
    return v.isNull() || v->isVoid() || (v->isString() && stringOf(v).empty());
}

std::string keyText(const ZSLValue& key) {
    return key->isString() ? stringOf(key) : key.toString();
}

std::optional<std::string> firstDifference(const ZSLValue& given, const ZSLValue& back);

std::optional<std::string> listDifference(const ZSLListRep* given, const ZSLListRep* back) {
    int common = std::min(given->size(), back->size());
    for (int i = 0; i < common; ++i)
        if (auto d = firstDifference(given->at(i), back->at(i)))
            return "." + std::to_string(i) + *d;
    if (given->size() == back->size()) return std::nullopt;
    return "." + std::to_string(common);
}

// Keys in any order; a key given an empty value matches a key read back
// missing, as an empty optional field writes nothing.
std::optional<std::string> mapDifference(const ZSLMapRep* given, const ZSLMapRep* back) {
    for (int i = 0; i < given->size(); ++i)
        if (auto d = firstDifference(given->valueAt(i), back->value(given->keyAt(i))))
            return "." + keyText(given->keyAt(i)) + *d;
    for (int i = 0; i < back->size(); ++i)
        if (given->value(back->keyAt(i)).isNull() && !isEmptyValue(back->valueAt(i)))
            return "." + keyText(back->keyAt(i));
    return std::nullopt;
}

// Where the value read back first differs from the one written ("" for
// the whole value), or nothing when they match.  Floats are read back with
// single precision.
std::optional<std::string> firstDifference(const ZSLValue& given, const ZSLValue& back) {
    if (isEmptyValue(given) && isEmptyValue(back)) return std::nullopt;
    if (isEmptyValue(given) || isEmptyValue(back) || given->valuetype() != back->valuetype())
        return std::string();
    switch (given->valuetype()) {
    case ZT_LIST:
        return listDifference(static_cast<const ZSLListRep*>(given.rep()),
                              static_cast<const ZSLListRep*>(back.rep()));
    case ZT_MAP:
        return mapDifference(static_cast<const ZSLMapRep*>(given.rep()),
                             static_cast<const ZSLMapRep*>(back.rep()));
    case ZT_FLOAT:
        if (static_cast<float>(static_cast<ZSLFloatRep*>(given.rep())->value()) ==
            static_cast<float>(static_cast<ZSLFloatRep*>(back.rep())->value()))
            return std::nullopt;
        return std::string();
    default:
        if (given.toString() == back.toString()) return std::nullopt;
        return std::string();
    }
}
// The parser's messages while it checks text no script asked to read: they
// would tell of failures no request had.
class MutedLog : public Z2LogReceiver {
  public:
    MutedLog() : previous(currentLogReceiver()) { setCurrentLogReceiver(this); }
    ~MutedLog() override { setCurrentLogReceiver(previous); }
    MutedLog(const MutedLog&) = delete;
    MutedLog& operator=(const MutedLog&) = delete;
    void logEntry(int, int, const std::string&, const char*, long long,
                  const std::string&) override {}

  private:
    Z2LogReceiver* previous;
};
} // namespace

AnyAgent::ScratchParse AnyAgent::parseScratch(const ZSLList& scratchLines) {
    ZSLList ownLines = lines;
    int ownPos = linePos, ownRead = readLine, ownUnread = unreadLine;
    size_t ownReadPos = readPos;
    bool ownMark = continueMark;
    lines = scratchLines;
    linePos = -1;
    ScratchParse out;
    {
        MutedLog muted;
        out.value = parseSource();
    }
    out.unreadLine = unreadLine;
    int others = 0;
    for (int i = 0; i < lines->size(); ++i) {
        const ZSLValue& line = lines->at(i);
        if (!line->isString()) continue;
        if (isComment(stringOf(line)))
            out.comments.emplace_back(others, stringOf(line));
        else
            ++others;
    }
    lines = ownLines;
    linePos = ownPos;
    readLine = ownRead;
    readPos = ownReadPos;
    unreadLine = ownUnread;
    continueMark = ownMark;
    return out;
}

ZSLValue AnyAgent::writeSource(const ZSLPath& path, const ZSLValue& value) {
    ZSLValue element = findSyntax(syntax, path);
    if (element.isNull()) {
        logMessage(3, component, 20, "No syntax for path %s", path.toString().c_str());
        return ZSLVoid();
    }
    std::string text = unparseData(element, value);
    if (text.empty()) {
        logMessage(3, component, 21, "Wrong value for path %s", path.toString().c_str());
        return ZSLVoid();
    }
    if (anyAgentTracing()) {
        logMessage(0, component, 22, "Write[%s]", text.c_str());
        logMessage(0, component, 23, " to %s", source.c_str());
    }
    // One element's text as the whole file would drop the rest of it.
    if (!path->isRoot()) {
        logMessage(3, component, 36, "Write of %s: only the root path can be written to the file",
                   path.toString().c_str());
        return ZSLVoid();
    }
    return replaceSource(text, value);
}

ZSLValue AnyAgent::replaceSource(const std::string& text, const ZSLValue& value) {
    std::string target = linkTarget(source);
    // Another writer's change between this read and the rename would be lost.
    Z2FileLock lock(z2LockNameFor(target));
    if (!lock.locked()) {
        if (lock.error() == ETIMEDOUT)
            logMessage(3, component, 39, "Write of %s refused: another writer holds %s",
                       source.c_str(), z2LockNameFor(target).c_str());
        else
            logMessage(3, component, 24, "Cant open path %s", source.c_str());
        return ZSLVoid();
    }
    ZSLList old;
    if (!readLines(target, old)) {
        logMessage(3, component, 24, "Cant open path %s", source.c_str());
        return ZSLVoid();
    }
    // What the file holds now, not what an earlier Read saw, decides.
    ScratchParse before = parseScratch(old);
    if (before.unreadLine >= 0) {
        const ZSLValue& line = old->at(before.unreadLine);
        std::string shown = line->isString() ? stringOf(line) : line.toString();
        shown = shown.substr(0, std::min(shown.find_first_of(std::string("\n\0", 2)), size_t{80}));
        logMessage(2, component, 37, "Write of %s refused: line %d was not read: %s",
                   source.c_str(), before.unreadLine + 1, shown.c_str());
        return ZSLVoid();
    }
    // The agent ends the text with a line feed unless it has one.
    std::string newText = withComments(text.back() == '\n' ? text : text + "\n", before.comments,
                                       endsWithoutLineFeed(old));
    ZSLList newLines;
    anyAgentAddPieces(newLines, newText.data(), newText.size());
    ScratchParse after = parseScratch(newLines);
    std::optional<std::string> differs = after.unreadLine >= 0
                                             ? "line " + std::to_string(after.unreadLine + 1)
                                             : firstDifference(value, after.value);
    if (differs) {
        logMessage(3, component, 38,
                   "Write of %s refused: the new text would not read back as written at %s",
                   source.c_str(), differs->empty() ? "." : differs->c_str());
        return ZSLVoid();
    }
    if (!z2ReplaceFile(target, newText, 0664)) {
        logMessage(3, component, 24, "Cant open path %s", source.c_str());
        return ZSLVoid();
    }
    // The next Read parses what was written, not the data from before.
    stale = true;
    unreadLine = -1;
    sourceTime = 0;
    return ZSLInteger(int64_t{0});
}
