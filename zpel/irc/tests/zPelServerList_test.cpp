// The server list: the ".servers" reader and writer (fields, replacement by
// server, sorting, null servers), the servers.ini import with its examples
// and skipped lines, the wildcard filter and the failures.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>

#include "read_text.h"
#include "scratch_dir.h"
#include "test_widgets.h"
#include "toolkit_env.h"
#include "zPelServerList.h"

namespace {
void writeText(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// The list as ".servers" lines.
std::string lines(const zPelServerList& l) {
    std::string out;
    for (const zPelServerEntry& e : l)
        out += (e.group() + ":" + e.country() + ":" + e.state() + ":" + e.city() + ":" +
                e.server() + ":" + e.ports() + "\n")
                   .toStdString();
    return out;
}

std::string read(const std::string& text) {
    zarntest::ScratchDir dir;
    writeText(dir / "servers", text);
    zPelServerList l;
    EXPECT_EQ(l.readFile((dir / "servers").c_str()), 0);
    return lines(l);
}
} // namespace

TEST(ServerList, ReadFile) {
    const struct {
        const char *file, *want;
    } cases[] = {
        // Six fields come back as written.
        {"Net:Land:Reg:Town:irc.a:6667,6668\n", "Net:Land:Reg:Town:irc.a:6667,6668\n"},
        // A later line of the same server replaces the earlier.
        {"B:x:::irc.a:1\nA:y:::irc.a:2\n", "A:y:::irc.a:2\n"},
        // A seventh part is dropped; three parts have no server and
        // replace nothing, not even each other.
        {"A:b:c:d:e:f:g\nA:b:c\nA:b:c\n", "A:b:c:::\nA:b:c:::\nA:b:c:d:e:f\n"},
        // An empty line is an entry of empty fields.
        {"\n", ":::::\n"},
        // Sorted by group, then country; a new entry before equal keys.
        {"B:X:::s1:1\nA:X:::s2:1\nA:W:::s3:1\nA:W:::s4:1\n",
         "A:W:::s4:1\nA:W:::s3:1\nA:X:::s2:1\nB:X:::s1:1\n"},
        // No line end on the last line; a carriage return stays in the field.
        {"A:b:c:d:e:f\r\nG:h:i:j:k:l", "A:b:c:d:e:f\r\nG:h:i:j:k:l\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(read(c.file), c.want) << c.file;
    // A line far longer than any read buffer is one entry.
    const std::string longHost(3000, 'h');
    EXPECT_EQ(read("N:c:s:t:" + longHost + ":1\n"), "N:c:s:t:" + longHost + ":1\n");
}

TEST(ServerList, MergeWriteAndFailures) {
    zarntest::ScratchDir dir;
    writeText(dir / "a", "A:x:::irc.a:1\n");
    writeText(dir / "b", "B:x:::irc.b:1\nC:x:::irc.a:2\n");
    zPelServerList l;
    ASSERT_EQ(l.readFile((dir / "a").c_str()), 0);
    ASSERT_EQ(l.readFile((dir / "b").c_str()), 0);
    EXPECT_EQ(lines(l), "B:x:::irc.b:1\nC:x:::irc.a:2\n");
    EXPECT_EQ(l.readFile((dir / "missing").c_str()), -1);
    EXPECT_EQ(l.count(), 2);

    ASSERT_EQ(l.writeFile((dir / "out").c_str()), 0);
    EXPECT_EQ(readText(dir / "out"), "B:x:::irc.b:1\nC:x:::irc.a:2\n");
    // A failed write says so and leaves the old file as it was.
    writeText(dir / "out", "old\n");
    EXPECT_EQ(l.writeFile((dir / "no-such-dir/out").c_str()), -1);
    EXPECT_EQ(readText(dir / "out"), "old\n");

    // An entry copied from a list holds empty texts: its empty server
    // replaces the first listed entry without one.
    zPelServerList m;
    writeText(dir / "c", "A:1\nA:2\n");
    m.readFile((dir / "c").c_str());
    const zPelServerEntry first = *m.begin();
    m.add(first);
    EXPECT_EQ(m.count(), 2);
    EXPECT_TRUE(m.remove(&*m.begin()));
    EXPECT_EQ(m.count(), 1);
    m.clear();
    EXPECT_EQ(m.count(), 0);
}

TEST(ServerList, Import) {
    testApp();
    zarntest::ScratchDir dir;
    writeText(dir / "servers.ini", "[Other]\nn0=Skip: Me, TownSERVER:skip:1GROUP:x\n"
                                   "[Servers]\n"
                                   "k7=Net: Land, Region, TownSERVER:host7:6665-6669GROUP:Net\r\n"
                                   "; a comment\n\n\r\n"
                                   "k8=Net: Land, TownSERVER:host8:6667GROUP:Net\n"
                                   "k0=Random serverSERVER:host0:6667GROUP:Net\n"
                                   "[Later]\n");
    zPelServerList l;
    ASSERT_TRUE(zPelMircServerParse((dir / "servers.ini").c_str(), &l));
    // The later section header is a line like any other: all of it the id.
    EXPECT_EQ(lines(l), ":::::\n"
                        "Net:Land::Town:host8:6667\n"
                        "Net:Land:Region:Town:host7:6665-6669\n"
                        "Random serverSERVER:host0:6667GROUP:Net::::\n");
    EXPECT_EQ(zPelServerEntry(QByteArray("k7=Net: Land, Region, TownSERVER:h:1GROUP:N")).id(),
              "k7");

    // A header in lower case imports nothing and is no error.
    writeText(dir / "lower.ini", "[servers]\nk8=Net: Land, TownSERVER:host8:6667GROUP:Net\n");
    zPelServerList none;
    EXPECT_TRUE(zPelMircServerParse((dir / "lower.ini").c_str(), &none));
    EXPECT_EQ(none.count(), 0);

    Boxes boxes;
    const std::string missing = dir / "missing.ini";
    EXPECT_FALSE(zPelMircServerParse(missing.c_str(), &none));
    ASSERT_EQ(boxes.captioned.size(), 1u);
    EXPECT_EQ(boxes.captioned[0], "Error Error: Could not open Server File \"" + missing +
                                      "\":No such file or directory");
}

TEST(ServerList, Filter) {
    zPelServerList l;
    l.add(zPelServerEntry("EFnet", "US", "CA", "LA", "irc.la", "6667"));
    l.add(zPelServerEntry("EFnet", "SE", "", "Sto", "irc.se", "6667"));
    l.add(zPelServerEntry("Undernet", "US", "", "NY", "us.under", "6667"));
    const struct {
        zPelServerEntry mask;
        bool none;
        const char* want;
    } cases[] = {
        {zPelServerEntry(), true, "irc.se irc.la us.under "},
        {zPelServerEntry("", "", "", "", "", ""), false, "irc.se irc.la us.under "},
        {zPelServerEntry("EF*", "", "", "", "", "9999"), false, "irc.se irc.la "},
        {zPelServerEntry("", "US", "", "", "", ""), false, "irc.la us.under "},
        // Wildcards match anywhere in the field, case counts.
        {zPelServerEntry("Under", "", "", "", "", ""), false, "us.under "},
        {zPelServerEntry("under", "", "", "", "", ""), false, ""},
        {zPelServerEntry("Under*", "", "", "", "irc.*", ""), false, ""},
        {zPelServerEntry("", "", "", "?", "", ""), false, "irc.se irc.la us.under "},
    };
    for (const auto& c : cases) {
        zPelServerList f(l, c.none ? nullptr : &c.mask);
        std::string servers;
        for (const zPelServerEntry& e : f)
            servers += e.server().toStdString() + " ";
        EXPECT_EQ(servers, c.want) << c.mask.group().toStdString();
    }
}

// A damaged line before a good one never takes the good one with it: a
// NUL byte, a carriage return, a line longer than any buffer; and a good
// line without a final newline is read whole.
TEST(ServerList, DamagedLineKeepsTheNextOne) {
    const std::string good = "Good:Land:St:Town:irc.good:6667";
    const std::string damaged[] = {
        std::string("Nul:La\0Bad:x:y:irc.bad:1\n", 25),
        "Cr:Land:::irc.cr:1\r\n",
        "Long:" + std::string(5000, 'x') + ":::irc.long:1\n",
        "",
    };
    for (const std::string& d : damaged) {
        const std::string got = read(d + good);
        EXPECT_NE(got.find(good + "\n"), std::string::npos) << d.size() << "\n" << got;
        EXPECT_EQ(std::count(got.begin(), got.end(), '\n'), d.empty() ? 1 : 2) << got;
    }
    EXPECT_EQ(read(damaged[0] + good).find('\0'), std::string::npos);
}
