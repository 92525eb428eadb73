// AnyAgent's source: reading the lines of a file or a command's output,
// and the parse cache over them.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

#include "AnyAgent.h"
#include "Z2Log.h"

namespace {
const char* const component = "anyagent";
// A line longer than this arrives as several lines.
constexpr size_t pieceLength = 8191;

struct StreamCloser {
    bool command;
    void operator()(FILE* f) const {
        // A command's exit status does not matter: its output does.
        if (command)
            pclose(f);
        else
            fclose(f);
    }
};
using Stream = std::unique_ptr<FILE, StreamCloser>;

// Every line of the stream with its line feed, cut into pieces of at most
// pieceLength bytes; a read error keeps the pieces read before it.
ZSLList readPieces(FILE* stream) {
    ZSLList pieces;
    char* line = nullptr;
    size_t capacity = 0;
    ssize_t n;
    while ((n = getline(&line, &capacity, stream)) > 0)
        anyAgentAddPieces(pieces, line, static_cast<size_t>(n));
    if (ferror(stream)) logMessage(3, component, 26, "parseFile (): %s", strerror(errno));
    free(line);
    return pieces;
}

} // namespace

void anyAgentAddPieces(ZSLList& pieces, const char* text, size_t length) {
    size_t at = 0;
    while (at < length) {
        const void* feed = memchr(text + at, '\n', length - at);
        size_t end = feed ? static_cast<size_t>(static_cast<const char*>(feed) - text) + 1 : length;
        for (; at < end; at += std::min(pieceLength, end - at))
            pieces->add(ZSLString(std::string(text + at, std::min(pieceLength, end - at))));
    }
}

ZSLList AnyAgent::readFile() {
    logMessage(0, component, 29, "readFile (%s)", source.c_str());
    time_t newTime = 0;
    Stream stream(nullptr, StreamCloser{sourceIsCommand});
    if (sourceIsCommand) {
        stream.reset(popen(source.c_str(), "re"));
        if (!stream) {
            logMessage(3, component, 30, "Can't run '%s':%s", source.c_str(), strerror(errno));
            return ZSLList(ZSLNull());
        }
    } else {
        struct stat st;
        if (stat(source.c_str(), &st) != 0) {
            int error = errno;
            logMessage(2, component, 31, "Can't stat (%s):%s", source.c_str(), strerror(error));
            return error == ENOENT ? ZSLList() : ZSLList(ZSLNull());
        }
        if (st.st_mtime == sourceTime) return lines;
        stream.reset(fopen(source.c_str(), "re"));
        if (!stream) {
            int error = errno;
            logMessage(2, component, 32, "Can't open %s:%s", source.c_str(), strerror(error));
            return error == EACCES ? ZSLList() : ZSLList(ZSLNull());
        }
        newTime = st.st_mtime;
    }
    ZSLList pieces = readPieces(stream.get());
    stream.reset();
    sourceTime = newTime;
    lines = pieces;
    return pieces;
}

ZSLValue AnyAgent::validateCache(const ZSLList& newLines) {
    if (anyAgentTracing())
        logMessage(0, component, 27, "validateCache (%s)",
                   newLines.isNull() ? "<nil>" : newLines.toString().c_str());
    if (newLines.isNull()) {
        if (!stale) return data;
        lines = readFile();
    } else {
        lines = newLines;
    }
    if (lines.isNull()) {
        logMessage(0, component, 28, "validateCache oops alldata failed");
        return ZSLValue(ZSLNull());
    }
    stale = true;
    linePos = -1;
    ZSLValue result = parseSource();
    if (!result.isNull()) {
        data = result;
        stale = false;
    }
    return result;
}
