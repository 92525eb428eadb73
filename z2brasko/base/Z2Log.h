// The one logging call of z2brasko.  The language and the runtime both log
// through it; the runtime installs the receiver (its logger component) once
// that component exists.
#pragma once

#include <string>

// Receives every formatted log entry.  The runtime implements it by packing
// the entry into a Log(...) term for its current logger component.
class Z2LogReceiver {
  public:
    virtual ~Z2LogReceiver() = default;
    virtual void logEntry(int level, int number, const std::string& host, const char* component,
                          long long pid, const std::string& text) = 0;
};

// The receiver that gets entries from now on; null (the start) means none.
// The caller keeps ownership.
void setCurrentLogReceiver(Z2LogReceiver* receiver);
Z2LogReceiver* currentLogReceiver();

// level 0 debug ... 5 internal; component is a library word ("libzsl") or a
// component name; number groups the messages of a caller.
void logMessage(int level, const char* component, int number, const char* format, ...)
    __attribute__((format(printf, 4, 5)));
// True while an entry is being handed to the receiver (whose logger may
// evaluate it with the language).
bool logMessageRunning();
