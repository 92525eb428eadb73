// Tables for the rules behind pelko's dialogs: edits of a hidden field, the
// checks of the site dialog and the Deleting box's path text.
#include "HiddenText.h"
#include "file_operations.h"
#include "local_side.h"
#include "site_manager_dialogs.h"

#include <gtest/gtest.h>

namespace {

TEST(HiddenTextEdit, Table) {
    // Each row is one change as the widget reports it: the range replaced
    // and the text inserted, applied to the real text before it.
    struct Case {
        const char* before;
        long start, end;
        const char* inserted;
        bool accepted;
        const char* after;
    };
    const Case cases[] = {
        {"", 0, 0, "a", true, "a"},          // typing into an empty field
        {"ab", 2, 2, "c", true, "abc"},      // typing at the end
        {"abc", 1, 2, "X", true, "aXc"},     // the middle asterisk selected and replaced
        {"abc", 2, 3, "", true, "ab"},       // backspace at the end
        {"abc", 0, 1, "", true, "bc"},       // delete at the front
        {"abc", 0, 3, "", true, ""},         // everything selected and deleted
        {"abc", 0, 0, "Z", true, "Zabc"},    // insert at the front
        {"abc", 3, 3, "word", false, "abc"}, // a paste is refused, nothing changes
        {"abc", 0, 3, "xy", false, "abc"},   // a paste over a selection too
        {"ab", 5, 9, "c", true, "abc"},      // positions past the text stay at its end
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.before) + " " + std::to_string(c.start) + ".." +
                     std::to_string(c.end) + " +" + c.inserted);
        std::string real = c.before;
        int length = int(std::string(c.inserted).size());
        EXPECT_EQ(HiddenTextEdit(real, c.start, c.end, length ? c.inserted : nullptr, length),
                  c.accepted);
        EXPECT_EQ(real, c.after);
    }
}

TEST(CheckSiteFields, Table) {
    struct Case {
        const char* host;
        const char* login;
        const char* nickname;
        const char* port;
        const char* message; // nullptr: accepted
    };
    const Case cases[] = {
        {"h", "u", "n", "", nullptr},
        {"h", "u", "n", "21000", nullptr},
        {"h", "u", "n", "1", nullptr},
        {"h", "u", "n", "65535", nullptr},
        {"h", "u", "n", "210000", "Port number can only be up to 5 digits long"},
        {"h", "u", "n", "65536", "Port number must be between 1 and 65535"},
        {"h", "u", "n", "0", "Port number must be between 1 and 65535"},
        {"h", "u", "n", "21a", "Port number must be between 1 and 65535"},
        {"", "u", "n", "", "You must fill out all the relevant fields."},
        {"h", "u", "", "", "You must fill out all the relevant fields."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.host) + "/" + c.nickname + ":" + c.port);
        SiteFields f{c.host, c.login, "secret", "", c.nickname, c.port};
        const char* message = CheckSiteFields(f);
        if (c.message) {
            ASSERT_NE(message, nullptr);
            EXPECT_STREQ(message, c.message);
        } else {
            EXPECT_EQ(message, nullptr);
        }
    }
}

TEST(CheckSiteFields, EmptyLoginBecomesAnonymous) {
    SiteFields f{"h", "", "typed", "", "n", ""};
    EXPECT_EQ(CheckSiteFields(f), nullptr);
    EXPECT_EQ(f.login, "anonymous");
    EXPECT_EQ(f.password, DefaultAnonPassword());
}

TEST(DeletePathText, LongNamesShowTheirLastFortyCharacters) {
    std::string sixty(20, 'a');
    sixty += std::string(40, 'b');
    EXPECT_EQ(DeletePathText(sixty), std::string(40, 'b'));
    EXPECT_EQ(DeletePathText(std::string(40, 'c')), std::string(40, 'c'));
    EXPECT_EQ(DeletePathText("short"), "short");
}

} // namespace
