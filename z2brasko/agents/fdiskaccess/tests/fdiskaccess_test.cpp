// The partitioner's conversation (with small shell programs standing in for
// it) and the listing reader.  Runs in a private root: the capture files
// live at their fixed place under /tmp.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "InterCmd.h"
#include "PartitionEntry.h"

namespace {

// Checks the listing reader against a table of lines, and the waiting and line collection of
// InterCmd against short shell scripts. InterCmd starts its program without a shell, so this
// helper supplies one with the script as its argument. In the scripts "read x" stops the program
// until send writes a line, which lets a test decide when the next output appears. A closing "read
// x" keeps the program alive, so that a failed wait comes from the pattern or the time limit and
// not from the program's end.
std::vector<std::string> sh(const std::string& script) {
    return {"/bin/sh", "-c", script};
}

// The rows cover both ways to a kind. "fe Something" is decided by the id alone, while 8e is in no
// id list and needs its text "Linux LVM". They also cover the names: "Win95 FAT32" stays because
// it already holds "Win95 FAT", but "W95 FAT32" is replaced by "Win95 FAT".
TEST(PartitionLine, TodaysColumnsAndTheClassification) {
    struct Row {
        const char* line;
        int number, first, last;
        unsigned id;
        int kind;
        const char* name;
    } rows[] = {
        {"/dev/hda1  *          1   255   255  2G 83 Linux", 1, 1, 255, 0x83, 0, "Linux native"},
        {"/dev/hda1             1   255   255  2G 83 Linux native", 1, 1, 255, 0x83, 0,
         "Linux native"},
        {"/dev/hda5   256 300  45 353M 82 Linux swap", 5, 256, 300, 0x82, 1, "Linux swap"},
        {"/dev/hda2 1 9 9 70M 06 FAT16", 2, 1, 9, 0x06, 2, "DOS"},
        {"/dev/hda3 1 9 9 70M 0b Win95 FAT32", 3, 1, 9, 0x0b, 2, "Win95 FAT32"},
        {"/dev/hda4 1 9 9 70M 85 Linux extended", 4, 1, 9, 0x85, 4, "Linux extended"},
        {"/dev/hda6 1 9 9 70M fe Something", 6, 1, 9, 0xfe, 7, "Linux LVM"},
        {"/dev/hda7 1 9 9 70M fd Linux raid autodetect", 7, 1, 9, 0xfd, 8, "Linux Raid"},
        {"/dev/hda8 1 9 9 70M 92 Unknown", 8, 1, 9, 0x92, 1, "Linux swap"},
        {"/dev/hda9 1 9 9 70M 93 Amoeba", 9, 1, 9, 0x93, 0, "Linux native"},
        {"/dev/hda10 1 9 9 70M 07 HPFS/NTFS/exFAT", 10, 1, 9, 0x07, 3, "HPFS/NTFS/exFAT"},
        {"/dev/hda11 1 9 9 70M a5 FreeBSD", 11, 1, 9, 0xa5, 9, "FreeBSD"},
        {"/dev/sdb12 1 9 9 70M 1c Hidden W95 FAT32 (LBA)", 12, 1, 9, 0x1c, 2, "Win95 FAT"},
        // Today's names for ids the old texts knew otherwise.
        {"/dev/sdb13 1 9 9 70M 8e Linux LVM", 13, 1, 9, 0x8e, 7, "Linux LVM"},
        {"/dev/sdb14 1 9 9 70M 0b W95 FAT32", 14, 1, 9, 0x0b, 2, "Win95 FAT"},
        {"/dev/sdb15 1 9 9 70M 0c W95 FAT32 (LBA)", 15, 1, 9, 0x0c, 2, "Win95 FAT"},
        {"/dev/sdb16 1 9 9 70M 0e W95 FAT16 (LBA)", 16, 1, 9, 0x0e, 2, "Win95 FAT"},
        {"/dev/sdb17 1 9 9 70M 0f W95 Ext'd (LBA)", 17, 1, 9, 0x0f, 4, "W95 Ext'd (LBA)"},
    };
    // The expectations do not stop the loop, so every row is checked; the line is printed to tell
    // which one failed.
    for (const Row& r : rows) {
        PartitionEntry e = parsePartitionLine(r.line);
        EXPECT_EQ(e.number, r.number) << r.line;
        EXPECT_EQ(e.firstCylinder, r.first) << r.line;
        EXPECT_EQ(e.lastCylinder, r.last) << r.line;
        EXPECT_EQ(e.id, r.id) << r.line;
        EXPECT_EQ(e.kind, r.kind) << r.line;
        EXPECT_EQ(e.typeName, r.name) << r.line;
    }
}

TEST(InterCmd, PatternWithFailureTextAndUnfinishedPrompts) {
    InterCmd ask(
        sh("printf 'Partition type\\nSelect (default p): '; read x; printf 'First cylinder: '; "
           "read x"));
    // The first line holding either text decides.
    EXPECT_TRUE(ask.waitFor("Select|First", 5));
    // "First" is the failure text here, so its arrival ends the wait with false well before the 5
    // seconds are over. The deciding index is 0 because the lines from before the command no
    // longer count.
    EXPECT_FALSE(ask.send("p", "Select|First", 5));
    EXPECT_EQ(ask.decidingLine(), 0);
    // Any of several failure texts decides.
    InterCmd full(sh("printf 'To create more partitions\\nCommand (m for help): '; read x"));
    // "Command" comes third in the pattern and still means false. It stands in the second line,
    // hence index 1 below.
    EXPECT_FALSE(full.waitFor("Select|First|Command", 5));
    EXPECT_EQ(full.decidingLine(), 1);
    InterCmd prompt(sh("printf 'Command (m for help): '; read x"));
    EXPECT_TRUE(prompt.waitFor("Command", 5)) << "a prompt without line feed counts";
}

TEST(InterCmd, WaitsEndAtTheLimitOrWhenTheProgramEnded) {
    // This program lives on without a word, so the wait has to run to its limit of 1 second.
    InterCmd silent(sh("read x"));
    EXPECT_FALSE(silent.waitFor("Command", 1));
    InterCmd gone(sh("exit 0"));
    auto t0 = std::chrono::steady_clock::now();
    // The limit is 30 seconds, but the program is already gone. The bound of 5 seconds below shows
    // that the wait ended for that reason and did not use up its time.
    EXPECT_FALSE(gone.waitFor("Command", 30));
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(5));
    // The path does not exist and no shell is involved, so no program runs; both calls must answer
    // false.
    InterCmd missing({"/nonexistent/fdisk", "/dev/hda"});
    EXPECT_FALSE(missing.waitFor("Command", 30));
    EXPECT_FALSE(missing.send("p", "", 0)) << "nothing to write to";
}

TEST(InterCmd, LinesJoinAcrossLooksAndSelectionsAnchor) {
    InterCmd p(
        sh("printf abc; read x; printf 'def\\n'; read x; printf ab; read x; printf cd; read x; "
           "printf '/dev/hda1 x\\nDisk /dev/hda\\n/dev/hda5 y\\nEND'; read x"));
    // Waiting for a text that never comes makes the object read the partial "abc" before the next
    // command is sent.
    EXPECT_FALSE(p.waitFor("zzz", 1));
    p.send("1", "def", 5);
    // What a wait sees starts after the command: the partial "abc" of the
    // earlier look was forgotten, so "def" arrives as a line of its own.
    EXPECT_EQ(*p.outputLine(0), "def");
    p.send("2", "ab", 5);
    // "cd" is printed only after the next send, so a single "ab" is all this wait can see.
    EXPECT_FALSE(p.waitFor("abcd", 1));
    p.send("3", "cd", 5);
    p.send("4", "END", 5);
    // Four lines are held: two begin with the text, "Disk /dev/hda" has it further in, and "END"
    // lacks it. The anchored selection therefore has 2 lines, and so has the inverted one.
    EXPECT_EQ(p.selectLines("^/dev/hda"), 2u);
    EXPECT_EQ(*p.outputLine(0, true), "/dev/hda1 x");
    EXPECT_EQ(*p.outputLine(1, true), "/dev/hda5 y");
    EXPECT_EQ(p.selectLines("^/dev/hda", true), 2u);
    EXPECT_EQ(*p.outputLine(0, true), "Disk /dev/hda");
}

TEST(InterCmd, AWaitJoinsTheLookedAtPieces) {
    // Within one wait, abc and a later def with its line feed are one line;
    // the line was judged when abc arrived, so def no longer decides.
    InterCmd p(sh("printf abc; sleep 0.3; printf 'def\\n'; read x"));
    EXPECT_FALSE(p.waitFor("def", 1));
    EXPECT_EQ(*p.outputLine(0), "abcdef");
    // Neither piece has a line feed, yet both belong to one line. The limit of 1 second outlasts
    // the pause of 0.3, so a single wait reads both.
    InterCmd q(sh("printf ab; sleep 0.3; printf cd; read x"));
    EXPECT_FALSE(q.waitFor("zz", 1));
    EXPECT_EQ(q.outputLineCount(), 1u);
    EXPECT_EQ(*q.outputLine(0), "abcd");
}

TEST(InterCmd, JoinedTextStopsBelow32000AndCaptureFilesAreNumbered) {
    InterCmd p(sh("i=0; while [ $i -lt 200 ]; do printf '%0200d\\n' 0; i=$((i+1)); done; "
                  "printf END; read x"));
    EXPECT_TRUE(p.waitFor("END", 5));
    const std::string& text = p.outputText();
    // Each line takes 200 characters and a line feed. After 159 lines the text has 31959
    // characters, and another 200 would make 32159, above the limit of 31999.
    EXPECT_EQ(text.size(), 159u * 201u);
    std::string a = p.captureFile(SystemCmd::stdoutStream);
    InterCmd next(sh("true"));
    std::string b = next.captureFile(SystemCmd::stdoutStream);
    std::string pid = std::to_string(getpid());
    EXPECT_NE(a.find("/tmp/Zarn2.tdir/stp" + pid + "_"), std::string::npos);
    EXPECT_EQ(a.substr(a.size() - 2), "_S");
    // For a name ending in "_7_S" the search starts at the 7, finds the underscore before it, and
    // stoi reads 7 and stops at the next underscore.
    int na = std::stoi(a.substr(a.rfind('_', a.size() - 3) + 1));
    int nb = std::stoi(b.substr(b.rfind('_', b.size() - 3) + 1));
    EXPECT_EQ(nb, na + 1);
}

} // namespace
