// The preferences file: defaults, accepted and rejected lines, the order
// it keeps and when it is rewritten.
#include "prefs.h"
#include "test_support.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <vector>

using namespace tarvo;
using tarvo_test::TempHome;

namespace {

// The exact text of a file made from the defaults, in the order of the option table. The tests
// compare it byte for byte and cut lines out of it, so a new option or a changed default must be
// entered here too, and every line must end in a newline.
const char* const default_file = "Add_To_Cache: Yes\n"
                                 "Anonymous_Ftp_Password: user@host\n"
                                 "Beep_When_Ops_Done: No\n"
                                 "Diagnostics: Normal\n"
                                 "Directory_Cache_Size: 15\n"
                                 "Enhance_Colors: No\n"
                                 "Enter_Dir_Upon_Creation: Yes\n"
                                 "Host_Cache_Size: 10\n"
                                 "Initial_Logfile_Name: tarvo.log\n"
                                 "Initial_Transfer_Mode: Binary\n"
                                 "Initial_Wildcard_Mode: Replace\n"
                                 "Inquire_On_Copy: Yes\n"
                                 "Inquire_On_Delete: Yes\n"
                                 "Inquire_On_Move: Yes\n"
                                 "Inquire_On_Quote: Yes\n"
                                 "Left_Auto_Local_Login: Yes\n"
                                 "Max_Ftp_Retries: 3\n"
                                 "Max_Time_For_Ftp_Reply: 60\n"
                                 "Preserve_Vms_Ver_Nums: No\n"
                                 "Print_Password_In_Debug: No\n"
                                 "Quote_Cache_Size: 10\n"
                                 "Quote_Placeholder: <>\n"
                                 "Recursive_Delete_Enabled: No\n"
                                 "Right_Auto_Local_Login: No\n"
                                 "Sort_Caches: No\n"
                                 "Sort_Long_Lists_By_Date: No(Safe)\n"
                                 "Store_Unique: No\n"
                                 "Symbols_On_Dir_Entries: No(Safe)\n"
                                 "Use_Last_Dir_At_Login: No\n"
                                 "User_Cache_Size: 10\n"
                                 "Wildcard_Cache_Size: 10\n";

// The default file without the line of `key`, that line appended last.
std::string defaults_with_last(const std::string& key) {
    std::string all = default_file, line;
    // The key must be in the text, otherwise substr throws. The ": " keeps the search from
    // stopping at a longer key that starts the same way.
    size_t at = all.find(key + ": ");
    size_t end = all.find('\n', at);
    // The extra 1 takes the newline along, so the line can be moved to the end whole.
    line = all.substr(at, end - at + 1);
    all.erase(at, end - at + 1);
    return all + line;
}

// Puts the content in place, loads it and returns the file as it is afterwards, so a caller sees
// both the values and any rewriting the load did.
std::string read_with(TempHome& home, const std::string& content) {
    home.write(".tarvorc", content);
    initialize_prefs();
    read_prefs_from_file();
    return home.read(".tarvorc");
}

} // namespace

// Loading without a file writes one with all defaults, readable and writable by its owner only.
// Creating it does not count as a change by the user, so the changed flag stays off.
TEST(Prefs, MissingFileIsCreatedWithDefaultsPrivately) {
    TempHome home;
    initialize_prefs();
    read_prefs_from_file();
    EXPECT_EQ(home.read(".tarvorc"), default_file);
    struct stat st;
    ASSERT_EQ(::stat(home.path(".tarvorc").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // Options with named values are held as numbers: "Normal" is 1, "Yes" is 1 and "No" is 0.
    EXPECT_EQ(pref_int(PREF_Diagnostics), 1);
    EXPECT_EQ(pref_int(PREF_Left_Auto_Local_Login), 1);
    EXPECT_EQ(pref_int(PREF_Right_Auto_Local_Login), 0);
    EXPECT_EQ(pref_text(PREF_Initial_Logfile_Name), "tarvo.log");
    EXPECT_FALSE(prefs_changed());
}

TEST(Prefs, OneLineFileKeepsItFirstAndAppendsTheRest) {
    TempHome home;
    std::string out = read_with(home, "Diagnostics: Debug\n");
    EXPECT_EQ(pref_int(PREF_Diagnostics), 3);
    std::string expected = "Diagnostics: Debug\n";
    std::string rest = default_file;
    // "Diagnostics: Normal" and its newline are 20 characters. The given line stays first and the
    // missing options follow in table order.
    rest.erase(rest.find("Diagnostics: Normal\n"), 20);
    EXPECT_EQ(out, expected + rest);
}

// A refused line counts as missing, so its option gets the default and is written after the lines
// that were accepted. Words must match in case, a key must start its line, and a number must have
// digits and lie in its range.
TEST(Prefs, RejectedValuesFallBackToTheDefaultAtTheEnd) {
    struct Case {
        const char* line;
        const char* key;
    } cases[] = {
        {"Max_Ftp_Retries: 11\n", "Max_Ftp_Retries"},
        {"Max_Ftp_Retries: abc\n", "Max_Ftp_Retries"},
        {"Max_Time_For_Ftp_Reply: 29\n", "Max_Time_For_Ftp_Reply"},
        {"Max_Time_For_Ftp_Reply: 99999999999999\n", "Max_Time_For_Ftp_Reply"},
        {"Diagnostics: debug\n", "Diagnostics"},
        {" Sort_Caches: Yes\n", "Sort_Caches"},
        {"Quote_Placeholder:\n", "Quote_Placeholder"},
        {"Quote_Placeholder: \n", "Quote_Placeholder"},
        // Only the first line of a key counts, even when it was refused.
        {"Diagnostics: debug\nDiagnostics: Debug\n", "Diagnostics"},
    };
    for (const auto& c : cases) {
        // Each case needs its own directory, because the load rewrites the file.
        TempHome home;
        std::string file = default_file;
        size_t at = file.find(std::string(c.key) + ": ");
        // Removes the valid line of the same key, so that the case line is the only source for
        // that option and the default must be added at the end.
        file.erase(at, file.find('\n', at) - at + 1);
        std::string out = read_with(home, c.line + file);
        EXPECT_EQ(out, defaults_with_last(c.key)) << c.line;
    }
}

// Shows how lenient the reader is. Digits are read up to the first other character, so "0xyz" is
// 0, a text value ends at its first blank, and a tab after the colon and a plus sign are fine. Of
// two lines for one key the first wins.
TEST(Prefs, AcceptedValues) {
    TempHome home;
    read_with(home, "Max_Time_For_Ftp_Reply: 30\n"
                    "Max_Ftp_Retries: 0xyz\n"
                    "Anonymous_Ftp_Password: a b\n"
                    "Sort_Caches: Yes\n"
                    "Sort_Caches: No\n"
                    "Symbols_On_Dir_Entries: Yes(Unsafe)\n"
                    "Directory_Cache_Size:\t+30\n");
    EXPECT_EQ(pref_int(PREF_Max_Time_For_Ftp_Reply), 30);
    EXPECT_EQ(pref_int(PREF_Max_Ftp_Retries), 0);
    EXPECT_EQ(pref_text(PREF_Anonymous_Ftp_Password), "a");
    EXPECT_EQ(pref_int(PREF_Sort_Caches), 1);
    EXPECT_EQ(pref_int(PREF_Symbols_On_Dir_Entries), 1);
    EXPECT_EQ(pref_int(PREF_Directory_Cache_Size), 30);
    // Positions follow the accepted lines of the file and start at 0, not the order of the option
    // table.
    EXPECT_EQ(pref_at_position(0), PREF_Max_Time_For_Ftp_Reply);
    EXPECT_EQ(pref_at_position(2), PREF_Anonymous_Ftp_Password);
}

TEST(Prefs, CompleteFileIsNotRewrittenAndKeepsItsOrder) {
    TempHome home;
    // Hand-written order: reversed table.
    std::vector<std::string> lines;
    std::string all = default_file;
    // Cuts the text into lines that keep their newline. The last line needs one as well: without
    // it find returns npos, and npos + 1 wraps to 0 and starts the loop over.
    for (size_t i = 0; i < all.size();) {
        size_t e = all.find('\n', i);
        lines.push_back(all.substr(i, e - i + 1));
        i = e + 1;
    }
    std::string reversed;
    for (auto it = lines.rbegin(); it != lines.rend(); ++it)
        reversed += *it;
    home.write(".tarvorc", reversed);
    struct stat before, after;
    ::stat(home.path(".tarvorc").c_str(), &before);
    initialize_prefs();
    read_prefs_from_file();
    ::stat(home.path(".tarvorc").c_str(), &after);
    // The contents would be equal after a rewrite too, so the inode number is compared: replacing
    // the file with a new one would normally change it.
    EXPECT_EQ(before.st_ino, after.st_ino);
    EXPECT_EQ(home.read(".tarvorc"), reversed);
    EXPECT_EQ(pref_at_position(0), PREF_Wildcard_Cache_Size);
    // An explicit save does write, and it must keep the order read from the file rather than go
    // back to the table's.
    ASSERT_EQ(save_prefs(), 0);
    EXPECT_EQ(home.read(".tarvorc"), reversed);
}

TEST(Prefs, OverLongAndUnterminatedLinesCountForNothing) {
    TempHome home;
    // The tail of an over-long line must not pass for a line of its own.
    std::string padding(120, 'x');
    // The first line is 139 characters long and ends in what looks like a valid setting, and the
    // second has no newline. Both are ignored, so both options keep their defaults and the file is
    // written out complete.
    std::string out = read_with(home, padding + "Diagnostics: Debug\n" + "Sort_Caches: Yes");
    EXPECT_EQ(pref_int(PREF_Diagnostics), 1);
    EXPECT_EQ(pref_int(PREF_Sort_Caches), 0);
    EXPECT_EQ(out, default_file);
}

// Saving and loading are not symmetric here: an empty text is written as it is, but the reader
// refuses an empty value and puts the default back.
TEST(Prefs, EmptyStringIsWrittenAndComesBackAsDefault) {
    TempHome home;
    initialize_prefs();
    read_prefs_from_file();
    pref(PREF_Quote_Placeholder).text = "";
    ASSERT_EQ(save_prefs(), 0);
    EXPECT_NE(home.read(".tarvorc").find("Quote_Placeholder: \n"), std::string::npos);
    read_prefs_from_file();
    EXPECT_EQ(pref_text(PREF_Quote_Placeholder), "<>");
}

// The changed flag is cleared only by a save that succeeds. After a failure it stays set, so the
// caller can still tell that there is something to save.
TEST(Prefs, SaveReportsFailureAndKeepsTheChangedFlag) {
    TempHome home;
    initialize_prefs();
    read_prefs_from_file();
    set_prefs_changed();
    ::setenv("HOME", (home.dir + "/missing").c_str(), 1);
    EXPECT_EQ(save_prefs(), -1);
    EXPECT_TRUE(prefs_changed());
    ::setenv("HOME", home.dir.c_str(), 1);
    EXPECT_EQ(save_prefs(), 0);
    EXPECT_FALSE(prefs_changed());
}

// A new file that cannot be written, and a value none of its option's
// words names, come back as failures; the window ends the program on the
// first (tarvo cannot start without its file).
TEST(Prefs, UnwritableNewFileAndUnnamedValueFail) {
    TempHome home;
    // An empty string means success in both calls, and any other text is the message to show.
    EXPECT_EQ(initialize_prefs(), "");
    ::setenv("HOME", (home.dir + "/missing").c_str(), 1);
    EXPECT_EQ(read_prefs_from_file(), "Unable to save user preferences.");
    ::setenv("HOME", home.dir.c_str(), 1);
    ASSERT_EQ(read_prefs_from_file(), "");
    // The file is kept for comparison: a save that meets a value without a word must fail and
    // leave the old file as it was.
    const std::string before = home.read(".tarvorc");
    clear_log_text();
    // Set directly in memory, since the reader would have refused it. No word of this option
    // stands for 99, so there is nothing to write.
    pref(PREF_Diagnostics).value = 99;
    EXPECT_EQ(save_prefs(), -1);
    EXPECT_EQ(home.read(".tarvorc"), before);
    EXPECT_NE(log_text().find("*** WARNING: Bug in save_prefs() - Contact programmer\n"),
              std::string::npos)
        << log_text();
}

// Labels replace the underscores with blanks, while the keys in the file keep them.
TEST(Prefs, LabelsShowBlanks) {
    EXPECT_EQ(pref_label(PREF_Max_Time_For_Ftp_Reply), "Max Time For Ftp Reply");
}
