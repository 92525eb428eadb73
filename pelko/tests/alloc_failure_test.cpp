// Listings that do not fit in memory come back as none, with the reason:
// the program's own new fails on demand (once, so that the reason itself
// can still be built), which needs a test program of its own.
#include "listing_model.h"
#include "local_side.h"
#include "scratch_dir.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <new>

namespace {

// 0: no failure due; otherwise the first allocation of at least this size
// fails and the next ones succeed again.
std::size_t g_failFrom = 0;

} // namespace

void* operator new(std::size_t size) {
    if (g_failFrom != 0 && size >= g_failFrom) {
        g_failFrom = 0;
        throw std::bad_alloc();
    }
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}

void operator delete(void* p) noexcept {
    std::free(p);
}

void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

namespace {

TEST(AllocFailure, RemoteListingIsNoneWithTheReason) {
    zarntest::ScratchDir scratch{"pelko-alloc"};
    const std::string path = scratch.path() + "/listing";
    std::ofstream(path) << "drwxr-xr-x   2 ftp ftp 4096 Jan  1  2020 pub\r\n"
                           "-rw-r--r--   1 ftp ftp  123 Jan  1  2020 readme\r\n";
    FILE* f = std::fopen(path.c_str(), "r");
    ASSERT_TRUE(f);
    std::string failure;
    g_failFrom = 1;
    auto entries = ReadListing(f, kSysUnix, false, &failure);
    g_failFrom = 0;
    std::fclose(f);
    EXPECT_FALSE(entries);
    EXPECT_EQ(failure, "error mallocing filelist");
}

TEST(AllocFailure, LocalListingIsNone) {
    zarntest::ScratchDir scratch{"pelko-alloc"};
    const auto old = std::filesystem::current_path();
    std::filesystem::current_path(scratch.path());
    for (const char* name : {"a", "b", "c"})
        std::ofstream(name) << name;
    // The first allocation fails while the lines are read; then the list
    // of entries (the three files, "./" and "../").
    for (std::size_t failFrom : {std::size_t(1), 5 * sizeof(FileEntry)}) {
        SCOPED_TRACE(failFrom);
        testing::internal::CaptureStdout();
        g_failFrom = failFrom;
        auto entries = ListLocalDir(scratch.path(), 0, false);
        g_failFrom = 0;
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_FALSE(entries);
        EXPECT_EQ(out, "error mallocing filelist\n");
    }
    std::filesystem::current_path(old);
    // Memory back, the same listing succeeds.
    std::filesystem::current_path(scratch.path());
    auto entries = ListLocalDir(scratch.path(), 0, false);
    std::filesystem::current_path(old);
    ASSERT_TRUE(entries);
    EXPECT_EQ(entries->size(), 5u);
}

} // namespace
