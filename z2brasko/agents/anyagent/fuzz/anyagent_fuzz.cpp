// libFuzzer target of anyagent's syntax language.  The first byte chooses:
// even, the rest is source text parsed with each of a fixed set of
// descriptions; odd, the rest is a description (ZSL text) parsed against a
// fixed text.  Bit 1 makes the agent writable (each result is written back
// to a scratch file), bit 2 turns the level-0 traces on.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

#include "AnyAgent.h"
#include "Z2Log.h"
#include "ZSLParser.h"
#include "scratch_dir.h"

namespace {
// Drives AnyAgent with arbitrary bytes through describing, parsing, reading and writing. The entry
// point picks the mode, and run does one round with a fresh agent, so no agent carries state to
// the next round. Results are not compared: a fault shows as a crash or a sanitizer report. Log
// entries are swallowed, while the scratch file name and the parsed fixed descriptions are shared
// by the rounds.
class Quiet : public Z2LogReceiver {
    void logEntry(int, int, const std::string&, const char*, long long,
                  const std::string&) override {}
};

const char* const fixedDescriptions[] = {
    "Tuple(Name(String(\"^=\")), \"=\", Value(String(\"^\\n\")), \"\\n\", Continue(Skip()))",
    "List(Tuple(ip(Ip4Number()), Whitespace(), name(Hostname())), \"\\n\")",
    "List(Tuple(Name(String(\"^=\")), \"=\", Value(String(\"^\\n\"))), \"\\n\")",
    "Tuple(a(Number()), Separator(\",;\"), b(Hexval()), Optional(c(Float())), \"\\n\", "
    "Continue(Skip()))",
    "List(Choice([\"yes\", Boolean()], [Number()], [Username(), String(\"^\\n\")]), "
    "Or(\"\\n\", Whitespace()))",
    "Sequence(Var(Whitespace(), \"#\"), Or(Sequence(\"a\\n\", \"x\"), \"a\"), String(\"^\"))",
    "Tuple(x(Optional(List(Number(), \",\"))), Skip(), y(Tuple(z(Hostname()))), "
    "Continue(Optional(\"\\n\")))",
};

const char fixedText[] = "a=1\nb=2\n# comment\n127.0.0.1 localhost\n10.0.0.2 gate.lan\n"
                         "\n1,ff;0.5\nyes no 0x1F\nroot42:x:0:0\n";

std::string scratchFile() {
    // Static, so the directory is made at the first call and the same name is used in later
    // rounds.
    static zarntest::ScratchDir scratch("anyagent_fuzz");
    return scratch / "source";
}

ZSLValue parse(const std::string& text) {
    // The parser is given a C string, so a description ends at its first NUL byte.
    ZSLParser parser(text.c_str());
    return parser.parse();
}

ZSLList linesOf(const std::string& text) {
    ZSLList lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        // Each line keeps its newline: "a\nb" gives "a\n" and "b". npos has to be caught before
        // adding 1, or it would wrap to 0 and the loop would never end.
        end = end == std::string::npos ? text.size() : end + 1;
        lines->add(ZSLString(text.substr(start, end - start)));
        start = end;
    }
    return lines;
}

void run(const ZSLValue& syntax, const std::string& text, bool writable) {
    AnyAgent agent;
    ZSLTerm description("Description", false);
    ZSLTerm file("File", false);
    file->add(ZSLString(scratchFile()));
    description->add(file);
    description->add(ZSLString("#"));
    // The flag is the opposite of writable: true stands for a source that is only read.
    description->add(ZSLBoolean(!writable));
    description->add(syntax);
    // The agent has to know its description before it can parse the lines.
    agent.otherCommand(description);
    ZSLValue data = agent.validateCache(linesOf(text));
    if (data.isNull()) return;
    for (const char* path : {".0", ".1.name", ".a", "._.2"})
        agent.Read(ZSLPath(path));
    if (writable) {
        agent.Write(ZSLPath("."), data);
        // The data of the whole source is offered to the part at .0 as well, which can meet a
        // syntax of another shape.
        agent.Write(ZSLPath(".0"), data);
        // Removed so that the next round does not find this round's text.
        unlink(scratchFile().c_str());
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    // Static because the log keeps a pointer to the receiver after this call returns.
    static Quiet quiet;
    setCurrentLogReceiver(&quiet);
    if (size < 1) return 0;
    uint8_t mode = bytes[0];
    std::string rest(reinterpret_cast<const char*>(bytes) + 1, size - 1);
    // Both branches are needed, as the environment outlasts one input. A first byte of 7 means a
    // description, writable, with traces.
    if (mode & 4)
        setenv("Z2DEBUG", "1", 1);
    else
        unsetenv("Z2DEBUG");
    bool writable = mode & 2;
    if (mode & 1) {
        ZSLValue syntax = parse(rest);
        if (!syntax.isNull()) run(syntax, fixedText, writable);
        return 0;
    }
    static std::vector<ZSLValue> descriptions;
    // Parsed at the first even input and kept for the later ones.
    if (descriptions.empty())
        for (const char* d : fixedDescriptions)
            descriptions.push_back(parse(d));
    for (const ZSLValue& d : descriptions)
        run(d, rest, writable);
    return 0;
}
