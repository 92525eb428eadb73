// logMessage's receiver, the logger component and its interpreter.
#include "Z2Logger.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Z2Log.h"

// Turns log entries into lines of a size-limited, rotated file. An entry reaches termReceiver,
// which packs it into a six-argument Log term and hands it to currentLogger. In the built-in
// logger that term passes through Z2LoggerComponent to its interpreter, whose outermost scope
// checks it, rotates the file if needed and appends one line. The file name must be settled before
// the first entry is evaluated, because the interpreter is made then and keeps its own copy.
Z2Component* currentLogger = nullptr;

namespace {
// Packs entries into Log terms.  An entry made while one is being written
// (a logger that itself logs, such as "cat" at the end of its input) is
// dropped: handing it on would recurse without end.
class Z2LogTermReceiver : public Z2LogReceiver {
  public:
    void logEntry(int level, int number, const std::string& host, const char* component,
                  long long pid, const std::string& text) override {
        if (!currentLogger) {
            fputs("Warning: Can't make log entry, logger not yet existing.\n", stderr);
            return;
        }
        // The outer call is still inside evaluate below, so an entry arriving now comes from the
        // logger's own work.
        if (busy) return;
        busy = true;
        ZSLTerm entry("Log", false);
        // The order and kinds of these six arguments must match the shape table in log, which
        // turns away a term that differs.
        entry->add(ZSLInteger(level));
        entry->add(ZSLInteger(number));
        entry->add(ZSLString(host));
        entry->add(ZSLString(component));
        entry->add(ZSLInteger(pid));
        entry->add(ZSLString(text));
        currentLogger->evaluate(entry);
        busy = false;
    }

  private:
    bool busy = false;
};

Z2LogTermReceiver termReceiver;

// The variable counts in KiB while the fallback and the result are in bytes: "512" gives 524288.
// The bounds are tested before multiplying, since signed overflow is undefined.
long long sizeFromEnvironment(const char* name, long long fallback) {
    const char* v = getenv(name);
    if (!v) return fallback;
    long long kb = strtoll(v, nullptr, 10);
    if (kb > LLONG_MAX / 1024) return LLONG_MAX;
    if (kb < LLONG_MIN / 1024) return LLONG_MIN;
    return kb * 1024;
}

// A long can be wider than an int, so the value is clamped before the cast instead of being cut to
// its low bits.
int numberFromEnvironment(const char* name, int fallback) {
    const char* v = getenv(name);
    if (!v) return fallback;
    long n = strtol(v, nullptr, 10);
    if (n > INT_MAX) return INT_MAX;
    if (n < INT_MIN) return INT_MIN;
    return static_cast<int>(n);
}

std::string numbered(const std::string& name, long long i) {
    return name + "-" + std::to_string(i);
}
} // namespace

// With a null logger the receiver stays connected, so entries made while main swaps loggers for -l
// get the warning on stderr.
void setCurrentLogger(Z2Component* logger) {
    currentLogger = logger;
    setCurrentLogReceiver(&termReceiver);
}

ZSLLoggerInterpreter::ZSLLoggerInterpreter(const std::string& logFileName)
    : ZSLInterpreter(nullptr), logFileName_(logFileName), parent_(nullptr) {
    maxFileSize_ = sizeFromEnvironment("Z2MAXLOGSIZE", 1048576);
    maxFileNumber_ = numberFromEnvironment("Z2MAXLOGNUM", 10);
}

// A child leaves its file name empty and its limits at their defaults; log never uses them because
// it forwards to the outermost scope.
ZSLLoggerInterpreter::ZSLLoggerInterpreter(ZSLLoggerInterpreter* parent)
    : ZSLInterpreter(parent), parent_(parent) {}

ZSLBasicInterpreter* ZSLLoggerInterpreter::newChild() {
    return new ZSLLoggerInterpreter(this);
}

ZSLValue ZSLLoggerInterpreter::evaluateComponentTerm(const ZSLTerm& term) {
    if (term->name() == "Log") return log(term);
    return ZSLValue(ZSLNull());
}

ZSLValue ZSLLoggerInterpreter::log(const ZSLTerm& term) {
    // The outermost interpreter logs; the walk to it takes no stack however
    // deep the chain of scopes is.
    if (parent_) {
        ZSLLoggerInterpreter* outermost = parent_;
        while (outermost->parent_)
            outermost = outermost->parent_;
        return outermost->log(term);
    }
    // The unchecked casts below rely on this test of count and kinds.
    static const ZSLValueType shape[] = {ZT_INTEGER, ZT_INTEGER, ZT_STRING,
                                         ZT_STRING,  ZT_INTEGER, ZT_STRING};
    if (term->size() != 6) return ZSLValue(ZSLNull());
    for (int i = 0; i < 6; ++i)
        if (term->at(i)->kind() != shape[i]) return ZSLValue(ZSLNull());
    int level = static_cast<int>(static_cast<ZSLIntegerRep*>(term->at(0).rep())->value());
    // Debug entries leave before the file is touched. Z2DEBUG counts as set even when its value is
    // empty.
    if (level == 0 && !getenv("Z2DEBUG")) return ZSLVoid();
    long long number = static_cast<ZSLIntegerRep*>(term->at(1).rep())->value();
    const std::string& host = static_cast<ZSLStringRep*>(term->at(2).rep())->value();
    const std::string& component = static_cast<ZSLStringRep*>(term->at(3).rep())->value();
    long long pid = static_cast<ZSLIntegerRep*>(term->at(4).rep())->value();
    const std::string& text = static_cast<ZSLStringRep*>(term->at(5).rep())->value();

    // Rotation comes before the open, so that this entry starts the new file instead of following
    // the old one to its new name.
    rotateLogFile(logFileName_);
    // Never follow a link planted at the log's name; a new log is private.
    int fd =
        open(logFileName_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    FILE* f = fd >= 0 ? fdopen(fd, "a") : nullptr;
    if (!f) {
        // When fdopen fails the descriptor still belongs to this function; once it succeeds,
        // fclose closes both.
        if (fd >= 0) close(fd);
        fprintf(stderr, "z2logger: No permission to write to logfile %s.\n", logFileName_.c_str());
        return ZSLVoid();
    }
    time_t now = time(nullptr);
    struct tm t;
    localtime_r(&now, &t);
    // Level 3, number 17, host "box", component "gf" and pid 412 give "<3> box(412):gf[17]"
    // between the time and the text.
    fprintf(f, "%04d-%02d-%02d %02d:%02d:%02d <%d> %s(%d):%s[%lld] %s\n", t.tm_year + 1900,
            t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec, level, host.c_str(),
            static_cast<int>(pid), component.c_str(), number, text.c_str());
    fclose(f);
    return ZSLVoid();
}

// With a limit of 10 files, "-9" is removed, "-8" becomes "-9" and so on down to "-1" becoming
// "-2", then the live log becomes "-1". Going from the highest number down keeps a rename from
// overwriting a file not yet moved. A file exactly at the size limit stays.
void ZSLLoggerInterpreter::rotateLogFile(const std::string& logFileName) {
    struct stat st;
    if (stat(logFileName.c_str(), &st) != 0) return;
    if (static_cast<long long>(st.st_size) <= maxFileSize_) return;
    // The wider type keeps n - 1 and n - 2 from overflowing even for INT_MIN.
    long long n = maxFileNumber_;
    remove(numbered(logFileName, n - 1).c_str());
    for (long long i = n - 2; i >= 1; --i)
        rename(numbered(logFileName, i).c_str(), numbered(logFileName, i + 1).c_str());
    rename(logFileName.c_str(), numbered(logFileName, 1).c_str());
}

Z2LoggerComponent::Z2LoggerComponent() {
    uid_t uid = geteuid();
    if (uid == 0) {
        logFileName_ = "/var/log/z2log";
        return;
    }
    struct passwd* pw = getpwuid(uid);
    if (!pw || !pw->pw_dir) {
        fprintf(stderr, "Cannot read passwd entry of user id %d. Logfile will be /tmp/z2log.\n",
                static_cast<int>(uid));
        logFileName_ = "/tmp/z2log";
        return;
    }
    // getpwuid returns storage that a later call may reuse, so the path is copied at once.
    logFileName_ = std::string(pw->pw_dir) + "/.z2log";
}

Z2LoggerComponent::~Z2LoggerComponent() = default;

ZSLValue Z2LoggerComponent::evaluate(const ZSLValue& value) {
    // Waiting for the first value lets setServerOptions still change the file name; a later change
    // would not reach the interpreter.
    if (!interpreter_) interpreter_ = std::make_unique<ZSLLoggerInterpreter>(logFileName_);
    return interpreter_->evaluate(value);
}

// Scanning starts at 1 because the first word is the component's name. With several -f options the
// last wins: "-f a -f b" logs to b.
void Z2LoggerComponent::setServerOptions(int argc, char** argv) {
    for (int i = 1; i < argc && argv[i]; ++i) {
        std::string word = argv[i];
        if (word == "-f" || word == "--logfile") {
            if (i + 1 >= argc || !argv[i + 1]) {
                fprintf(stderr, "z2logger: Option %s needs an argument.\n", argv[i]);
                return;
            }
            logFileName_ = argv[++i];
            continue;
        }
        fprintf(stderr, "z2logger: Unknown option %s has been ignored.\n", argv[i]);
    }
}

namespace {
// Each match yields a new heap object, which suits main: it deletes the current logger before -l
// installs another.
class Z2CCLogger : public Z2ComponentCreator {
  public:
    Z2CCLogger() : Z2ComponentCreator(0) {}
    Z2Component* create(const char* name) override {
        return std::string(name) == "logger" ? new Z2LoggerComponent() : nullptr;
    }
    bool isServerCreator() override { return true; }
};
Z2CCLogger loggerCreator;
} // namespace
