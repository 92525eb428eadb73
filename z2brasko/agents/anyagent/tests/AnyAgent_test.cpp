// AnyAgent's source reading and its walk of a path through parsed data,
// below the syntax language that hides both from a script until a parse
// succeeds.
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>
#include <vector>

#include "AnyAgent.h"
#include "Z2Log.h"
#include "ZSLParser.h"
#include "scratch_dir.h"

namespace {
// Keeps "<level>number text" of every entry while it lives.
class Entries : public Z2LogReceiver {
  public:
    // The current receiver is one global setting, and the destructor clears it instead of
    // restoring an earlier one, so two of these should not overlap.
    Entries() { setCurrentLogReceiver(this); }
    ~Entries() override { setCurrentLogReceiver(nullptr); }
    void logEntry(int level, int number, const std::string&, const char*, long long,
                  const std::string& text) override {
        // Level-0 traces are left out, so the expected entries are the same with tracing on or
        // off.
        if (level > 0)
            all.push_back("<" + std::to_string(level) + ">" + std::to_string(number) + " " + text);
    }
    std::vector<std::string> all;
};

ZSLValue value(const std::string& text) {
    ZSLParser parser(text.c_str());
    return parser.parse();
}

std::vector<std::string> strings(const ZSLList& list) {
    std::vector<std::string> out;
    for (int i = 0; i < list->size(); ++i)
        out.push_back(static_cast<ZSLStringRep*>(list->at(i).rep())->value());
    return out;
}

struct TempDir {
    zarntest::ScratchDir scratch{"anyagent"};
    // Members are initialized in the order of declaration, so scratch has to stay above path.
    std::string path = scratch.path();
};

// The source term is pasted into ZSL text, so quotes and backslashes in it need ZSL's escapes. A
// failed ASSERT leaves only this helper, not the calling test.
void describe(AnyAgent& agent, const std::string& sourceTerm) {
    ZSLValue t = value("Description(" + sourceTerm + ", \"#\", true, \"x\")");
    ASSERT_FALSE(t.isNull());
    ASSERT_FALSE(agent.otherCommand(ZSLTerm(static_cast<ZSLTermRep*>(t.rep()))).isNull());
}

TEST(AnyAgentReadFile, LinesInPiecesAndAnUnchangedFileNotReadAgain) {
    Entries entries;
    TempDir dir;
    std::string name = dir.path + "/source";
    // Longer than one piece of 8191 characters, so it comes back as 8191 and then the remaining
    // 1809 with the newline.
    std::string longLine(10000, 'x');
    // The explicit length carries the NUL into the string; without it the text would end after
    // "a".
    std::string withNul("a\0b\n", 4);
    // Fills one piece exactly, which leaves its newline to become a piece of its own.
    std::string exact(8191, 'e');
    {
        std::ofstream f(name, std::ios::binary);
        f << "one\n"
          << longLine << "\n"
          << withNul << exact << "\n"
          << "last";
    }
    AnyAgent agent;
    describe(agent, "File(\"" + name + "\")");
    ZSLList lines = agent.readFile();
    ASSERT_FALSE(lines.isNull());
    std::vector<std::string> want = {
        "one\n", std::string(8191, 'x'), std::string(1809, 'x') + "\n", withNul, exact, "\n",
        "last"};
    EXPECT_EQ(strings(lines), want);

    // Same modification time: the kept lines, not the new text.
    struct stat st;
    // The times are taken before the file is rewritten, so that they can be put back afterwards.
    ASSERT_EQ(stat(name.c_str(), &st), 0);
    { std::ofstream(name) << "changed\n"; }
    struct utimbuf times = {st.st_atime, st.st_mtime};
    ASSERT_EQ(utime(name.c_str(), &times), 0);
    // Seven is the number of pieces of the first text; the new one has a single line.
    EXPECT_EQ(agent.readFile()->size(), 7);
    // A clear step in the modification time makes the agent read again.
    times.modtime += 10;
    ASSERT_EQ(utime(name.c_str(), &times), 0);
    EXPECT_EQ(strings(agent.readFile()), std::vector<std::string>{"changed\n"});
    EXPECT_TRUE(entries.all.empty());
}

TEST(AnyAgentReadFile, MissingFilesCommandsAndStatErrors) {
    Entries entries;
    TempDir dir;
    AnyAgent missing;
    describe(missing, "File(\"" + dir.path + "/none\")");
    // A file that does not exist counts as empty, not as an error.
    ZSLList lines = missing.readFile();
    ASSERT_FALSE(lines.isNull());
    EXPECT_EQ(lines->size(), 0);

    { std::ofstream(dir.path + "/plain") << "plain\n"; }
    // Here a plain file stands where a directory is needed, so stat fails in another way than for
    // a missing file, and the answer is null.
    AnyAgent through;
    describe(through, "File(\"" + dir.path + "/plain/x\")");
    EXPECT_TRUE(through.readFile().isNull());

    AnyAgent command;
    // The backslashes are halved by C++ and again by ZSL, so printf sees \n. The exit status 3
    // does not discard the output.
    describe(command, "Run(\"printf 'x\\\\ny'; exit 3\")");
    EXPECT_EQ(strings(command.readFile()), (std::vector<std::string>{"x\n", "y"}));
    // A command is run again every time: nothing is kept by time.
    EXPECT_EQ(command.readFile()->size(), 2);

    // A directory passes stat but cannot be read: the list is empty, not null, and the error is
    // logged.
    AnyAgent directory;
    describe(directory, "File(\"" + dir.path + "\")");
    lines = directory.readFile();
    ASSERT_FALSE(lines.isNull());
    EXPECT_EQ(lines->size(), 0);
    EXPECT_EQ(entries.all.back(), "<3>26 parseFile (): Is a directory");
}

TEST(AnyAgentReadValueByPath, WalksListsAndMapsByKeyAndPosition) {
    ZSLValue data = value("$[\"hosts\": [$[\"ip\": \"10.0.0.1\", \"name\": \"a\"], $[\"ip\": "
                          "\"10.0.0.2\", \"name\": \"b\"]], \"7\": \"seven\", \"m\": $[\"k\": "
                          "\"v\", \"j\": 2]]");
    ASSERT_FALSE(data.isNull());
    // A key goes before a position: .7 finds the key "7" in a map of three entries, while .m.1
    // finds no key "1" and takes the second value. A number applied to a plain value leaves it as
    // it is, as in .m.k.0.3.
    struct Case {
        const char* path;
        const char* answer; // "" for a null value
        const char* message;
    } cases[] = {
        {".",
         "$[\"hosts\":[$[\"ip\":\"10.0.0.1\", \"name\":\"a\"], $[\"ip\":\"10.0.0.2\", "
         "\"name\":\"b\"]], \"7\":\"seven\", \"m\":$[\"k\":\"v\", \"j\":2]]",
         ""},
        {".hosts.0.name", "\"a\"", ""},
        {".hosts.1x.ip", "\"10.0.0.2\"", ""},
        {".hosts.5", "nil", "<3>33 Bad index 5 for ._.<num>"},
        {".7", "\"seven\"", ""},
        {".m.1", "2", ""},
        {".m.2", "nil", "<3>34 Bad index 2 for ._.<num>"},
        {".m.k.0.3", "\"v\"", ""},
        {".m.nokey", "", ""},
        {".hosts.name", "nil",
         "<3>35 Read path element 'name' does not match value [$[\"ip\":\"10.0.0.1\", "
         "\"name\":\"a\"], $[\"ip\":\"10.0.0.2\", \"name\":\"b\"]]"},
        {".m.k.x", "nil", "<3>35 Read path element 'x' does not match value \"v\""},
    };
    AnyAgent agent;
    for (const Case& c : cases) {
        // Made anew for each case, so a message cannot count for the next one.
        Entries entries;
        ZSLValue got = agent.readValueByPath(data, ZSLPath(c.path));
        // Two empty answers are kept apart: a null value gives "", while a bad step gives a value
        // whose text is "nil".
        EXPECT_EQ(got.isNull() ? std::string() : got.toString(), c.answer) << c.path;
        std::string message = entries.all.empty() ? "" : entries.all.front();
        EXPECT_EQ(message, c.message) << c.path;
    }
}
} // namespace
