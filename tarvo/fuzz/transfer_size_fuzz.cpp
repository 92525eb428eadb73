// The opening reply of a transfer as a server may word it: the size read
// from it is unknown (-1) or a number the reply really holds.
#include "data_port.h"

#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
    std::string reply(reinterpret_cast<const char*>(data), size);
    long long n = tarvo::parse_transfer_size(reply);
    if (n < -1) std::abort();
    if (n >= 0) {
        std::size_t open = reply.rfind('(');
        if (open == std::string::npos) std::abort();
        long long k = std::strtoll(reply.c_str() + open + 1, nullptr, 10);
        if (n != k && n != k * 1024) std::abort();
    }
    return 0;
}
