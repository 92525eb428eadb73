// Password masking with two random pads drawn once per run.
#include "password_mask.h"

#include <cstring>
#include <random>

namespace tarvo {

namespace {

// Masks a password by XOR with two random pads and unmasks it by the same operation, so both
// directions need the pads drawn at the first call. Pad bytes 0x0F and 0xF0, for example, turn
// 0x41 into 0xBE and back into 0x41.
unsigned char pad1[100], pad2[100];
bool pads_made = false;

void make_pads() {
    std::random_device rd;
    std::mt19937 gen(rd());
    std::uniform_int_distribution<int> byte(0, 255);
    for (int i = 0; i < 100; ++i) {
        pad1[i] = static_cast<unsigned char>(byte(gen));
        pad2[i] = static_cast<unsigned char>(byte(gen));
    }
    // Drawing the pads a second time would make passwords masked earlier unreadable.
    pads_made = true;
}

} // namespace

std::optional<MaskedPassword> mask_password(const std::string& text) {
    if (text.size() > 100) return std::nullopt;
    if (!pads_made) make_pads();
    // The zeros after a shorter text are masked too and come back as its terminator.
    unsigned char work[100] = {};
    // NOLINTNEXTLINE(bugprone-not-null-terminated-result): bytes, not a string
    std::memcpy(work, text.data(), text.size());
    MaskedPassword out{};
    for (int i = 0; i < 100; ++i)
        out[i] = work[i] ^ pad1[i] ^ pad2[i];
    out[100] = 0;
    explicit_bzero(work, sizeof work);
    return out;
}

MaskedPassword unmask_password(const MaskedPassword& masked) {
    if (!pads_made) make_pads();
    MaskedPassword out{};
    for (int i = 0; i < 100; ++i)
        out[i] = masked[i] ^ pad1[i] ^ pad2[i];
    out[100] = 0;
    return out;
}

} // namespace tarvo
