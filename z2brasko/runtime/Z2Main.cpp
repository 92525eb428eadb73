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

// The phases of a run share what the command line gave; each returns
// goOn or the exit status that ends the run.
constexpr int goOn = -1;
struct Run {
    int argc = 0;
    char** argv = nullptr;
    int next = 1; // the first word not yet taken
    std::string componentName;
    std::string serverName;
    std::unique_ptr<Z2Component> server, client;
    std::vector<ZSLValue> requests;
    bool translate = false;
};

// A call that only asks how to call, or gets it wrong at the first word,
// is answered before the logger could open the log.
int answerEarly(Run& r) {
    std::string startedAs = r.argv[0] ? baseName(r.argv[0]) : "";
    if (startedAs != "z2gf" && startedAs != "z2brasko") return goOn;
    programName = startedAs;
    if (r.argc >= 2 && r.argv[1][0] != '-') return goOn;
    usage();
    return 5;
}

// The logger server, with every -f of the command line.
int startLogger(Run& r) {
    setCurrentLogger(createServer("logger"));
    signal(SIGPIPE, SIG_IGN);
    endChildrenOnSignals();

    std::vector<std::string> loggerWords{currentLogger ? currentLogger->name() : "logger"};
    for (int i = 1; i < r.argc; ++i) {
        if (strcmp(r.argv[i], "-f") != 0 && strcmp(r.argv[i], "--logfile") != 0) continue;
        if (i + 1 >= r.argc) {
            fprintf(stderr, "Option %s is missing an argument.\n", r.argv[i]);
            logMessage(3, "gf", 17, "Option %s is missing an argument", r.argv[i]);
            return 5;
        }
        loggerWords.push_back("-f");
        loggerWords.push_back(r.argv[++i]);
    }
    if (currentLogger) {
        std::vector<char*> v;
        for (std::string& w : loggerWords)
            v.push_back(w.data());
        v.push_back(nullptr);
        currentLogger->setServerOptions(static_cast<int>(loggerWords.size()), v.data());
    }
    return goOn;
}

// The first component's name: the first word after z2gf or z2brasko, else
// the program's own name without a leading "z2" or "lt-".
int nameComponent(Run& r) {
    logMessage(0, "gf", 1, "Launched Zarn2 component %s, pid (%d)", r.argv[0] ? r.argv[0] : "",
               static_cast<int>(getpid()));
    if (!r.argv[0]) {
        logMessage(3, "gf", 16, "Missing argv[0]. It is a NULL pointer");
        return 5;
    }
    std::string program = baseName(r.argv[0]);
    if (program == "z2gf" || program == "z2brasko") {
        if (r.argc < 2) {
            usage();
            return 5;
        }
        r.componentName = r.argv[1];
        r.next = 2;
    } else if (startsWith(program, "z2")) {
        r.componentName = program.substr(2);
    } else if (startsWith(program, "lt-")) {
        r.componentName = program.substr(3);
    } else {
        r.componentName = program;
    }
    return goOn;
}

// The client and the server: a named server takes the next word as its
// client; a client alone gets "cat".
int pairComponents(Run& r) {
    std::unique_ptr<Z2Component> first(createComponent(r.componentName.c_str(), true, true));
    if (!first) {
        if (scriptDoesNotParse(r.componentName.c_str())) return 5;
        fprintf(stderr, "Can't find Zarn2 component %s!\n", r.componentName.c_str());
        logMessage(3, "gf", 1, "Can't find component %s", r.componentName.c_str());
        usage();
        return 5;
    }
    if (!first->isServer()) {
        r.client = std::move(first);
        r.server.reset(createComponent("cat", true, true));
        r.serverName = "cat";
        if (r.server) return goOn;
        fputs("Internal error: Can't create server component 'cat'\n", stderr);
        logMessage(5, "gf", 3, "Can't create server component 'cat'");
        return 5;
    }
    r.server = std::move(first);
    r.serverName = r.componentName;
    if (r.next >= r.argc) {
        usage();
        return 5;
    }
    r.client.reset(createClient(r.argv[r.next]));
    if (!r.client) {
        if (scriptDoesNotParse(r.argv[r.next])) return 5;
        usage();
        fprintf(stderr, "%s: No such module\n", r.argv[r.next]);
        logMessage(3, "gf", 2, "No such module %s", r.argv[r.next]);
        return 5;
    }
    ++r.next;
    return goOn;
}

// The client's argument term: ZSL values, -s (one from standard input) and
// @FILE (every value of the file), up to the first other option.
int clientArguments(Run& r) {
    ZSLTerm arguments(r.client->name(), true);
    for (; r.next < r.argc; ++r.next) {
        const char* word = r.argv[r.next];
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
            FILE* f = fopen(word + 1, "re");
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
    r.client->setArguments(arguments);
    return goOn;
}

// The server's options: -p FILE and -e VALUE requests, -l SERVER as the
// logger, -f (taken already), -T to translate.
int takeServerOptions(Run& r) {
    for (; r.next < r.argc; ++r.next) {
        std::string word = r.argv[r.next];
        if (word == "-p") {
            if (r.next + 1 >= r.argc) {
                fputs("Option -p is missing an argument.\n", stderr);
                logMessage(2, "gf", 9, "Option -p is missing an argument");
                usage();
                return 5;
            }
            const char* file = r.argv[++r.next];
            FILE* f = fopen(file, "re");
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
            r.requests.insert(r.requests.end(), values.begin(), values.end());
        } else if (word == "-e") {
            if (r.next + 1 >= r.argc) {
                fputs("Option -e is missing an argument.\n", stderr);
                logMessage(3, "gf", 12, "Option -e is missing an argument.");
                usage();
                return 5;
            }
            const char* text = r.argv[++r.next];
            ZSLParser parser(text);
            ZSLValue v = parser.parse();
            if (v.isNull()) {
                fprintf(stderr, "Option -e %s: This is not a valid ZSL value.\n", text);
                logMessage(3, "gf", 13, "Option -e %s: This is not a valid ZSL value.", text);
                return 5;
            }
            r.requests.push_back(v);
        } else if (word == "-l" || word == "--log") {
            if (r.next + 1 >= r.argc) {
                fprintf(stderr, "Option %s is missing an argument.\n", word.c_str());
                logMessage(3, "gf", 14, "Option %s is missing an argument", word.c_str());
                return 5;
            }
            const char* name = r.argv[++r.next];
            delete currentLogger;
            setCurrentLogger(nullptr);
            setCurrentLogger(createServer(name));
            if (!currentLogger) {
                fprintf(stderr, "Can't log to %s: No such server component.\n", name);
                logMessage(3, "gf", 15, "Can't log to %s: No such server component", name);
                return 5;
            }
        } else if (word == "-f" || word == "--logfile") {
            ++r.next;
        } else if (word == "-T" || word == "--translate") {
            r.translate = true;
        } else {
            break;
        }
    }

    return goOn;
}

// Hands the rest of the line to the server, runs the client against it and
// gives the server the result.
int runPair(Run& r) {
    std::vector<char*> serverOptions;
    if (r.next < r.argc) {
        serverOptions.push_back(r.serverName.data());
        for (int i = r.next; i < r.argc; ++i)
            serverOptions.push_back(r.argv[i]);
        serverOptions.push_back(nullptr);
        r.server->setServerOptions(static_cast<int>(serverOptions.size() - 1),
                                   serverOptions.data());
    }

    for (const ZSLValue& v : r.requests)
        r.server->evaluate(v);

    if (r.translate) {
        Z2Component* translator = createServer("translator");
        if (translator) {
            ZSLTerm set("SetModulename", false);
            set->add(ZSLString(r.client->name()));
            translator->evaluate(set);
            r.server = std::make_unique<Z2TranslatedServer>(r.server.release(), translator);
        } else {
            logMessage(3, "gf", 18, "Can't create translator object. No localization possible");
        }
    }

    ZSLValue final{ZSLNull()};
    try {
        final = r.client->doActualWork(r.server.get());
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
    if (auto* program = dynamic_cast<Z2ProgramComponent*>(r.client.get()))
        failed = !program->endedWithResult();
    if (auto* pipeEnd = dynamic_cast<Z2StdioComponent*>(r.client.get()))
        failed = !pipeEnd->endedWithResult();
    r.server->result(final);
    r.server.reset();
    serverOptions.clear();
    r.client.reset();
    return failed ? 1 : 0;
}

int runMain(int argc, char** argv) {
    Run r;
    r.argc = argc;
    r.argv = argv;
    using Phase = int (*)(Run&);
    const Phase phases[] = {answerEarly,     startLogger,       nameComponent, pairComponents,
                            clientArguments, takeServerOptions, runPair};
    for (Phase phase : phases) {
        int status = phase(r);
        if (status != goOn) return status;
    }
    return 0;
}
} // namespace

int main(int argc, char** argv) {
    try {
        return runMain(argc, argv);
    } catch (const Z2StartFailure& e) {
        endChildren();
        fprintf(stderr, "%s\n", e.what());
        return e.status();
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
