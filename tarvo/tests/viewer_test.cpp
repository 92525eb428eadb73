// The viewer map, the choice of viewer and decompressor, the viewer
// command's words, the reaping of finished viewers and the help texts.
#include "decompress.h"
#include "help_texts.h"
#include "test_support.h"
#include "view_records.h"
#include "viewer_map.h"

#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace tarvo;
using tarvo_test::TempHome;

namespace {

// Uses lstat, so a dangling symbolic link still counts as existing, and any failed lookup reads as
// absent.
bool exists(const std::string& p) {
    struct stat st;
    return ::lstat(p.c_str(), &st) == 0;
}

} // namespace

TEST(ViewerMap, Reader) {
    struct Case {
        std::string text;
        ViewerMap want;
    } cases[] = {
        // A line without the dot is ignored; OTHERS is added and sorts last.
        {"Extension_Viewer: gif xv <>\nExtension_Viewer: .txt\n", {".txt", "OTHERS"}},
        // The later line for an extension wins; the command is trimmed.
        {"Extension_Viewer: .jpg xv <>\nExtension_Viewer: .jpg  \t display  -x <>  \n",
         {".jpg display  -x <>", "OTHERS"}},
        // Sorted by the first word, byte by byte; an OTHERS line keeps its command.
        {"Extension_Viewer: OTHERS less\n\tExtension_Viewer:\t.b b\nExtension_Viewer: .a a\n",
         {".a a", ".b b", "OTHERS less"}},
        // Other keys, a key without a value and a last line without a newline.
        {"Viewer: .c c\nExtension_Viewer:\nExtension_Viewer: .d d", {"OTHERS"}},
        // The tail of an over-long line is a line of its own.
        {(std::string(190, ' ') + "Extension_Viewer: .x x\nExtension_Viewer: .y y\n").c_str(),
         {".y y", "OTHERS"}},
    };
    // The case text is printed on failure, since the line number alone would not tell which table
    // row went wrong.
    for (const auto& c : cases)
        EXPECT_EQ(parse_viewer_map(c.text), c.want) << c.text;
    // The 200 filler characters end exactly at a cut, so what follows starts with the key and is
    // read as an entry. With the 190 blanks of the last table row, the ten characters "Extension_"
    // fall before that cut, the rest starts with "Viewer:", and .x is lost.
    std::string tail = std::string(200, 'z') + "Extension_Viewer: .t t\n";
    EXPECT_EQ(parse_viewer_map(tail), (ViewerMap{".t t", "OTHERS"}));
}

TEST(ViewerMap, FileMissingWrittenAndReadBack) {
    TempHome home;
    // With no map file in the fresh home, reading falls back to the default map, and that does not
    // count as a change to be saved.
    read_viewer_map();
    EXPECT_EQ(viewer_map(), default_viewer_map());
    EXPECT_FALSE(viewer_map_changed());
    ViewerMap edited = default_viewer_map();
    // A new extension is added, while .gif without a command replaces the default entry for .gif
    // instead of standing beside it. The file text checked below shows both.
    put_entry(edited, ".pdf okular <>");
    put_entry(edited, ".gif");
    set_viewer_map(edited);
    EXPECT_TRUE(viewer_map_changed());
    ASSERT_EQ(write_viewer_map(), 0);
    // A successful write clears the changed mark that set_viewer_map put up.
    EXPECT_FALSE(viewer_map_changed());
    EXPECT_EQ(home.read(".tarvoview"), "Extension_Viewer: .gif\nExtension_Viewer: .jpg xv <>\n"
                                       "Extension_Viewer: .pdf okular <>\n"
                                       "Extension_Viewer: .ras xv <>\nExtension_Viewer: OTHERS\n");
    // The map in memory is emptied first, so the comparison after the read can only succeed with
    // entries that came from the file.
    set_viewer_map({});
    read_viewer_map();
    EXPECT_EQ(viewer_map(), edited);
    // A home that cannot take the file: -1, and the map still counts as changed.
    set_viewer_map(edited);
    ::setenv("HOME", (home.dir + "/missing").c_str(), 1);
    // HOME now names a directory that was not created, so the file cannot be opened for writing.
    // The changed mark must survive this, or the edits would look saved.
    EXPECT_EQ(write_viewer_map(), -1);
    EXPECT_TRUE(viewer_map_changed());
}

// The extension is looked up in the last path component only, and the OTHERS entry answers for
// whatever has no entry of its own. The whole entry comes back, extension and command together.
TEST(ViewerMap, ChoosesByExtension) {
    ViewerMap map = default_viewer_map();
    put_entry(map, ".tar tar-viewer <>");
    struct Case {
        const char* path;
        const char* entry;
    } cases[] = {
        {"/t/tarvo1A/photo.gif", ".gif xv <>"},
        {"/t/tarvo1A/notes.txt", "OTHERS"},
        {"/t/tarvo1A/IMAGE.GIF", "OTHERS"}, // case counts
        {"/t/tarvo1A/data.tar", ".tar tar-viewer <>"},
        {"/t.gif/tarvo1A/README", "OTHERS"}, // a dot in a directory is no extension
        {"/t/tarvo1A/.gif", ".gif xv <>"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(choose_viewer_entry(map, c.path), c.entry) << c.path;
    // Typed text is cut to its first word and given a leading dot if it lacks one. Only the exact
    // word OTHERS goes without the dot, so "others" becomes an ordinary extension. Blank input
    // gives an empty string.
    struct Typed {
        const char* typed;
        const char* ext;
    } typed[] = {{"gif", ".gif"},
                 {"  .png more", ".png"},
                 {"OTHERS", "OTHERS"},
                 {"others", ".others"},
                 {" \t", ""}};
    for (const auto& t : typed)
        EXPECT_EQ(normalise_extension(t.typed), t.ext) << t.typed;
}

// A run holds the argument list and the files for standard input and output, where an empty string
// means no redirection. Only atob needs both; the other programs take the path as an argument.
// Just the last suffix counts: data.tar.gz goes to gunzip and would leave data.tar.
TEST(Decompress, TableChoiceAndArguments) {
    struct Case {
        const char* path;
        std::vector<std::string> argv;
        const char* input;
        const char* output;
    } cases[] = {
        {"/d/a.Z", {"uncompress", "/d/a.Z"}, "", ""},
        {"/d/a.btoa", {"atob"}, "/d/a.btoa", "/d/a"},
        {"/d/data.tar.gz", {"gunzip", "/d/data.tar.gz"}, "", ""},
        {"/d/a.z", {"gunzip", "/d/a.z"}, "", ""},
        {"/d/a.uu", {"uudecode", "-o", "/d/a", "/d/a.uu"}, "", ""},
    };
    for (const auto& c : cases) {
        auto run = decompress_run(c.path);
        // A fatal check, because the lines below dereference the result.
        ASSERT_TRUE(run) << c.path;
        EXPECT_EQ(run->argv, c.argv) << c.path;
        EXPECT_EQ(run->input, c.input);
        EXPECT_EQ(run->output, c.output);
    }
    // The suffix must be shorter than the path; case counts.
    for (const char* plain : {".gz", "a.GZ", "a.txt", "a.uue"})
        EXPECT_FALSE(decompress_run(plain)) << plain;
}

TEST(Decompress, RealProgramsNoShell) {
    TempHome home;
    // A file name full of shell syntax is only ever one argument.
    std::string dir = home.path("v");
    ::mkdir(dir.c_str(), 0700);
    // If this name ever passed through a shell, the semicolons and the $( ) would run touch and
    // leave files behind, which the checks below look for.
    std::string plain = dir + "/x;touch pwned;$(touch pwned2).tar";
    // The stream is a temporary, closed at the end of the statement, so gzip finds the text
    // already on disk.
    std::ofstream(plain) << "payload\n";
    // gzip replaces the plain file with the .gz one, so the plain file seen later must come from
    // decompress_file.
    ASSERT_EQ(run_program({"", {"gzip", "-n", plain}, "", ""}), 0);
    auto shown = decompress_file(plain + ".gz");
    ASSERT_TRUE(shown);
    EXPECT_EQ(*shown, plain);
    // A stray file could land in the view directory or in the current directory of the test, so
    // pwned is looked for in both.
    EXPECT_FALSE(exists(dir + "/pwned") || exists("pwned") || exists(dir + "/pwned2"));
    std::filesystem::remove(plain);

    // uudecode writes where the client says, not where "begin" points.
    std::string uu = dir + "/notes.txt.uu";
    // The begin line names a path outside the view directory. The output name passed with -o has
    // to win over it, or a fetched file could choose where it is written.
    std::ofstream(uu) << "begin 644 " << home.path("elsewhere") << "\n"
                      << "#:&D*\n`\nend\n";
    shown = decompress_file(uu);
    ASSERT_TRUE(shown);
    EXPECT_EQ(*shown, dir + "/notes.txt");
    EXPECT_EQ(home.read("v/notes.txt"), "hi\n");
    EXPECT_FALSE(exists(home.path("elsewhere")));
    std::filesystem::remove(uu);
    std::filesystem::remove(*shown);

    // A failing decompressor is a failure; a plain file comes back as it is.
    std::string bad = dir + "/broken.gz";
    std::ofstream(bad) << "not gzip";
    // gunzip exits with an error on this content, and that turns into an empty result, not a path
    // to a file that was never made.
    EXPECT_FALSE(decompress_file(bad));
    // The file a.txt was never created: without a known suffix no program runs, and the path is
    // handed back unchecked.
    EXPECT_EQ(decompress_file(dir + "/a.txt"), dir + "/a.txt");
}

TEST(Decompress, AtobGetsTheFileOnItsInput) {
    TempHome home;
    std::string bin = home.path("bin");
    ::mkdir(bin.c_str(), 0700);
    // The script exits with 3 if it gets any argument and otherwise upper-cases its standard
    // input. Correct output therefore proves that the file arrived on the input and not as an
    // argument.
    home.write("bin/atob", "#!/bin/sh\n[ $# -eq 0 ] || exit 3\ntr a-z A-Z\n");
    ::chmod(home.path("bin/atob").c_str(), 0755);
    // PATH is kept so that it can be restored before the first ASSERT, which would leave the test
    // early and pass the altered PATH on to later tests.
    std::string old_path = std::getenv("PATH");
    ::setenv("PATH", (bin + ":" + old_path).c_str(), 1);
    std::string dir = home.path("v");
    ::mkdir(dir.c_str(), 0700);
    home.write("v/f.btoa", "encoded\n");
    auto shown = decompress_file(dir + "/f.btoa");
    ::setenv("PATH", old_path.c_str(), 1);
    ASSERT_TRUE(shown);
    EXPECT_EQ(*shown, dir + "/f");
    // Upper-case text in the file shows that both redirections worked, input from f.btoa and
    // output to f.
    EXPECT_EQ(home.read("v/f"), "ENCODED\n");
}

// The command is split at blanks first and <> is replaced within each word afterwards, which is
// why a path with blanks needs no quoting. A command without <> does not get the path at all.
TEST(ViewerCommand, Words) {
    struct Case {
        const char* command;
        const char* path;
        std::vector<std::string> words;
    } cases[] = {
        {"xv <>", "/t/a b.gif", {"xv", "/t/a b.gif"}},     // a path with blanks stays one word
        {"cmp  <> \t<>", "/t/f", {"cmp", "/t/f", "/t/f"}}, // every placeholder
        {"show -file=<>.bak", "/t/<>", {"show", "-file=/t/<>.bak"}}, // not replaced again
        {"less", "/t/f", {"less"}},
    };
    for (const auto& c : cases) {
        auto words = viewer_argv(c.command, c.path);
        ASSERT_TRUE(words) << c.command;
        EXPECT_EQ(*words, c.words) << c.command;
    }
    // "v" and 48 times " w" make 49 words, the longest command accepted; one word more gives an
    // empty result.
    std::string line = "v";
    for (int i = 1; i < 49; ++i)
        line += " w";
    EXPECT_TRUE(viewer_argv(line, "/f"));
    EXPECT_FALSE(viewer_argv(line + " w", "/f")); // 50 words
}

TEST(ViewRecords, ChildrenEndingTogetherAreAllCleanedUp) {
    TempHome home;
    // Both children end while the signal is held, so one SIGCHLD stands
    // for both, as when two viewers are closed at once.
    sigset_t block, saved;
    sigemptyset(&block);
    sigaddset(&block, SIGCHLD);
    // Blocking comes before the first launch, so no handler can collect a child before both have
    // ended.
    sigprocmask(SIG_BLOCK, &block, &saved);
    std::vector<pid_t> kids;
    for (int i = 0; i < 2; ++i) {
        std::string dir = home.path("view" + std::to_string(i));
        ::mkdir(dir.c_str(), 0700);
        // A file inside makes sure the clean-up copes with a directory that is not empty.
        home.write("view" + std::to_string(i) + "/file", "x");
        pid_t pid = launch_viewer({"true"});
        ASSERT_GT(pid, 0);
        // The record is tied to its viewer by the process id, which is how an ended child leads to
        // its directory.
        add_view_record(dir).id = pid;
        kids.push_back(pid);
    }
    for (pid_t pid : kids) {
        siginfo_t info{};
        // WNOWAIT waits for the exit but leaves the child uncollected, so reap_children still has
        // both to find.
        ASSERT_EQ(::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT), 0);
    }
    // Called once for two ended children: it has to go on collecting until none is left.
    reap_children();
    sigprocmask(SIG_SETMASK, &saved, nullptr);
    // A built-in viewer has an id but no process, so its record and directory must outlast the
    // reaping.
    int builtin = next_builtin_id();
    std::string kept = home.path("builtin");
    ::mkdir(kept.c_str(), 0700);
    add_view_record(kept).id = builtin;
    EXPECT_FALSE(clean_up_view_dirs()); // no external viewer left
    EXPECT_FALSE(exists(home.path("view0")));
    EXPECT_FALSE(exists(home.path("view1")));
    EXPECT_TRUE(exists(kept));
    EXPECT_TRUE(has_view_record(builtin));
    // Unlike the clean-up above, this also takes the directories of viewers still open.
    remove_all_view_dirs();
    EXPECT_FALSE(exists(kept));
    EXPECT_TRUE(view_records().empty());
}

TEST(ViewRecords, ViewerThatCannotStartSaysSo) {
    TempHome home;
    // The child inherits descriptor 2, so it points to a file during the launch and is put back
    // right after, before any check can print.
    int saved = ::dup(2);
    int err = ::open(home.path("err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(err, 2);
    pid_t pid = launch_viewer({"no-such-viewer-here", "/t/f"});
    ::dup2(saved, 2);
    ::close(saved);
    ::close(err);
    // The launch itself succeeds: the missing program only shows in the child, which reports it
    // and exits with 255.
    ASSERT_GT(pid, 0);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_EQ(WEXITSTATUS(status), 255);
    EXPECT_EQ(home.read("err"),
              "\a*** Unable to launch viewer no-such-viewer-here: No such file or directory\n");
}

// Each line gets a blank after it unless it already ends in a blank or a newline, so "\n" as a
// line of its own ends a paragraph.
TEST(Help, JoiningLines) {
    struct Case {
        HelpLines lines;
        const char* text;
    } cases[] = {
        {{"one", "two"}, "one two "},
        {{"ends ", "x"}, "ends x "},
        {{"para", "\n", "next"}, "para \nnext "},
        {{}, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(join_help_lines(c.lines), c.text);
}

TEST(Help, EveryTopicHasAText) {
    std::vector<std::string> named = {"Using Help",
                                      "QOST TARVO Overview",
                                      "Getting Started",
                                      "About QOST TARVO",
                                      "File Menu",
                                      "Log Menu",
                                      "Options Menu",
                                      "Copy Button",
                                      "Recursive Copy Button",
                                      "View Button",
                                      "File Transfer Mode Control",
                                      "Status Flag",
                                      "Diagnostics Log Window",
                                      "Change Directory",
                                      "Make Directory",
                                      "Rename",
                                      "Wildcard",
                                      "Send Quote Command",
                                      "Built-in Viewer",
                                      "Viewer Preferences",
                                      "Tarvo Preferences",
                                      "Connect to Remote Host",
                                      "Connect to Anonymous",
                                      "Save Diagnostics Log"};
    // Each side adds seven plain names and two with the side in quotes, so the list grows from 24
    // to 42.
    for (const char* side : {"Left", "Right"}) {
        for (const char* t : {"Connect Menu", "Dir Menu", "Select Menu", "Ops Menu",
                              "Directory Name Menu", "Directory List", "Host Name"})
            named.push_back(std::string(side) + " " + t);
        named.push_back(std::string("\"") + side + "\" Tabular Directory List");
        named.push_back(std::string("\"") + side + "\" Long Directory List");
    }
    for (const auto& t : named)
        EXPECT_FALSE(help_lines(t).empty()) << t;
    // With the sizes equal, a topic added to the help texts must also be added to this list.
    EXPECT_EQ(help_topics().size(), named.size());
    EXPECT_NE(join_help_lines(help_lines("Right Ops Menu")).find("Recursive_Delete_Enabled"),
              std::string::npos);
    EXPECT_NE(join_help_lines(help_lines("Left Dir Menu")).find("network traffic"),
              std::string::npos);
    // An unknown topic gives no lines, which is what makes the check for non-empty texts above
    // meaningful.
    EXPECT_TRUE(help_lines("No Such Topic").empty());
}
