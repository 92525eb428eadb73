// Hash tables and the string, line, child and directory utilities.
#include "hash.h"
#include "testenv.h"
#include "util.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace vonk;

namespace {

// keys live in the data: the datum points at its own NUL-terminated key
int keycmp(const char* key, int len, HASHDATUM d) {
    // Zero means equal. Just the first len bytes count, so a longer stored key that starts the
    // same also compares equal.
    return strncmp(key, d.dat_ptr, len);
}

// n is a payload by which the tests tell entries apart, not the length of s.
HASHDATUM datum(const char* s, unsigned n = 0) {
    return HASHDATUM{const_cast<char*>(s), n};
}

TEST(VonkHash, StoreFetchDeleteWalk) {
    HASHTABLE* t = hashcreate(0, nullptr); // one bucket, default comparison
    const char* keys[] = {"alpha", "beta", "gamma"};
    for (unsigned i = 0; i < 3; i++)
        hashstore(t, keys[i], static_cast<int>(strlen(keys[i])), datum(keys[i], i));
    for (unsigned i = 0; i < 3; i++) {
        HASHDATUM d = hashfetch(t, keys[i], static_cast<int>(strlen(keys[i])));
        EXPECT_EQ(d.dat_ptr, keys[i]);
        EXPECT_EQ(d.dat_len, i);
    }
    // A miss gives a null pointer and length 0. hashstorelast takes no key of its own and relies
    // on the fetch just before it.
    HASHDATUM none = hashfetch(t, "delta", 5);
    EXPECT_EQ(none.dat_ptr, nullptr);
    EXPECT_EQ(none.dat_len, 0u);
    static const char delta[] = "delta";
    hashstorelast(datum(delta, 9)); // adds the key the fetch did not find
    EXPECT_EQ(hashfetch(t, "delta", 5).dat_len, 9u);
    hashdelete(t, "beta", 4);
    EXPECT_EQ(hashfetch(t, "beta", 4).dat_ptr, nullptr);
    // Static, so that the lambda can reach it without a capture; set by hand because a static
    // would keep its sum if the test ran again.
    static int sum;
    sum = 0;
    hashwalk(
        t,
        [](HASHDATUM* d, int v) {
            sum += static_cast<int>(d->dat_len) + v;
            d->dat_len = 100;
            return 0;
        },
        1000);
    // Left are alpha 0, gamma 2 and delta 9, and each of the three visits adds 1000: 11 + 3000 =
    // 3011. beta was deleted.
    EXPECT_EQ(sum, 0 + 2 + 9 + 3000);
    // The walk passes pointers to the stored data, so the callback's 100 stays in the table.
    EXPECT_EQ(hashfetch(t, "gamma", 5).dat_len, 100u);
    hashdestroy(t);
    hashdestroy(nullptr);
}

TEST(VonkHash, SameSumTellsKeysApartByComparison) {
    // Equal hashes put both keys in one bucket at any table size, so keycmp alone tells them
    // apart.
    EXPECT_EQ(hash("ab", 2), hash("ba", 2));
    EXPECT_EQ(hash("\xff", 1), 0xffffffffu); // bytes count as signed
    HASHTABLE* t = hashcreate(7, keycmp);
    hashstore(t, "ab", 2, datum("ab", 1));
    hashstore(t, "ba", 2, datum("ba", 2));
    EXPECT_EQ(hashfetch(t, "ab", 2).dat_len, 1u);
    EXPECT_EQ(hashfetch(t, "ba", 2).dat_len, 2u);
    hashstore(t, "ab", 2, datum("ab", 3)); // same key: replaced
    EXPECT_EQ(hashfetch(t, "ab", 2).dat_len, 3u);
    hashdestroy(t);
}

TEST(VonkHash, FreedEntriesAreKeptForReuseUpTo600) {
    std::vector<std::string> keys;
    for (int i = 0; i < 1000; i++)
        keys.push_back("k" + std::to_string(i));
    HASHTABLE* t = hashcreate(31, keycmp);
    // The vector is full before the first store: growing it later would move the strings and leave
    // the stored pointers dangling.
    for (auto& k : keys)
        hashstore(t, k.c_str(), static_cast<int>(k.size()), datum(k.c_str()));
    hashdestroy(t);
    // One destroy frees 1000 entries, more than the limit, so the count is 600 whatever earlier
    // tests left.
    EXPECT_EQ(hash_free_count(), 600);
}

TEST(VonkHash, InvalidTableEndsTheProgram) {
    EXPECT_EXIT(
        {
            HASHTABLE* t = hashcreate(3, nullptr);
            reinterpret_cast<char*>(t)[sizeof(void*) + sizeof(unsigned)] = 0; // the mark
            hashfetch(t, "x", 1);
        },
        ::testing::ExitedWithCode(1), "Hash table is invalid.");
}

TEST(VonkStrings, CopyCatTill) {
    char b[16];
    // One of the 16 bytes is for the NUL, so 15 of the 19 characters fit.
    safecpy(b, "0123456789abcdefXYZ", sizeof b);
    EXPECT_STREQ(b, "0123456789abcde");
    safecpy(b, nullptr, sizeof b);
    EXPECT_STREQ(b, "");
    char c[16] = "a";
    safecat(c, "b", sizeof c);
    EXPECT_STREQ(c, "a b");
    char e[16] = "";
    // The joining space appears only when the target already holds text, and the final newline is
    // dropped.
    safecat(e, "b\n", sizeof e);
    EXPECT_STREQ(e, "b");
    char small[6] = "abc";
    // "abc", the space and "d" fill five of the six bytes; the rest is cut.
    safecat(small, "defgh", sizeof small);
    EXPECT_STREQ(small, "abc d");
    char d[32];
    // The copy ends at the first delimiter without a backslash, and the result points at that
    // delimiter. A backslash is dropped before the delimiter but kept before other characters.
    const char* rest = cpytill(d, "a\\:b\\c:tail", ':');
    EXPECT_STREQ(d, "a:b\\c");
    EXPECT_STREQ(rest, ":tail");
    char* s = savestr("copy");
    EXPECT_STREQ(s, "copy");
    int size = 5;
    growstr(&s, &size, 100);
    EXPECT_EQ(size, 100);
    EXPECT_STREQ(s, "copy");
    free(s);
}

TEST(VonkLines, AnyLengthAndLastLineWithoutNewline) {
    std::string dir = vonktest::fresh_home("lines");
    std::string f = dir + "/in";
    std::string longline(5000, 'x');
    std::ofstream(f) << "short\n" << longline << "\nlast";
    FILE* fp = fopen(f.c_str(), "r");
    char fixed[8];
    char* l = get_a_line(fixed, sizeof fixed, false, fp);
    EXPECT_STREQ(l, "short\n");
    l = get_a_line(fixed, sizeof fixed, false, fp);
    ASSERT_NE(l, fixed); // the fixed buffer was too small: an owned copy
    EXPECT_EQ(std::string(l), longline + "\n");
    EXPECT_EQ(util_state().len_last_line_got, 5001);
    // true marks l as an owned buffer, passed on with its size from the last call.
    l = get_a_line(l, util_state().buflen_last_line_got, true, fp);
    EXPECT_STREQ(l, "last");
    // At the end of the file the buffer still belongs to the caller, so l is kept and freed below.
    EXPECT_EQ(get_a_line(l, util_state().buflen_last_line_got, true, fp), nullptr);
    free(l);
    fclose(fp);
}

TEST(VonkChildren, ShellStatusAndDirectories) {
    std::string dir = vonktest::fresh_home("child");
    // The result has the form of a wait status, with the exit code in the high byte: 3 << 8 is
    // 768. A shell that cannot be started counts as exit code 127.
    EXPECT_EQ(doshell("/bin/sh", "exit 3"), 3 << 8);
    EXPECT_EQ(doshell("/nonexistent/shell", "true"), 127 << 8);
    EXPECT_FALSE(util_state().waiting);
    setenv("SHELL", "/bin/sh", 1);
    EXPECT_EQ(doshell(nullptr, "test -n \"$0\""), 0);
    // only the first level exists: the second and third are made
    std::string deep = dir + "/one/two/three";
    std::filesystem::create_directory(dir + "/one");
    EXPECT_EQ(makedir(deep.c_str(), 0), 0);
    EXPECT_TRUE(std::filesystem::is_directory(deep));
    // With 1 the last component is a file name, and just the directories before it are made.
    EXPECT_EQ(makedir((dir + "/f/g/file").c_str(), 1), 0);
    EXPECT_TRUE(std::filesystem::is_directory(dir + "/f/g"));
    EXPECT_FALSE(std::filesystem::exists(dir + "/f/g/file"));
    EXPECT_EQ(makedir("plainname", 1), 0);
    // a name with shell characters is just a name
    std::string odd = dir + "/x;touch " + dir + "/pwned";
    EXPECT_EQ(makedir(odd.c_str(), 0), 0);
    EXPECT_TRUE(std::filesystem::is_directory(odd));
    EXPECT_FALSE(std::filesystem::exists(dir + "/pwned"));
    std::string blocked = dir + "/file";
    std::ofstream(blocked) << "x";
    // A plain file stands where a directory is needed, so the call must fail.
    EXPECT_LT(makedir((blocked + "/sub").c_str(), 0), 0);
}

TEST(VonkNames, TemporaryNamesCount) {
    char* a = temp_filename();
    char* b = temp_filename();
    std::string pid = std::to_string(getpid());
    // The name is built from the process id, and the caller frees it.
    EXPECT_EQ(std::string(a).rfind("/tmp/vonk" + pid + ".", 0), 0u);
    EXPECT_STRNE(a, b);
    free(a);
    free(b);
}

} // namespace
