// The scan configuration store, the settings order and the last-run file.
#include "common.h"
#include "intrp.h"
#include "last.h"
#include "scf.h"
#include "testenv.h"

#include <ctime>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>

using namespace vonk;

namespace {

// Reads the whole file. A missing file gives an empty string, so a comparison with its text fails
// instead of stopping the test.
std::string slurp(const std::string& f) {
    std::ifstream in(f);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

class VonkStore : public ::testing::Test {
  protected:
    std::string home;
    void SetUp() override {
        home = vonktest::fresh_home("store");
        // The home directory kept from an earlier test is dropped before intrp_init runs, so that
        // the new one takes its place.
        interp_state().homedir.clear();
        scf_reset();
        char scratch[1024];
        intrp_init(scratch);
    }
};

TEST_F(VonkStore, MissingUserFileIsCreatedWithTheHeader) {
    scf_init();
    EXPECT_EQ(slurp(home + "/.vonkconfig"),
              "### Vonk configuration file (not for human editing)\n");
    // The header line is a comment and does not become an entry.
    EXPECT_TRUE(config_file_state().scf_ents.empty());
}

TEST_F(VonkStore, LookupOrderAndPrefixKeys) {
    // The last line has no newline and must still be read.
    std::ofstream(home + "/.vonkconfig") << "### header\nSAMODEX 5\nSADISPLAY 31\n# c\nSCANVI 1";
    scf_init();
    // the fixture library directory has a site file
    EXPECT_STREQ(scf_getval("SCANVI", 3), "1");
    // The key's length and one more character are skipped. For SAMODE on the line SAMODEX 5 that
    // character is the X, which leaves the space in front of the 5.
    EXPECT_STREQ(scf_getval("SAMODE", 3), " 5"); // keys match as prefixes
    EXPECT_STREQ(scf_getval("SVMODE", 3), "7");
    // The second argument picks the files: 1 the site file, 2 the user's, 3 both with the user's
    // first. SVMODE is only in the site file, so 2 finds nothing, and SADISPLAY gives 12 from the
    // site although the user has 31.
    EXPECT_EQ(scf_getval("SVMODE", 2), nullptr);
    EXPECT_STREQ(scf_getval("SADISPLAY", 1), "12");
    EXPECT_STREQ(getval("SADISPLAY", "26"), "31");
    setenv("SADISPLAY", "99", 1);
    EXPECT_STREQ(getval("SADISPLAY", "26"), "99"); // the environment comes first
    // The variable would otherwise stay set for the tests that follow in this process. The next
    // lookup finds its key nowhere and returns the default.
    unsetenv("SADISPLAY");
    EXPECT_STREQ(getval("SVDISPLAY", "15"), "15");
}

TEST_F(VonkStore, WrittenOnlyWhenChangedAndAtomically) {
    std::ofstream(home + "/.vonkconfig") << "### h\nSCOREMODE 1\n";
    scf_init();
    scf_newval("SCOREMODE", "1");
    // Storing the value already held does not count as a change, so the cleanup leaves the file
    // alone, its own header included.
    EXPECT_FALSE(config_file_state().scf_changed);
    scf_cleanup();
    EXPECT_EQ(slurp(home + "/.vonkconfig"), "### h\nSCOREMODE 1\n"); // untouched
    scf_newval("SCOREMODE", "3");
    scf_newval("SADISPLAY", "27");
    EXPECT_TRUE(config_file_state().scf_changed);
    scf_cleanup();
    // A rewrite puts the standard header in place of the old one, keeps the existing key where it
    // was and appends the new one.
    EXPECT_EQ(slurp(home + "/.vonkconfig"),
              "### Vonk configuration file (not for human editing)\nSCOREMODE 3\nSADISPLAY 27\n");
    EXPECT_FALSE(std::filesystem::exists(home + "/.vonkconfig.tmp"));
    scf_init();
    EXPECT_STREQ(scf_getval("SADISPLAY", 2), "27");
}

TEST_F(VonkStore, FailedWriteKeepsTheOldFile) {
    std::ofstream(home + "/.vonkconfig") << "### h\nA 1\n";
    scf_init();
    scf_newval("A", "2");
    // A directory cannot be opened as a file for writing, whatever rights the user running the
    // test has.
    std::filesystem::create_directory(home + "/.vonkconfig.tmp"); // blocks the temporary file
    testing::internal::CaptureStdout();
    scf_cleanup();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Can't create " + home + "/.vonkconfig\n");
    EXPECT_EQ(slurp(home + "/.vonkconfig"), "### h\nA 1\n");
}

TEST_F(VonkStore, LastRunFile) {
    long now = static_cast<long>(time(nullptr));
    last_init(nullptr);
    EXPECT_EQ(last_run_state().lastngname, "");
    EXPECT_EQ(last_run_state().lasttime, 0);
    // Without a file the time for new groups is two days back (172800 seconds). The margin of 5
    // allows for the clock moving on since now was taken.
    EXPECT_NEAR(last_run_state().lastnewtime, now - 172800, 5);
    std::ofstream(home + "/.ruvlast") << "comp.lang.c\n1000\n77\n";
    last_init(nullptr);
    EXPECT_EQ(last_run_state().lastngname, "comp.lang.c");
    EXPECT_EQ(last_run_state().lasttime, 1000);
    EXPECT_EQ(last_run_state().lastactsiz, 77);
    EXPECT_EQ(last_run_state().lastnewtime, 1000); // missing line: the start time
    EXPECT_EQ(last_run_state().lastnewsize, 0);
    std::ofstream(home + "/.ruvlast") << "\n1000\n77\n" << now + 100000 << "\n5\n";
    last_init(nullptr);
    EXPECT_NEAR(last_run_state().lastnewtime, now - 2592000, 5); // in the future: 30 days back
    EXPECT_EQ(last_run_state().lastnewsize, 5);
    std::ofstream(home + "/.ruvlast") << "\n1000\n77\n0\n5\n";
    last_init(nullptr);
    // A stored zero is treated like a missing file: two days back, not the start time 1000.
    EXPECT_NEAR(last_run_state().lastnewtime, now - 172800, 5);
    reader_state().ngname = "rec.humor";
    last_run_state().lasttime = 2000;
    writelast();
    // The group and the start time were set just above. The 77 and the 5 are carried over from the
    // last reading.
    EXPECT_EQ(slurp(home + "/.ruvlast"),
              "rec.humor\n2000\n77\n" + std::to_string(last_run_state().lastnewtime) + "\n5\n");
    reader_state().use_runback = true;
    reader_state().ngname = "other";
    writelast(); // nothing in runback mode
    reader_state().use_runback = false;
    // With position 0 rfind can match only at the very start, so this checks that the first line
    // is still the old group and not the other one.
    EXPECT_EQ(slurp(home + "/.ruvlast").rfind("rec.humor\n", 0), 0u);
    reader_state().ngname.clear();
    std::filesystem::remove(home + "/.ruvlast");
    // The old file is removed and the temporary name blocked, so writelast has to fail and report
    // the final name, not the temporary one.
    std::filesystem::create_directory(home + "/.ruvlast.tmp");
    testing::internal::CaptureStdout();
    writelast();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Can't create " + home + "/.ruvlast\n");
}

} // namespace
