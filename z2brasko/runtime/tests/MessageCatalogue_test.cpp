// The check of compiled message catalogues, on a small catalogue of one
// message damaged one field at a time.
#include <algorithm>
#include <cstdint>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "MessageCatalogue.h"
#include "RuntimeTestSupport.h"

namespace {
// magic, revision, count, originals, translations, hash size, hash offset;
// the two tables; the hash table; "a" and "b".
std::vector<uint32_t> catalogue() {
    // The 7 header words fill 28 bytes, so the tables start at 28 and 36, the hash table at 44 and
    // the strings at 48 and 50. A change of one offset has to be carried through the others.
    return {0x950412de, 0, 1, 28, 36, 1, 44, 1, 48, 1, 50, 1, 0};
}

// Writes each word in the chosen byte order, whatever the machine's own: 0x950412de starts with
// the byte de in little-endian and 95 in big-endian.
std::string bytesOf(const std::vector<uint32_t>& words, bool bigEndian) {
    std::string bytes;
    for (uint32_t w : words)
        for (int i = 0; i < 4; ++i)
            bytes += static_cast<char>(w >> (bigEndian ? 24 - 8 * i : 8 * i));
    // Thirteen words make 52 bytes; the cut to 48 drops the last one, so that "a" and "b" land at
    // the offsets the tables name.
    bytes.resize(48);
    return bytes + std::string("a\0b\0", 4);
}
} // namespace

TEST(MessageCatalogue, DamageIsFound) {
    TempDir dir;
    std::string path = dir.path + "/x.mo";
    // Each case overwrites one word, and -1 leaves the catalogue whole. The file is 52 bytes long:
    // an 8-byte table at 48 would end at 56, and a string of length 5 at 48 would end at 53.
    struct Case {
        int word;
        uint32_t value;
        const char* why;
    } cases[] = {
        {-1, 0, nullptr},
        {0, 0x12345678, "has a wrong magic number"},
        {1, 0x20000, "has an unknown revision"},
        {3, 0xfffffff0, "has a table outside the file"},
        {4, 48, "has a table outside the file"},
        {6, 0xfffffff0, "has a table outside the file"},
        {7, 5, "has a string outside the file"},
        {10, 0xfffffff0, "has a string outside the file"},
        {11, 2, "has a hash entry beyond its strings"},
    };
    for (bool big : {false, true}) {
        for (const Case& c : cases) {
            std::vector<uint32_t> words = catalogue();
            if (c.word >= 0) words[c.word] = c.value;
            writeFile(path, bytesOf(words, big));
            std::string why;
            EXPECT_EQ(isSoundMessageCatalogue(path, why), c.why == nullptr) << c.word << big;
            EXPECT_EQ(why, c.why ? c.why : "") << c.word << big;
        }
    }
    // 20 bytes end inside the 28-byte header.
    writeFile(path, bytesOf(catalogue(), false).substr(0, 20));
    std::string why;
    EXPECT_FALSE(isSoundMessageCatalogue(path, why));
    EXPECT_EQ(why, "is too short");
}

TEST(MessageCatalogue, FilesTheLibraryMayOpen) {
    // The codeset is tried as written and as utf8, and the territory may be dropped. Further names
    // in the list do not fail the test.
    std::vector<std::string> files = catalogueFiles("/l", "de_DE.UTF-8:fr", "m");
    for (const char* f : {"/l/de_DE.UTF-8/LC_MESSAGES/m.mo", "/l/de_DE.utf8/LC_MESSAGES/m.mo",
                          "/l/de_DE/LC_MESSAGES/m.mo", "/l/de.utf8/LC_MESSAGES/m.mo",
                          "/l/de/LC_MESSAGES/m.mo", "/l/fr/LC_MESSAGES/m.mo"})
        EXPECT_NE(std::find(files.begin(), files.end(), f), files.end()) << f;
}
