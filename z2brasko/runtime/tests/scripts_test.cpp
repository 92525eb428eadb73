// Workflow manager, SCR interpreter and router, translator, file and shell
// terms, external programs and the target root.
#include <cstdlib>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "ExternalProgram.h"
#include "RuntimeTestSupport.h"
#include "SCRAgent.h"
#include "Z2SCRComponent.h"
#include "Z2Translator.h"
#include "Z2WFMComponent.h"
#include "ZSLBlock.h"

namespace {
// Agent components mounted by the router tests; each answers with its own
// name and the request it got.
std::vector<std::string> agentLog;

// The answer shows two things at once: which agent the router chose, and what was left of the path
// after the mount point was taken off.
class NamedAgent : public Z2Component {
  public:
    explicit NamedAgent(std::string n) : name_(std::move(n)) {}
    bool isServer() override { return true; }
    std::string name() override { return name_; }
    ZSLValue evaluate(const ZSLValue& v) override {
        agentLog.push_back(name_ + " " + v.toString());
        return ZSLString(name_ + ":" + v.toString());
    }

  private:
    std::string name_;
};

class AgentCreator : public Z2ComponentCreator {
  public:
    AgentCreator() : Z2ComponentCreator(0) {}
    Z2Component* create(const char* name) override {
        // rfind with position 0 tests the beginning of the name only, so "t_ag_w" is made here and
        // "t_missing" is not.
        return std::string(name).rfind("t_ag", 0) == 0 ? new NamedAgent(name) : nullptr;
    }
    bool isServerCreator() override { return true; }
};
AgentCreator agentCreator;

// A module client that records how it was called and asks the UI once.
std::vector<std::string> moduleLog;
// Its one UI request falls between the two SetModulename requests, which lets the test check their
// order.
class ModuleClient : public Z2Component {
  public:
    bool isServer() override { return false; }
    std::string name() override { return "t_mod"; }
    void setArguments(const ZSLValue& a) override { moduleLog.push_back("args " + a.toString()); }
    ZSLValue doActualWork(Z2Component* server) override {
        server->evaluate(ZSLString("inside"));
        return ZSLInteger(42);
    }
};
class ModuleCreator : public Z2ComponentCreator {
  public:
    ModuleCreator() : Z2ComponentCreator(0) {}
    Z2Component* create(const char* name) override {
        return std::string(name) == "t_mod" ? new ModuleClient() : nullptr;
    }
    // Makes t_mod a client, the kind CallModule needs for a module.
    bool isServerCreator() override { return false; }
};
ModuleCreator moduleCreator;

// Runs a script as a program start would: it packs the parsed script and the module term into
// wfm(script, module), hands that over as arguments and lets the component work against ui. With
// the default module, Args(0) is 1 and Args(1) is "a".
ZSLValue runScript(const std::string& text, Z2Component* ui,
                   const char* module = "main(1, \"a\")") {
    Z2WFMComponent wfm;
    ZSLTerm call("wfm", false);
    call->add(parseValue(text));
    // The parentheses make the parser read the module as an expression, which gives the term
    // itself.
    call->add(parseValue(std::string("(") + module + ")"));
    wfm.setArguments(call);
    return wfm.doActualWork(ui);
}

// Writes down each call with its arguments, so that a test can compare the whole sequence.
class TestAgent : public SCRAgent {
  public:
    ZSLValue Read(const ZSLPath& p) override { return note("Read " + p.toString()); }
    ZSLValue Write(const ZSLPath& p, const ZSLValue& v) override {
        return note("Write " + p.toString() + " " + v.toString());
    }
    ZSLValue Dir(const ZSLPath& p) override { return note("Dir " + p.toString()); }
    // Gives no usable answer, so the interpreter has to answer the request itself; the test below
    // finds void.
    ZSLValue otherCommand(const ZSLTerm& t) override {
        calls.push_back("other " + t.toString());
        return ZSLValue(ZSLNull());
    }
    ZSLValue note(const std::string& s) {
        calls.push_back(s);
        return ZSLBoolean(true);
    }
    std::vector<std::string> calls;
};
} // namespace

TEST(WorkflowManager, UISendsUnquotedTermsAndArgs) {
    LogCatcher log;
    RecordingServer ui;
    // Both UI calls get this 7, which shows up as a and b in the result.
    ui.answer = [](const ZSLValue&) { return ZSLInteger(7); };
    // The backquoted term keeps its name, but its arguments are evaluated before sending, so x
    // arrives as 2. UI with no or with two arguments is an unknown term and is not sent, and On
    // sends nothing.
    ZSLValue r = runScript("{ integer x = 2; any a = UI(`Foo(1, x)); any b = UI(5);"
                           " UI(); UI(1, 2); On(nothing, 1, 2);"
                           " return [a, b, Args(), Args(0), Args(1), Args(2), Args(-1)]; }",
                           &ui);
    ASSERT_EQ(ui.requests.size(), 2u);
    EXPECT_EQ(ui.requests[0], "Foo(1, 2)");
    EXPECT_EQ(ui.requests[1], "5");
    // Args() gives the whole module term. Index 2 is one past the end and -1 is below zero; both
    // give nil and a log entry rather than stopping the script.
    EXPECT_EQ(r.toString(), "[7, 7, main(1, \"a\"), 1, \"a\", nil, nil]");
    EXPECT_TRUE(
        log.contains("<3> wfm[3] main: Invalid index 2 to Args(). Only 2 arguments available"));
    EXPECT_TRUE(log.contains(
        "<3> wfm[5] main: Invalid negative index -1 to Args(). Only values >= 0 are allowed"));
    EXPECT_EQ(log.count("Cannot evaluate unknown term UI("), 2);
}

TEST(WorkflowManager, CallModuleTellsTheUI) {
    LogCatcher log;
    RecordingServer ui;
    moduleLog.clear();
    // Three cases: a module that exists, one that does not, and a string in place of a term. Only
    // the first gives a value.
    ZSLValue r = runScript("{ return [CallModule(`t_mod(1, \"a\")), CallModule(`t_none()),"
                           " CallModule(\"t_mod\")]; }",
                           &ui);
    EXPECT_EQ(r.toString(), "[42, nil, nil]");
    ASSERT_EQ(ui.requests.size(), 3u);
    // The UI hears the module's name before it runs and the caller's name after it. The missing
    // module causes no request, hence three in all.
    EXPECT_EQ(ui.requests[0], "SetModulename(\"t_mod\")");
    EXPECT_EQ(ui.requests[1], "\"inside\"");
    EXPECT_EQ(ui.requests[2], "SetModulename(\"main\")");
    ASSERT_EQ(moduleLog.size(), 1u);
    // The arguments arrive as a quoted term, not as a list, so the module can also see the name it
    // was called by.
    EXPECT_EQ(moduleLog[0], "args `t_mod(1, \"a\")");
    EXPECT_TRUE(log.contains("<1> wfm[9] main: Calling module t_mod"));
    EXPECT_TRUE(log.contains("<3> wfm[2] main: Can't find module t_none"));
}

TEST(WorkflowManager, BadArguments) {
    LogCatcher log;
    Z2WFMComponent wfm;
    // wfm(1) has one argument where the script and the module term are needed. It is reported and
    // not kept, so the later start finds no arguments and returns void.
    ZSLTerm one("wfm", false);
    one->add(ZSLInteger(1));
    wfm.setArguments(one);
    RecordingServer ui;
    EXPECT_TRUE(wfm.doActualWork(&ui)->isVoid());
    EXPECT_TRUE(log.contains("<3> wfm[7] Incorrect arguments wfm(1)"));
    EXPECT_TRUE(log.contains("<3> wfm[6] Missing arguments"));
}

TEST(WorkflowManager, NestedBlocksShareTheConnections) {
    RecordingServer ui;
    // UI is called two blocks deep and Args after the loop: inner blocks must reach the same
    // server, and leaving them must not lose the module's arguments.
    ZSLValue r = runScript("{ integer i = 0; while (i < 2) { if (true) { UI(i); } i = i + 1; }"
                           " return Args(0); }",
                           &ui);
    EXPECT_EQ(r.toString(), "1");
    EXPECT_EQ(ui.requests.size(), 2u);
}

TEST(WorkflowManager, SCRIsCreatedOnFirstUseAndRetriedWhenMissing) {
    RecordingServer ui;
    {
        LogCatcher log;
        // Three SCR calls, the last from a nested block, yet the server is created once. The agent
        // mounted by the first call is still there for the other two, and .w is cut from the
        // paths: .w.k becomes .k and .w becomes the root path.
        ZSLValue r = runScript("{ SCR(`MountAgent(`t_ag_w(), .w)); return [SCR(`Read(.w.k)),"
                               " { return SCR(`Dir(.w)); }]; }",
                               &ui);
        EXPECT_EQ(r.toString(), "[\"t_ag_w:Read(.k)\", \"t_ag_w:Dir(.)\"]");
        EXPECT_EQ(log.count("<0> wfm[666] Creating SCR"), 1);
    }
    // Outside the levels no built-in answers, so there is no "scr" at all.
    const char* old = getenv("Z2LEVEL");
    // Copied before setenv, which may invalidate the pointer from getenv.
    std::string saved = old ? old : "";
    setenv("Z2LEVEL", "9", 1);
    LogCatcher log;
    ZSLValue r = runScript("{ return [SCR(`Read(.a)), SCR(`Read(.b))]; }", &ui);
    if (old)
        setenv("Z2LEVEL", saved.c_str(), 1);
    else
        unsetenv("Z2LEVEL");
    EXPECT_EQ(r.toString(), "[nil, nil]");
    // A failed creation is not remembered: each of the two calls tries again and logs again, so
    // SCR can work later in the same run.
    EXPECT_EQ(log.count("<0> wfm[666] Creating SCR"), 2);
    EXPECT_EQ(log.count("<3> wfm[8] Can't connect to repository. No component 'scr' available"), 2);
}

TEST(SCRInterpreter, MapsTermsOntoTheAgent) {
    LogCatcher log;
    TestAgent agent;
    // The interpreter is used alone here, without the router, so paths reach the agent uncut.
    SCRInterpreter scr(&agent, nullptr);
    EXPECT_EQ(scr.evaluate(parseValue("(Read(.a.b))")).toString(), "true");
    scr.evaluate(parseValue("(Read(.))"));
    scr.evaluate(parseValue("(Write(.p, [1]))"));
    scr.evaluate(parseValue("(Dir(.d))"));
    // A term inside nested blocks must reach the agent like one at the top.
    scr.evaluate(parseValue("({ if (true) { Read(.nested); } })"));
    // The names Read and Write alone are not enough: a string for a path, or a wrong number of
    // arguments, sends the whole term to otherCommand.
    ZSLValue unknown = scr.evaluate(parseValue("(Read(\"a\"))"));
    scr.evaluate(parseValue("(Read(.a, .b))"));
    scr.evaluate(parseValue("(Write(.a))"));
    // Execute has no entry in the expected calls: it does not reach the agent and ends as an
    // unknown term with a void answer.
    ZSLValue exec = scr.evaluate(parseValue("(Execute(.x))"));
    std::vector<std::string> expected = {"Read .a.b",          "Read .",
                                         "Write .p [1]",       "Dir .d",
                                         "Read .nested",       "other Read(\"a\")",
                                         "other Read(.a, .b)", "other Write(.a)"};
    EXPECT_EQ(agent.calls, expected);
    EXPECT_TRUE(unknown->isVoid());
    EXPECT_TRUE(exec->isVoid());
    EXPECT_EQ(log.count("<0> scr[666] Execute(.x)"), 2);
    EXPECT_TRUE(log.contains("Cannot evaluate unknown term Execute(.x)"));
}

TEST(Router, LongestPrefixWins) {
    LogCatcher log;
    agentLog.clear();
    Z2SCRComponent scr;
    auto ask = [&](const char* text) { return scr.evaluate(parseValue(text)).toString(); };
    // Nothing is mounted yet, so even a well-formed request has no agent and gives nil.
    EXPECT_EQ(ask("(Read(.q))"), "nil");
    EXPECT_TRUE(log.contains("<3> scr[3] Couldn't find an agent to handle .q"));
    // The arguments are evaluated and sent to the new agent one by one, as requests of their own:
    // "x" first, then 2.
    ask("(MountAgent(`t_ag_ab(\"x\", 1 + 1), .a.b))");
    ask("(MountAgent(`t_ag_a(), .a))");
    ask("(MountAgent(`t_ag_root(), .))");
    // The path .a is taken. The first agent stays, and this one never gets a request, as the loop
    // at the end checks.
    ask("(MountAgent(`t_ag_again(), .a))");
    EXPECT_EQ(ask("(MountAgent(`t_missing(), .m))"), "nil");
    EXPECT_TRUE(log.contains("<3> scr[2] Can't find component t_missing"));
    // The root, .a and .a.b all fit .a.b.c; the longest wins although it was mounted first. The
    // agent gets the rest, .c.
    EXPECT_EQ(ask("(Read(.a.b.c))"), "\"t_ag_ab:Read(.c)\"");
    EXPECT_EQ(ask("(Read(.a.d))"), "\"t_ag_a:Read(.d)\"");
    EXPECT_EQ(ask("(Read(.a))"), "\"t_ag_a:Read(.)\"");
    // Paths are compared by whole parts: .ax is not below .a, so the root agent answers and gets
    // the path uncut.
    EXPECT_EQ(ask("(Read(.ax.b))"), "\"t_ag_root:Read(.ax.b)\"");
    EXPECT_EQ(ask("(Write(.a.b.q, 5))"), "\"t_ag_ab:Write(.q, 5)\"");
    EXPECT_EQ(ask("(Dir(.a))"), "\"t_ag_a:Dir(.)\"");
    // Unlike the plain interpreter, the router passes on commands it does not know, chosen by
    // their path in the same way.
    EXPECT_EQ(ask("(Execute(.z))"), "\"t_ag_root:Execute(.z)\"");
    ASSERT_GE(agentLog.size(), 2u);
    EXPECT_EQ(agentLog[0], "t_ag_ab \"x\"");
    EXPECT_EQ(agentLog[1], "t_ag_ab 2");
    for (const std::string& e : agentLog)
        EXPECT_EQ(e.find("t_ag_again"), std::string::npos) << e;
}

TEST(Translator, TranslatesLocalesAtAnyDepth) {
    LogCatcher log;
    Z2TranslatorComponent translator;
    translator.evaluate(parseValue("(SetModulename(\"inst\"))"));
    // One locale stands directly in the term and one in a list in a map in lists. Without a
    // translation the original text takes its place, and the other values stay as they are.
    ZSLValue v = translator.evaluate(
        parseValue("(Label(_(\"Hello\"), [ $[ \"k\" : [ _(\"deep\") ] ] ], 3))"));
    EXPECT_EQ(v.toString(), "Label(\"Hello\", [$[\"k\":[\"deep\"]]], 3)");
    // Two texts were looked up, but the missing catalogue is reported once.
    EXPECT_EQ(log.count("translation module is probably missing <"), 1);
    translator.evaluate(parseValue("(_(\"again\"))"));
    EXPECT_EQ(log.count("change language to"), 1);
    // A language that is not a string is ignored, so the next text causes no new change.
    translator.evaluate(parseValue("(SetLanguage(5))"));
    translator.evaluate(parseValue("(_(\"x\"))"));
    EXPECT_EQ(log.count("change language to"), 1);
    // The change is logged when the next text is translated, with the module name set at the
    // beginning still in force.
    translator.evaluate(parseValue("(SetLanguage(\"fr\"))"));
    translator.evaluate(parseValue("(_(\"x\"))"));
    EXPECT_TRUE(log.contains("change language to fr and module to inst"));
    // The block is translated as data and not run; run, its while (true) would never end. The
    // locales inside the loop and the return are replaced, and the statements stay.
    ZSLValue block = translator.evaluate(
        parseValue("({ while (true) { UI(_(\"w\")); } if (true) { return _(\"t\"); } })"));
    EXPECT_EQ(block.toString().find("_("), std::string::npos) << block.toString();
    EXPECT_NE(block.toString().find("while"), std::string::npos);
}

TEST(Translator, TranslatedServerAsksTheLanguageOnce) {
    auto* ui = new RecordingServer("ui");
    ui->answer = [](const ZSLValue& v) -> ZSLValue {
        // Answers the language question like a real UI; other requests get a number.
        if (v.toString() == "GetLanguage()") return ZSLString("de");
        return ZSLInteger(1);
    };
    Z2TranslatedServer server(ui, new Z2TranslatorComponent());
    server.evaluate(parseValue("(Label(_(\"a\")))"));
    server.evaluate(parseValue("(Label(_(\"b\")))"));
    // The result must stop at the wrapper, as the empty results list of ui shows.
    server.result(ZSLInteger(3));
    // The question comes before the first translated request and is not repeated for the second.
    std::vector<std::string> expected = {"GetLanguage()", "Label(\"a\")", "Label(\"b\")"};
    EXPECT_EQ(ui->requests, expected);
    EXPECT_TRUE(ui->results.empty());
}

TEST(FileTerms, WriteReadAndMore) {
    TempDir d;
    RecordingServer ui;
    std::string p = d.path;
    // Write makes the missing directories x and y. Mkdir is true for a directory that is already
    // there and false for a file, and Symlink replaces an existing link. A path ending in a slash
    // cannot be written, and a mode that is no integer gives nil.
    std::string script =
        "{ return [ Write(\"" + p + "/x/y/z\", 5), ReadString(\"" + p + "/x/y/z\"), Write(\"" + p +
        "/f\", \"a\"), Read(\"" + p + "/f\"), Write(\"" + p + "/m\", $[1:\"b\"], 0600), Read(\"" +
        p + "/m\"), Read(\"" + p + "/missing\"), ReadString(\"" + p + "/missing\"), Mkdir(\"" + p +
        "/a/b\"), Mkdir(\"" + p + "/a/b\"), Mkdir(\"" + p + "/f\"), Symlink(\"target\", \"" + p +
        "/l\"), Symlink(\"other\", \"" + p + "/l\"), Write(\"" + p + "/nodir/\", 1), Write(\"" + p +
        "/f\", 1, \"x\") ]; }";
    ZSLValue r = runScript(script, &ui);
    EXPECT_EQ(r.toString(), "[true, \"5\\n\", true, \"a\", true, $[1:\"b\"], nil, nil, true, "
                            "true, false, true, true, false, nil]");
    // The call with the wrong mode came last and must not have touched the file. A string is
    // written with its quotes, so that Read gives back the same value.
    EXPECT_EQ(readFile(p + "/f"), "\"a\"\n");
    struct stat st;
    ASSERT_EQ(stat((p + "/m").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // Zeroed, and read one byte short, because readlink does not end the text with a NUL.
    char link[64] = {};
    ASSERT_GT(readlink((p + "/l").c_str(), link, sizeof link - 1), 0);
    EXPECT_STREQ(link, "other");
    // No temporary file is left beside a written file.
    std::string listing;
    // The -A option lists names that start with a dot as well, so a hidden temporary file would be
    // seen too.
    FILE* ls = popen(("ls -A '" + p + "'").c_str(), "r");
    char line[256];
    while (fgets(line, sizeof line, ls))
        listing += line;
    pclose(ls);
    EXPECT_EQ(listing.find(".tmp"), std::string::npos) << listing;
}

// ReadString takes a file 4095 bytes at a time, each piece ending at its
// first NUL byte, whether the file is read whole or from a pipe; a large
// file without NUL bytes comes back byte for byte.
TEST(FileTerms, ReadStringCutsEachPieceAtItsFirstNul) {
    TempDir d;
    RecordingServer ui;
    std::string piece(4095, 'a');
    std::string big;
    for (int i = 0; big.size() < (1u << 20) + 1; ++i)
        big += "line " + std::to_string(i) + "\n";
    struct Case {
        const char* name;
        std::string contents;
        std::string expected;
    };
    // The first piece is cut to 100 bytes. The NUL at 4095 is the first byte of the second piece,
    // which gives nothing. The third keeps 10, and "tail" is a fourth piece without a NUL.
    std::string nuls = piece + piece + piece + "tail";
    nuls[100] = '\0';
    nuls[4095] = '\0';
    nuls[2 * 4095 + 10] = '\0';
    std::vector<Case> cases = {
        {"empty", "", ""},
        {"nuls", nuls, piece.substr(0, 100) + piece.substr(0, 10) + "tail"},
        {"nul-at-end", std::string("abc\0", 4), "abc"},
        {"big", big, big},
    };
    for (const Case& c : cases) {
        writeFile(d.path + "/" + c.name, c.contents);
        ZSLValue r = runScript("{ return ReadString(\"" + d.path + "/" + c.name + "\"); }", &ui);
        ASSERT_TRUE(!r.isNull() && r->isString()) << c.name;
        EXPECT_EQ(static_cast<ZSLStringRep*>(r.rep())->value(), c.expected) << c.name;
    }
    // A pipe gives what one write put in: the piece it read ends at its NUL.
    std::string fifo = d.path + "/fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // Opening a pipe for writing waits until someone opens it for reading, so the writer needs a
    // process of its own. It leaves with _exit so that it does not run the test program's exit
    // handling.
    pid_t writer = fork();
    if (writer == 0) {
        int fd = open(fifo.c_str(), O_WRONLY);
        _exit(fd >= 0 && write(fd, "ab\0cd", 5) == 5 ? 0 : 1);
    }
    ZSLValue r = runScript("{ return ReadString(\"" + fifo + "\"); }", &ui);
    int status = 0;
    waitpid(writer, &status, 0);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(r.toString(), "\"ab\"");
}

TEST(FileTerms, WriteKeepsTheOldFileWhenItCannotWrite) {
    TempDir d;
    std::string ro = d.path + "/ro";
    mkdir(ro.c_str(), 0755);
    writeFile(ro + "/keep", "old\n");
    // Without write permission on the directory no entry can be added or replaced in it, whatever
    // the mode of the file.
    chmod(ro.c_str(), 0555);
    // Root writes anyway; robustness_test.sh fills a small file system
    // instead, which stops root as well.
    if (geteuid() != 0) {
        EXPECT_FALSE(wfmWrite(ro + "/keep", ZSLInteger(1), 0644));
        EXPECT_EQ(readFile(ro + "/keep"), "old\n");
    }
    // No directory can be made there, even by root, so this failure is checked for every user.
    EXPECT_FALSE(wfmWrite("/proc/self/no-such-dir/x", ZSLInteger(1), 0644));
    // Write permission is given back so that TempDir can remove the content.
    chmod(ro.c_str(), 0755);
    // A name at the length limit of a directory entry is written as well.
    std::string longName = d.path + "/" + std::string(255, 'n');
    EXPECT_TRUE(wfmWrite(longName, ZSLInteger(8), 0644));
    EXPECT_EQ(readFile(longName), "8\n");
}

TEST(ShellTerm, StatusEnvironmentAndQuoting) {
    LogCatcher log;
    TempDir d;
    RecordingServer ui;
    std::string out = d.path + "/env";
    // The results show the three kinds of end: the exit status, nil for a shell ended by a signal,
    // and nil for arguments of the wrong type or number.
    std::string script =
        "{ return [ Shell(\"exit 3\"), Shell(\"true\"), Shell(\"kill -9 $$\"),"
        " Shell(\"echo visible; echo \\\"$A|$B|$C\\\" > " +
        out +
        "\","
        " $[\"A\":\"x y\", \"B\":5, \"C\":\"it's\", 1:\"one\", \"bad;key\":\"v\"]),"
        " Shell(5), Shell(\"true\", 1), Shell(\"a\", $[], 1) ]; }";
    // Catches what child processes print as well, so the empty text shows that "visible" did not
    // reach this program's output.
    testing::internal::CaptureStdout();
    ZSLValue r = runScript(script, &ui);
    std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(r.toString(), "[3, 0, nil, 0, nil, nil, nil]");
    // Blanks and the single quote arrive unharmed, and the integer 5 as text. The two bad names
    // are logged and left out, but the command still runs.
    EXPECT_EQ(readFile(out), "x y|5|it's\n");
    EXPECT_EQ(printed, "");
    EXPECT_TRUE(
        log.contains("<3> wfm[1] Invalid value 1 for shell variable name, must be a string"));
    EXPECT_TRUE(log.contains("Invalid value \"bad;key\" for shell variable name"));
}

TEST(ExternalProgramTest, StatusCodesAndLines) {
    LogCatcher log;
    {
        ExternalProgram p(std::string("exit 3"));
        EXPECT_EQ(p.close(), 3);
    }
    {
        ExternalProgram p(std::string("kill -9 $$"));
        // Here a signal gives a number, 128 + 9, where the Shell term gives nil.
        EXPECT_EQ(p.close(), 137);
    }
    {
        char* argv[] = {const_cast<char*>("surely-no-such-program-z2"), nullptr};
        ExternalProgram p(argv, 0);
        // A program that cannot be started shows only in the status from close: 5 in this case.
        EXPECT_EQ(p.close(), 5);
    }
    {
        char* argv[] = {const_cast<char*>("/bin/sh"), const_cast<char*>("-c"),
                        const_cast<char*>("echo out1; echo err >&2; echo out2; printf last"),
                        nullptr};
        // With 2 as the second argument, error output comes through the same stream, in the order
        // it was written.
        ExternalProgram p(argv, 2);
        EXPECT_EQ(p.readLine(), "out1\n");
        EXPECT_EQ(p.readLine(), "err\n");
        EXPECT_EQ(p.readLine(), "out2\n");
        // The newline is part of a line, so a last line without one can be told apart. An empty
        // string means the end, as an empty line would be "\n".
        EXPECT_EQ(p.readLine(), "last");
        EXPECT_EQ(p.readLine(), "");
        EXPECT_EQ(p.close(), 0);
    }
    {
        // What is written reaches the child before its answer is read.
        ExternalProgram p(parseValue("(cat())"), nullptr);
        EXPECT_TRUE(p.write("ping\n"));
        EXPECT_EQ(p.readLine(), "ping\n");
        EXPECT_TRUE(p.kill());
        // Once the child is killed, writing fails and reading gives the end at once instead of
        // waiting.
        EXPECT_FALSE(p.write("x"));
        EXPECT_EQ(p.readLine(), "");
    }
    {
        // Until close reaps it, the child counts as running (also once it
        // has exited); afterwards it does not.
        ExternalProgram p(parseValue("([\"-c\", \"read x; exit 4\"])"), "/bin/sh");
        EXPECT_TRUE(p.isRunning());
        EXPECT_EQ(p.close(), 4);
        EXPECT_FALSE(p.isRunning());
        // Killing a program that has already been closed still counts as success.
        EXPECT_TRUE(p.kill());
    }
}

TEST(TargetRoot, Paths) {
    unsetenv("Z2_TARGET_ROOT");
    EXPECT_EQ(targetRoot(), "/");
    EXPECT_EQ(targetRootPath("/etc/passwd"), "/etc/passwd");
    // An empty path and one of slashes alone both mean the root itself.
    EXPECT_EQ(targetRootPath(""), "/");
    EXPECT_EQ(targetRootPath("///"), "/");
    setenv("Z2_TARGET_ROOT", "/mnt", 1);
    EXPECT_EQ(targetRootPath("/etc/passwd"), "/mnt/etc/passwd");
    // Exactly one slash joins root and path, whether both bring one, as "/mnt" and "/etc/passwd"
    // nearly do, or the root alone does.
    setenv("Z2_TARGET_ROOT", "/mnt/", 1);
    EXPECT_EQ(targetRootPath("etc/passwd"), "/mnt/etc/passwd");
    // Removed again so that tests running later in this process see the default root.
    unsetenv("Z2_TARGET_ROOT");
}
