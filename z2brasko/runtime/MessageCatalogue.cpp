// Checks of compiled message catalogues (the GNU .mo format).
#include "MessageCatalogue.h"

#include <cctype>
#include <cstdint>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {
// Decides whether a message catalogue can be used without reading outside its bytes, and lists the
// paths where a catalogue for a language may lie. For the check, damageOf() loads the whole file,
// learns the byte order from the first word and then reads all numbers through Words. The order
// matters: Words::at() does no bounds check, so each table is first tested with has(). Listing
// paths is separate work on strings and does not look at the disk.
constexpr uint32_t magic = 0x950412de;
// The magic number as it appears when the file was written in the other byte order; every later
// word then needs swapping.
constexpr uint32_t swappedMagic = 0xde120495;

uint32_t swapped(uint32_t v) {
    return (v >> 24) | ((v >> 8) & 0xff00) | ((v << 8) & 0xff0000) | (v << 24);
}

// Reads 32-bit words from the file's bytes, whatever the byte order of the machine. It keeps a
// reference, so the vector must outlive it and keep its size.
class Words {
  public:
    Words(const std::vector<unsigned char>& bytes, bool swap) : bytes_(bytes), swap_(swap) {}
    bool has(uint64_t offset, uint64_t count, uint64_t size) const {
        // The offset is tested first because the unsigned subtraction would wrap, and dividing
        // avoids a product that could overflow. In 28 bytes, offset 12 leaves 16: two entries of 8
        // fit, three do not.
        return offset <= bytes_.size() && count <= (bytes_.size() - offset) / size;
    }
    // The word at `offset`; the caller has checked that it lies in the file.
    uint32_t at(uint64_t offset) const {
        uint32_t v = uint32_t(bytes_[offset]) | uint32_t(bytes_[offset + 1]) << 8 |
                     uint32_t(bytes_[offset + 2]) << 16 | uint32_t(bytes_[offset + 3]) << 24;
        return swap_ ? swapped(v) : v;
    }

  private:
    const std::vector<unsigned char>& bytes_;
    bool swap_;
};

bool readAll(const std::string& path, std::vector<unsigned char>& bytes) {
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st;
    // Only a regular file has a size that tells how much to read; directories and devices are
    // refused.
    bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    if (ok) {
        bytes.resize(static_cast<size_t>(st.st_size));
        size_t done = 0;
        while (done < bytes.size()) {
            ssize_t n = read(fd, bytes.data() + done, bytes.size() - done);
            if (n <= 0) break;
            done += static_cast<size_t>(n);
        }
        // If the file turned out shorter than its size said, the vector is cut to what arrived, so
        // later checks measure real data.
        bytes.resize(done);
    }
    close(fd);
    return ok;
}

// Every string descriptor (length, offset) of a table must name bytes of
// the file followed by the terminating NUL.
bool stringsInside(const Words& w, uint64_t table, uint64_t count, uint64_t fileSize) {
    for (uint64_t i = 0; i < count; ++i) {
        uint64_t length = w.at(table + 8 * i), offset = w.at(table + 8 * i + 4);
        // The sum is made in 64 bits, so two 32-bit values cannot wrap. Equality fails because one
        // byte must remain after the string: in a file of 100 bytes, offset 90 with length 9
        // passes and length 10 does not.
        if (offset + length >= fileSize) return false;
    }
    return true;
}
} // namespace

namespace {
// Empty for a sound catalogue, else what is wrong with it.
std::string damageOf(const std::string& path) {
    std::vector<unsigned char> bytes;
    if (!readAll(path, bytes)) return "cannot be read";
    // The header is seven words of 4 bytes, at offsets 0 to 24, which are read below without
    // further checks.
    if (bytes.size() < 28) return "is too short";
    uint32_t first = Words(bytes, false).at(0);
    if (first != magic && first != swappedMagic) return "has a wrong magic number";
    Words w(bytes, first == swappedMagic);
    uint64_t size = bytes.size();
    uint32_t revision = w.at(4), count = w.at(8), originals = w.at(12), translations = w.at(16),
             hashSize = w.at(20), hashOffset = w.at(24);
    const char* outside = "has a table outside the file";
    // The upper half is the major revision, of which 0 and 1 are accepted; the lower half is the
    // minor one.
    if (revision >> 16 > 1) return "has an unknown revision";
    if (!w.has(originals, count, 8) || !w.has(translations, count, 8)) return outside;
    if (hashSize && !w.has(hashOffset, hashSize, 4)) return outside;
    uint64_t sysdepStrings = 0;
    // A minor revision above 0 adds five header words, at 28 to 44, for strings that depend on the
    // system. Their tables must lie in the file too, and their count widens the range of valid
    // hash entries below.
    if (revision & 0xffff) {
        if (!w.has(28, 5, 4)) return outside;
        uint32_t segments = w.at(28), segmentOffset = w.at(32);
        sysdepStrings = w.at(36);
        if (!w.has(segmentOffset, segments, 8) || !w.has(w.at(40), sysdepStrings, 4) ||
            !w.has(w.at(44), sysdepStrings, 4))
            return outside;
    }
    // Comes after the has() tests, since stringsInside() reads the descriptors unchecked.
    if (!stringsInside(w, originals, count, size) || !stringsInside(w, translations, count, size))
        return "has a string outside the file";
    // An entry is 0 for a free slot, else a string's index plus one, with the system-dependent
    // strings numbered after the others. With 10 and 2 strings, 12 is still valid and 13 is not.
    for (uint64_t i = 0; i < hashSize; ++i)
        if (w.at(hashOffset + 4 * i) > count + sysdepStrings)
            return "has a hash entry beyond its strings";
    return "";
}
} // namespace

bool isSoundMessageCatalogue(const std::string& path, std::string& why) {
    std::string damage = damageOf(path);
    if (damage.empty()) return true;
    // `why` is written only on failure; for a sound file it keeps what the caller had in it.
    why = damage;
    return false;
}

namespace {
// The codeset as the C library also spells it: lower case letters and
// digits only, "iso" in front of one made of digits.
std::string normalisedCodeset(const std::string& codeset) {
    std::string out;
    bool digitsOnly = true;
    for (unsigned char c : codeset) {
        if (!isalnum(c)) continue;
        out += static_cast<char>(tolower(c));
        digitsOnly = digitsOnly && isdigit(c);
    }
    // "UTF-8" becomes "utf8" and "8859-1" becomes "iso88591".
    return digitsOnly ? "iso" + out : out;
}
} // namespace

std::vector<std::string> catalogueFiles(const std::string& directory, const std::string& language,
                                        const std::string& domain) {
    std::vector<std::string> files;
    size_t start = 0;
    // `language` is a list separated by colons. The last name sets start to size + 1, which ends
    // the loop; empty names are skipped.
    while (start <= language.size()) {
        size_t end = language.find(':', start);
        if (end == std::string::npos) end = language.size();
        std::string name = language.substr(start, end - start);
        start = end + 1;
        if (name.empty()) continue;
        // The parts of language_TERRITORY.codeset@modifier are cut off from the right, so a "." or
        // "_" within a later part is not taken for an earlier separator. Territory and modifier
        // keep their sign; the codeset loses its dot, which is put back below.
        size_t at = name.find('@');
        std::string modifier = at == std::string::npos ? "" : name.substr(at);
        name = name.substr(0, at);
        size_t dot = name.find('.');
        std::string codeset = dot == std::string::npos ? "" : name.substr(dot + 1);
        name = name.substr(0, dot);
        size_t underscore = name.find('_');
        std::string territory = underscore == std::string::npos ? "" : name.substr(underscore);
        name = name.substr(0, underscore);
        std::vector<std::string> codesets{""};
        if (!codeset.empty()) codesets = {"", "." + codeset, "." + normalisedCodeset(codeset)};
        // The plain language comes first and the territory last. "de_DE.UTF-8@euro" gives 2 * 3 *
        // 2 = 12 paths, from "de" and "de@euro" to "de_DE.utf8@euro". A part that is absent
        // repeats paths: "en" gives the same one four times.
        for (const std::string& t : {std::string(), territory})
            for (const std::string& c : codesets)
                for (const std::string& m : {std::string(), modifier})
                    files.push_back(directory + "/" + name + t + c + m + "/LC_MESSAGES/" + domain +
                                    ".mo");
    }
    return files;
}
