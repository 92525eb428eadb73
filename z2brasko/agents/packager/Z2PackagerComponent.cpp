// Z2PackagerComponent: one rpm run per package, its percentages turned into
// progress terms, and the database initialisation.
#include "Z2PackagerComponent.h"

#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <vector>

#include "ExternalProgram.h"
#include "Z2AgentComponent.h"
#include "Z2Log.h"
#include "Z2ProgressAnswer.h"

namespace {

// Takes a callback, an operation and options from one list, then runs rpm once per package and
// turns its percentages into terms for the server. setArguments has to come first, because it
// fills the fields that doActualWork and its helpers read. changePackages works through the
// packages in list order, and the reply to a progress term steers it: void lets the run go on,
// another value ends it and becomes its answer. Otherwise the answer is .ok or .error, or void
// when no valid operation was set.
const char* const component = "packager";

// A term passes too, since its arguments are read through the same list interface. Other values
// give nullptr, which element() accepts, so the two can be chained without a check.
const ZSLListRep* listOf(const ZSLValue& v) {
    return !v.isNull() && (v->isList() || v->isTerm()) ? static_cast<const ZSLListRep*>(v.rep())
                                                       : nullptr;
}

// A missing element reads as void, not as a null value, so callers can ask for its type straight
// away. n must not be negative.
ZSLValue element(const ZSLListRep* l, int n) {
    return l && n < l->size() ? l->at(n) : ZSLValue(ZSLVoid());
}

std::string stringOf(const ZSLValue& v) {
    return !v.isNull() && v->isString() ? static_cast<const ZSLStringRep*>(v.rep())->value() : "";
}

// A name from a package list or a package as one log line: a line feed
// would make the rest of it look like an entry of its own.
std::string visible(const std::string& text) {
    std::string out;
    // Unsigned, so that bytes from 0x80 up, as in UTF-8 names, don't compare below 0x20 and pass
    // unchanged. An escape byte comes out as the four characters \x1b.
    for (unsigned char c : text) {
        if (c == '\n') {
            out += "\\n";
        } else if (c < 0x20 || c == 0x7f) {
            char code[8];
            std::snprintf(code, sizeof code, "\\x%02x", c);
            out += code;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

// The name a term or symbol carries, or "".
std::string nameOf(const ZSLValue& v) {
    if (v.isNull()) return "";
    if (v->isTerm()) return static_cast<const ZSLTermRep*>(v.rep())->name();
    if (v->isSymbol()) return static_cast<const ZSLSymbolRep*>(v.rep())->symbol();
    return "";
}

// Runs rpm (or another program) with an argument vector and answers its
// whole output; the status goes to status.
std::string outputOf(std::vector<std::string> words, int stderrMode, int& status) {
    std::vector<char*> argv;
    // The pointers lead into words, which must stay unchanged until the program is closed.
    for (std::string& w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);
    ExternalProgram p(argv.data(), stderrMode);
    std::string out;
    char buf[4096];
    std::size_t n;
    while (p.readStream() && (n = p.read(buf, sizeof buf)) > 0)
        out.append(buf, n);
    logMessage(0, component, 666, "status()");
    status = p.close();
    return out;
}

// rpm prints (none) for a tag the package lacks. That becomes an empty string, so runScript has
// nothing to run for a package without the script.
std::string query(const std::string& root, const char* format, const std::string& file) {
    int status;
    std::string text =
        outputOf({"rpm", "--root", root, "-q", "-p", "--qf", format, file}, 1, status);
    return text == "(none)" ? "" : text;
}

void diskUsage(const std::string& root, int64_t& used, int64_t& total) {
    struct statvfs s;
    if (statvfs(root.c_str(), &s) != 0) {
        // No real size is negative, so -1 can't be mistaken for one.
        used = total = -1;
        return;
    }
    // Block counts are in units of f_frsize; f_bsize stands in where that is 0. Widening before
    // the product keeps it from overflowing 32 bits. With 1000 blocks, 400 of them free, and a
    // unit of 4096, total is 4096000 bytes and used 2457600.
    uint64_t unit = s.f_frsize ? s.f_frsize : s.f_bsize;
    total = static_cast<int64_t>(uint64_t(s.f_blocks) * unit);
    used = static_cast<int64_t>(uint64_t(s.f_blocks - s.f_bfree) * unit);
}

std::string chomp(std::string line) {
    if (!line.empty() && line.back() == '\n') line.pop_back();
    return line;
}

} // namespace

bool rpmPercentage(const std::string& line, double& percent) {
    if (line.compare(0, 2, "%%") != 0) return false;
    // strtod skips the blank, so "%% 12.5" gives 12.5, and a prefix without a number gives 0.
    // Lines without the prefix leave percent untouched, so callers must look at the answer first.
    percent = std::strtod(line.c_str() + 2, nullptr);
    return true;
}

void Z2PackagerComponent::setArguments(const ZSLValue& arguments) {
    arguments_ = arguments;
    const ZSLListRep* args = listOf(arguments);
    ZSLValue callback = element(args, 0);
    callback_ = callback->isSymbol() ? callback : ZSLValue(ZSLNull());
    ZSLValue op = element(args, 1);
    std::string opName = nameOf(op);
    if (opName == "init") {
        operation_ = Operation::init;
    } else if (opName == "add" || opName == "remove") {
        operation_ = opName == "add" ? Operation::add : Operation::remove;
        // The operation's arguments are the prefix and the package list. A bare symbol has none,
        // which leaves the prefix empty and no package to handle.
        const ZSLListRep* opArgs = op->isTerm() ? listOf(op) : nullptr;
        prefix_ = stringOf(element(opArgs, 0));
        packages_ = element(opArgs, 1);
    } else {
        // operation_ keeps its value here. On a fresh component that is none, and doActualWork
        // then answers void.
        logMessage(3, component, 100, "Invalid operation: %s",
                   opName.empty() ? op.toString().c_str() : opName.c_str());
    }
    // Options may come in any order and unknown names are passed over; a repeated root or number
    // takes the last value. manual_scripts counts both as a symbol and as a term.
    for (int i = 2; args && i < args->size(); ++i) {
        ZSLValue a = args->at(i);
        std::string n = nameOf(a);
        const ZSLListRep* aArgs = a->isTerm() ? listOf(a) : nullptr;
        if (n == "root" && element(aArgs, 0)->isString()) root_ = stringOf(element(aArgs, 0));
        if (n == "number" && element(aArgs, 0)->isInteger())
            number_ = static_cast<const ZSLIntegerRep*>(element(aArgs, 0).rep())->value();
        if (n == "manual_scripts") manualScripts_ = true;
    }
}

ZSLValue Z2PackagerComponent::doActualWork(Z2Component* server) {
    // Indexed by the value of Operation, so the order must match the enum.
    static const char* const names[] = {"none", "init", "add", "remove"};
    logMessage(0, component, 201, "rootfs = %s", root_.c_str());
    logMessage(0, component, 202, "operation = %s", names[static_cast<int>(operation_)]);
    if (!prefix_.empty()) logMessage(0, component, 203, "Package prefix = %s", prefix_.c_str());
    if (manualScripts_) logMessage(0, component, 204, "manual_scripts");
    switch (operation_) {
    case Operation::init:
        return initDatabase();
    case Operation::add:
    case Operation::remove:
        return changePackages(server);
    case Operation::none:
        break;
    }
    return ZSLVoid();
}

ZSLValue Z2PackagerComponent::initDatabase() {
    logMessage(0, component, 542, "init_database");
    // Every directory on the way to the database; the database itself is
    // readable to all, writable only by root.
    std::string path = root_ + "/var/lib/rpm/";
    // Starting at 1 keeps the leading slash from yielding an empty path. With root /mnt this makes
    // /mnt, /mnt/var, /mnt/var/lib and, thanks to the closing slash, /mnt/var/lib/rpm. mkdir fails
    // on those that exist, which does no harm.
    for (std::size_t i = 1; i < path.size(); ++i)
        if (path[i] == '/') mkdir(path.substr(0, i).c_str(), 0755);
    int status;
    outputOf({"rpm", "--root", root_, "--initdb"}, 2, status);
    return ZSLPath(status == 0 ? ".ok" : ".error");
}

ZSLValue Z2PackagerComponent::progress(Z2Component* server, const std::string& package,
                                       const ZSLValue& tag, int percent, int position) {
    // Without a callback there is nobody to ask, so the run goes on.
    if (callback_.isNull() || !server) return ZSLVoid();
    int64_t used, total;
    diskUsage(root_, used, total);
    ZSLTerm term(static_cast<const ZSLSymbolRep*>(callback_.rep())->symbol(), false);
    term->add(ZSLString(package));
    term->add(tag);
    term->add(ZSLInteger(int64_t{percent}));
    // number_ shifts the position within this list: with number 10, the third package (position 2)
    // reports 12.
    term->add(ZSLInteger(position + number_));
    term->add(ZSLInteger(used));
    term->add(ZSLInteger(total));
    return progressAnswer(component, server->evaluate(term));
}

// Hand-run package scripts run inside the new system, as rpm would run them.
void Z2PackagerComponent::runScript(const std::string& script) {
    if (script.empty()) return;
    // The script is a single argument of sh -c, so it needs no quoting here.
    std::vector<std::string> words = {"chroot", root_, "/bin/sh", "-c", script};
    std::vector<char*> argv;
    for (std::string& w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);
    ExternalProgram sh(argv.data(), 2);
    // An empty string ends the loop, so the line feed is cut only after the test; cut earlier, a
    // lone line feed would look like the end.
    for (std::string line; !(line = sh.readLine()).empty();)
        logMessage(2, component, 20, "%s", chomp(line).c_str());
    logMessage(0, component, 666, "status()");
    int status = sh.close();
    // A failing script is logged and nothing more; the package's result doesn't depend on it.
    if (status != 0) logMessage(2, component, 21, "shell returned %d", status);
}

ZSLValue Z2PackagerComponent::changePackages(Z2Component* server) {
    bool adding = operation_ == Operation::add;
    if (adding)
        logMessage(0, component, 42, "Installing: root = %s%s", root_.c_str(),
                   manualScripts_ ? ", manual_scripts" : "");
    // One failed rpm run turns this to .error for good, yet the loop goes on with the remaining
    // packages.
    ZSLValue result = ZSLPath(".ok");
    ZSLValue packages = packages_;
    const ZSLListRep* list = listOf(packages);
    for (int i = 0; list && i < list->size(); ++i) {
        const ZSLListRep* entry = listOf(list->at(i));
        std::string file = prefix_ + stringOf(element(entry, 0));
        ZSLValue tag = element(entry, 1);
        // An install asks the package file for its name, while for a removal the list already
        // holds it.
        std::string name = adding ? query(root_, "%{NAME}", file) : file;
        if (name.empty()) {
            logMessage(2, component, 2, "Package %s not found", visible(file).c_str());
            continue;
        }
        logMessage(1, component, 1, "%s %s", adding ? "Installing" : "Removing",
                   visible(name).c_str());
        ZSLValue stop = progress(server, name, tag, 0, i);
        // Asked before scripts or rpm touch this package. Packages handled earlier stay as they
        // are.
        if (!stop->isVoid()) return stop;
        // PREIN has to run before rpm installs the files and POSTIN after it. --noscripts below
        // keeps rpm from running them a second time.
        if (adding && manualScripts_) runScript(query(root_, "%{PREIN}", file));
        std::vector<std::string> words = {"rpm", "--root", root_};
        if (adding) {
            for (const char* w : {"-U", "--replacepkgs", "--oldpackage", "--replacefiles",
                                  "--nodeps", "--ignoresize", "--percent"})
                words.push_back(w);
            if (manualScripts_) words.push_back("--noscripts");
        } else {
            for (const char* w : {"-e", "--nodeps", "--percent"})
                words.push_back(w);
        }
        words.push_back(file);
        std::vector<char*> argv;
        for (std::string& w : words)
            argv.push_back(w.data());
        argv.push_back(nullptr);
        ExternalProgram rpm(argv.data(), adding && manualScripts_ ? 1 : 2);
        int last = 0;
        for (std::string line; !(line = rpm.readLine()).empty();) {
            line = chomp(line);
            double percent;
            if (!rpmPercentage(line, percent)) {
                logMessage(2, component, 10, "rpm: %s", line.c_str());
                continue;
            }
            // Reports only when the next step of five is reached. With last at 0, 12.5 is sent as
            // 12 and last becomes 10, so 14.9 is skipped and 15 is sent. Zero was already reported
            // before rpm started.
            if (percent < last + 5) continue;
            last = static_cast<int>(percent / 5) * 5;
            stop = progress(server, name, tag, static_cast<int>(percent), i);
            if (!stop->isVoid()) {
                // Killed before it is closed, so that a cancelled run needn't wait for rpm to
                // finish the package.
                rpm.kill();
                rpm.close();
                return stop;
            }
        }
        logMessage(0, component, 666, "status()");
        int status = rpm.close();
        if (status != 0) {
            logMessage(2, component, 11, "rpm returned %d", status);
            result = ZSLPath(".error");
        }
        if (adding && manualScripts_) runScript(query(root_, "%{POSTIN}", file));
    }
    return result;
}

namespace {
class Z2CCPackager : public Z2AgentCreator<Z2PackagerComponent, false> {};
Z2CCPackager packagerCreator;
} // namespace
