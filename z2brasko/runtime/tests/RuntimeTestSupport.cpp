// Shared pieces of the runtime tests.
#include "RuntimeTestSupport.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "Z2Logger.h"
#include "ZSLParser.h"

namespace {
// Turns each Log term into one line of the catcher's entries. The casts are unchecked, so the term
// must have six arguments with strings at 3 and 5.
class CatchingLogger : public Z2Component {
  public:
    explicit CatchingLogger(LogCatcher* c) : catcher(c) {}
    bool isServer() override { return true; }
    std::string name() override { return "catcher"; }
    ZSLValue evaluate(const ZSLValue& v) override {
        const ZSLTermRep* t = static_cast<ZSLTermRep*>(v.rep());
        catcher->entries.push_back(
            "<" + t->at(0).toString() + "> " + static_cast<ZSLStringRep*>(t->at(3).rep())->value() +
            "[" + t->at(1).toString() + "] " + static_cast<ZSLStringRep*>(t->at(5).rep())->value());
        return ZSLVoid();
    }
    // Not owned: the catcher makes this logger and deletes it, so it outlives it.
    LogCatcher* catcher;
};
// There is one slot, so the lifetimes of two LogCatchers must not overlap.
CatchingLogger* activeLogger = nullptr;
} // namespace

LogCatcher::LogCatcher() {
    activeLogger = new CatchingLogger(this);
    setCurrentLogger(activeLogger);
}

LogCatcher::~LogCatcher() {
    // Unset first, so that no entry can reach the logger once it is deleted.
    setCurrentLogger(nullptr);
    delete activeLogger;
    activeLogger = nullptr;
}

bool LogCatcher::contains(const std::string& part) const {
    return count(part) > 0;
}

// Counts entries, not occurrences: an entry that holds the part twice adds one.
int LogCatcher::count(const std::string& part) const {
    int n = 0;
    for (const std::string& e : entries)
        if (e.find(part) != std::string::npos) ++n;
    return n;
}

// Gives an empty string for a file that cannot be opened, just as for an empty one.
std::string readFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Replaces what the file held. The stream closes on return, so the text can be read back at once.
void writeFile(const std::string& path, const std::string& text) {
    std::ofstream out(path);
    out << text;
}

ZSLValue parseValue(const std::string& text) {
    ZSLParser parser(text.c_str());
    return parser.parse();
}
