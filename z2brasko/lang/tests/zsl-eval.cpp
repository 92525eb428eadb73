// Test driver: reads ZSL text (a file or standard input), evaluates each
// value with a ZSLInterpreter and prints its text form; log entries are
// printed as they happen.  With -p the values are only parsed and printed.
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "Z2Log.h"
#include "ZSLInterpreter.h"
#include "ZSLParser.h"

namespace {
class PrintingReceiver : public Z2LogReceiver {
  public:
    void logEntry(int level, int number, const std::string&, const char* component, long long,
                  const std::string& text) override {
        printf("log <%d> %s[%d] %s\n", level, component, number, text.c_str());
        fflush(stdout);
    }
};
} // namespace

int main(int argc, char** argv) {
    bool parseOnly = false;
    int i = 1;
    if (i < argc && strcmp(argv[i], "-p") == 0) {
        parseOnly = true;
        ++i;
    }
    int fd = 0;
    const char* name = "stdin";
    if (i < argc) {
        name = argv[i];
        fd = open(name, O_RDONLY);
        if (fd < 0) {
            perror(name);
            return 2;
        }
    }
    PrintingReceiver receiver;
    setCurrentLogReceiver(&receiver);
    ZSLParser parser(fd, name);
    // A pipe or terminal is read value by value; a file may be read ahead.
    if (lseek(fd, 0, SEEK_CUR) >= 0) parser.setBuffered();
    ZSLInterpreter interpreter(nullptr);
    for (;;) {
        ZSLValue v = parser.parse();
        if (v.isNull()) {
            // A null value is the end of the input, or a value that did not
            // parse; go on until a parse reads nothing at all.
            ZSLValue again = parser.parse();
            if (again.isNull()) break;
            v = again;
        }
        ZSLValue result = parseOnly ? v : interpreter.evaluate(v);
        printf("%s\n", result.toString().c_str());
        fflush(stdout);
    }
    setCurrentLogReceiver(nullptr);
    if (fd != 0) close(fd);
    return 0;
}
