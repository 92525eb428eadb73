// Listing data as a server may send it, in pieces of any size: the lines
// put together again are the data without its carriage returns, and the
// clean-up of every server type keeps to the names it was given.
#include "listings.h"
#include "server_types.h"

#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
    if (size == 0) return 0;
    const char* text = reinterpret_cast<const char*>(data + 1);
    std::size_t n = size - 1;
    std::size_t piece = data[0] % 17 + 1;
    tarvo::ListingReader reader;
    for (std::size_t i = 0; i < n; i += piece)
        reader.feed(text + i, std::min(piece, n - i));
    tarvo::StringArray lines = reader.take(true);
    std::string joined, expected;
    for (std::size_t i = 0; i < n; ++i)
        if (text[i] != '\r') expected += text[i];
    for (const auto& l : lines) {
        if (l.find('\n') != std::string::npos) std::abort();
        joined += l + "\n";
    }
    if (!expected.empty() && expected.back() != '\n') expected += '\n';
    if (joined != expected) std::abort();
    for (int server = tarvo::SRV_UNKNOWN; server <= tarvo::SRV_UNIX_UNITREE; ++server) {
        int system = server == tarvo::SRV_VMS_3_0 ? tarvo::SYS_VMS : tarvo::SYS_UNIX;
        tarvo::StringArray names = lines;
        tarvo::clean_short_listing(system, server, data[0] & 1, names);
        if (names.size() > lines.size()) std::abort();
        for (std::size_t i = 1; i < names.size(); ++i)
            if (names[i - 1] > names[i]) std::abort();
    }
    tarvo::clean_long_listing(lines);
    for (const auto& l : lines)
        (void)tarvo::safe_entry_name(l);
    return 0;
}
