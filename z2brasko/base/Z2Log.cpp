// logMessage: formats an entry and hands it to the current receiver.
#include "Z2Log.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace {
Z2LogReceiver* receiverNow = nullptr;
// A count, not a flag, so that an entry logged while another is being handled does not clear the
// mark when it ends. Each thread sees only its own entries.
thread_local int entriesRunning = 0;

struct Running {
    Running() { ++entriesRunning; }
    ~Running() { --entriesRunning; }
    Running(const Running&) = delete;
    Running& operator=(const Running&) = delete;
};
} // namespace

bool logMessageRunning() {
    return entriesRunning > 0;
}

void setCurrentLogReceiver(Z2LogReceiver* receiver) {
    receiverNow = receiver;
}

Z2LogReceiver* currentLogReceiver() {
    return receiverNow;
}

void logMessage(int level, const char* component, int number, const char* format, ...) {
    if (!receiverNow) {
        fputs("Warning: Can't make log entry, logger not yet existing.\n", stderr);
        return;
    }
    va_list ap;
    va_start(ap, format);
    char* text = nullptr;
    int n = vasprintf(&text, format, ap);
    va_end(ap);
    // An entry that cannot be formatted still goes out, with empty text.
    std::string message = n >= 0 && text ? std::string(text, n) : std::string();
    free(text);

    char host[1024];
    std::string hostName = "unknown";
    if (gethostname(host, sizeof host) == 0) {
        // gethostname need not terminate a name that it had to cut.
        host[sizeof host - 1] = '\0';
        hostName = host;
    }
    // Covers just the hand-over, and counts down even when the receiver throws.
    Running running;
    receiverNow->logEntry(level, number, hostName, component ? component : "", getpid(), message);
}
