// main of z2brasko: pairs one client with one server from the command line
// and runs the client against the server.
#include <csignal>
#include <cstdio>
#include <cstring>
#include <mcheck.h>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "ChildProcesses.h"
#include "Z2Component.h"
#include "Z2Log.h"
#include "Z2Logger.h"
#include "Z2ProgramComponent.h"
#include "Z2ScriptComponent.h"
#include "Z2StdioComponent.h"
#include "Z2Translator.h"
#include "ZSLParser.h"

namespace {
// mtrace records allocations only when MALLOC_TRACE asks for it.
struct AllocationTracing {
    AllocationTracing() { mtrace(); }
} allocationTracing;

std::string programName = "z2brasko";

void usage() {
    fprintf(stderr,
            "Usage: %s Server Client ClientOptions ServerOptions\n"
            "  Server: a front-end, \"qt\" (needs a display), \"ncurses\" (needs a terminal)\n"
            "          or \"cat\" (text on standard input and output, taken when only a\n"
            "          client is named), or an agent such as \"anyagent\", or \"logger\"\n"
            "  Client: a ZSL script (a file name, or a name under a level's clients/),\n"
            "          \"stdio\", or a client program\n",
            programName.c_str());
}

std::string baseName(const char* path) {
    const char* slash = strrchr(path, '/');
    return slash ? slash + 1 : path;
}

bool startsWith(const std::string& s, const char* prefix) {
    return s.compare(0, strlen(prefix), prefix) == 0;
}

// Every value of a file, read by fresh unbuffered parsers so that each
// continues where the previous one stopped.
std::vector<ZSLValue> valuesOfFile(FILE* f, const char* label) {
    std::vector<ZSLValue> values;
    while (!feof(f) && !ferror(f)) {
        long before = ftell(f);
        ZSLParser parser(f, label);
        ZSLValue v = parser.parse();
        if (!v.isNull()) values.push_back(v);
        // A parse that consumed nothing would repeat for ever.
        if (v.isNull() && ftell(f) == before && !feof(f)) break;
    }
    return values;
}
// A script that exists but does not parse is not "not found": the user
// sees its first syntax error.
bool scriptDoesNotParse(const char* name) {
    std::string error = z2ScriptParseError(name);
    if (error.empty()) return false;
    fprintf(stderr, "Zarn2 script %s does not parse: %s\n", name, error.c_str());
    logMessage(3, "gf", 20, "Script %s does not parse", name);
    return true;
}

int runMain(int argc, char** argv) {
    // A call that only asks how to call, or gets it wrong at the first word,
    // is answered before the logger could open the log.
    std::string startedAs = argv[0] ? baseName(argv[0]) : "";
    if (startedAs == "z2gf" || startedAs == "z2brasko") {
        programName = startedAs;
        if (argc < 2 || argv[1][0] == '-') {
            usage();
            return 5;
        }
    }
    setCurrentLogger(createServer("logger"));
    signal(SIGPIPE, SIG_IGN);
    endChildrenOnSignals();

    std::vector<std::string> loggerWords{currentLogger ? currentLogger->name() : "logger"};
    for (int i = 1; i < argc; ++i) {
        if (strcmp(argv[i], "-f") != 0 && strcmp(argv[i], "--logfile") != 0) continue;
        if (i + 1 >= argc) {
            fprintf(stderr, "Option %s is missing an argument.\n", argv[i]);
            logMessage(3, "gf", 17, "Option %s is missing an argument", argv[i]);
            return 5;
        }
        loggerWords.push_back("-f");
        loggerWords.push_back(argv[++i]);
    }
    if (currentLogger) {
        std::vector<char*> v;
        for (std::string& w : loggerWords)
            v.push_back(w.data());
        v.push_back(nullptr);
        currentLogger->setServerOptions(static_cast<int>(loggerWords.size()), v.data());
    }

    logMessage(0, "gf", 1, "Launched Zarn2 component %s, pid (%d)", argv[0] ? argv[0] : "",
               static_cast<int>(getpid()));
    if (!argv[0]) {
        logMessage(3, "gf", 16, "Missing argv[0]. It is a NULL pointer");
        return 5;
    }

    std::string program = baseName(argv[0]);
    std::string componentName;
    int next = 1;
    if (program == "z2gf" || program == "z2brasko") {
        if (argc < 2) {
            usage();
            return 5;
        }
        componentName = argv[1];
        next = 2;
    } else if (startsWith(program, "z2")) {
        componentName = program.substr(2);
    } else if (startsWith(program, "lt-")) {
        componentName = program.substr(3);
    } else {
        componentName = program;
    }

    std::unique_ptr<Z2Component> first(createComponent(componentName.c_str(), true, true));
    if (!first) {
        if (scriptDoesNotParse(componentName.c_str())) return 5;
        fprintf(stderr, "Can't find Zarn2 component %s!\n", componentName.c_str());
        logMessage(3, "gf", 1, "Can't find component %s", componentName.c_str());
        usage();
        return 5;
    }
    std::unique_ptr<Z2Component> server, client;
    std::string serverName;
    if (first->isServer()) {
        server = std::move(first);
        serverName = componentName;
        if (next >= argc) {
            usage();
            return 5;
        }
        client.reset(createClient(argv[next]));
        if (!client) {
            if (scriptDoesNotParse(argv[next])) return 5;
            usage();
            fprintf(stderr, "%s: No such module\n", argv[next]);
            logMessage(3, "gf", 2, "No such module %s", argv[next]);
            return 5;
        }
        ++next;
    } else {
        client = std::move(first);
        server.reset(createComponent("cat", true, true));
        serverName = "cat";
        if (!server) {
            fputs("Internal error: Can't create server component 'cat'\n", stderr);
            logMessage(5, "gf", 3, "Can't create server component 'cat'");
            return 5;
        }
    }

    ZSLTerm arguments(client->name(), true);
    for (; next < argc; ++next) {
        const char* word = argv[next];
        if (strcmp(word, "-s") == 0) {
            ZSLParser parser(0, nullptr);
            ZSLValue v = parser.parse();
            if (v.isNull()) {
                fputs("Option -s: Couldn't parse valid ZSL value from stdin.\n", stderr);
                logMessage(3, "gf", 4, "Option -s: Couldn't parse valid ZSL value from stdin");
                return 5;
            }
            arguments->add(v);
        } else if (word[0] == '@') {
            FILE* f = fopen(word + 1, "r");
            if (!f) {
                fprintf(stderr, "Option %s: Couldn't open %s for reading.\n", word, word + 1);
                logMessage(3, "gf", 5, "Option %s: Couldn't open %s for reading", word, word + 1);
                return 5;
            }
            std::vector<ZSLValue> values = valuesOfFile(f, word + 1);
            fclose(f);
            if (values.empty()) {
                fprintf(stderr, "Option %s: Couldn't parse valid ZSL value from that file.\n",
                        word);
                logMessage(3, "gf", 6, "Option %s: Couldn't parse valid ZSL value from that file",
                           word);
                return 5;
            }
            for (const ZSLValue& v : values)
                arguments->add(v);
        } else if (word[0] == '-') {
            break;
        } else {
            ZSLParser parser(word);
            ZSLValue v = parser.parse();
            if (v.isNull()) {
                fprintf(stderr, "Option %s is not a valid ZSL value.\n", word);
                logMessage(3, "gf", 7, "Option %s is not a valid ZSL value", word);
                return 5;
            }
            arguments->add(v);
        }
    }
    client->setArguments(arguments);

    std::vector<ZSLValue> requests;
    bool translate = false;
    for (; next < argc; ++next) {
        std::string word = argv[next];
        if (word == "-p") {
            if (next + 1 >= argc) {
                fputs("Option -p is missing an argument.\n", stderr);
                logMessage(2, "gf", 9, "Option -p is missing an argument");
                usage();
                return 5;
            }
            const char* file = argv[++next];
            FILE* f = fopen(file, "r");
            if (!f) {
                fprintf(stderr, "Option -p: Couldn't open %s for reading.\n", file);
                logMessage(2, "gf", 10, "Option -p: can't open %s for reading", file);
                return 5;
            }
            std::vector<ZSLValue> values = valuesOfFile(f, file);
            fclose(f);
            if (values.empty()) {
                fprintf(stderr, "Option -p %s: Couldn't parse a valid ZSL value from that file.\n",
                        file);
                logMessage(2, "gf", 11,
                           "Option -p %s: Can't parse a valid ZSL value from that file", file);
                return 5;
            }
            requests.insert(requests.end(), values.begin(), values.end());
        } else if (word == "-e") {
            if (next + 1 >= argc) {
                fputs("Option -e is missing an argument.\n", stderr);
                logMessage(3, "gf", 12, "Option -e is missing an argument.");
                usage();
                return 5;
            }
            const char* text = argv[++next];
            ZSLParser parser(text);
            ZSLValue v = parser.parse();
            if (v.isNull()) {
                fprintf(stderr, "Option -e %s: This is not a valid ZSL value.\n", text);
                logMessage(3, "gf", 13, "Option -e %s: This is not a valid ZSL value.", text);
                return 5;
            }
            requests.push_back(v);
        } else if (word == "-l" || word == "--log") {
            if (next + 1 >= argc) {
                fprintf(stderr, "Option %s is missing an argument.\n", word.c_str());
                logMessage(3, "gf", 14, "Option %s is missing an argument", word.c_str());
                return 5;
            }
            const char* name = argv[++next];
            delete currentLogger;
            setCurrentLogger(nullptr);
            setCurrentLogger(createServer(name));
            if (!currentLogger) {
                fprintf(stderr, "Can't log to %s: No such server component.\n", name);
                logMessage(3, "gf", 15, "Can't log to %s: No such server component", name);
                return 5;
            }
        } else if (word == "-f" || word == "--logfile") {
            ++next;
        } else if (word == "-T" || word == "--translate") {
            translate = true;
        } else {
            break;
        }
    }

    std::vector<char*> serverOptions;
    if (next < argc) {
        serverOptions.push_back(serverName.data());
        for (int i = next; i < argc; ++i)
            serverOptions.push_back(argv[i]);
        serverOptions.push_back(nullptr);
        server->setServerOptions(static_cast<int>(serverOptions.size() - 1), serverOptions.data());
    }

    for (const ZSLValue& v : requests)
        server->evaluate(v);

    if (translate) {
        Z2Component* translator = createServer("translator");
        if (translator) {
            ZSLTerm set("SetModulename", false);
            set->add(ZSLString(client->name()));
            translator->evaluate(set);
            server = std::make_unique<Z2TranslatedServer>(server.release(), translator);
        } else {
            logMessage(3, "gf", 18, "Can't create translator object. No localization possible");
        }
    }

    ZSLValue final{ZSLNull()};
    try {
        final = client->doActualWork(server.get());
    } catch (const std::bad_alloc&) {
        // Before the components go: a server program that no longer reads
        // would keep its component waiting for it.
        endChildren();
        throw;
    }
    // A client program that died or gave up before its result, or a peer
    // whose input ended before it, has not done its work, whatever value
    // stands in for it.
    bool failed = false;
    if (auto* program = dynamic_cast<Z2ProgramComponent*>(client.get()))
        failed = !program->endedWithResult();
    if (auto* pipeEnd = dynamic_cast<Z2StdioComponent*>(client.get()))
        failed = !pipeEnd->endedWithResult();
    server->result(final);
    server.reset();
    serverOptions.clear();
    client.reset();
    return failed ? 1 : 0;
}
} // namespace

int main(int argc, char** argv) {
    try {
        return runMain(argc, argv);
    } catch (const std::bad_alloc& e) {
        // Unwinding has freed the values, ended the children as on SIGTERM
        // and closed the front-end (the terminal is back).
        bool logged = dynamic_cast<const Z2OutOfMemory*>(&e) != nullptr;
        if (!logged) logMessage(3, "gf", 19, "Out of memory, the run was stopped");
        endChildren();
        fprintf(stderr, "%s: out of memory, the run was stopped.\n", programName.c_str());
        return 1;
    }
}
