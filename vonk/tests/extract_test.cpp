// The e command's decoders: uuencoded files over several articles with
// their line checks and tables, ship in both modes with its CRC, refused
// file names, and cut lines.
#include "decode.h"
#include "scratch_dir.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

using namespace vonk;

namespace {

// What one decoder call returned and what it printed; the messages are checked as closely as the
// return code.
struct Outcome {
    int rc;
    std::string out;
};

// Each test gets its own scratch directory as the extraction target. The decoder state is global
// and lives on between calls, which is what lets a test feed one file in several articles.
class Extract : public ::testing::Test {
  protected:
    zarntest::ScratchDir dir{"vonk-extract"};
    void SetUp() override {
        reader_state().extractdest = dir.path();
        // A file left open is closed while the old state still knows about it; only then is the
        // state replaced. The sleep hook is set after that, because the fresh state would
        // overwrite it, and it does nothing so that no test waits.
        decode_fp_reset();
        decode_state() = DecodeState{};
        decode_state().decode_sleep = [](unsigned) {};
        uud_start();
    }
    void TearDown() override { decode_fp_reset(); }
    // decode_end may print a message about a partial file, so its output is captured and thrown
    // away to keep it out of the test log.
    static void decode_fp_reset() {
        testing::internal::CaptureStdout();
        decode_end();
        testing::internal::GetCapturedStdout();
    }
    // Runs one article through a decoder as if read from a file. The cast is sound because the
    // stream is opened for reading only, and text outlives it. Flushing stdout before the capture
    // ends brings in output still sitting in the stdio buffer.
    Outcome feed(int (*f)(FILE*), const std::string& text) {
        FILE* in = fmemopen(const_cast<char*>(text.data()), text.size(), "r");
        testing::internal::CaptureStdout();
        int rc = f(in);
        fflush(stdout);
        fclose(in);
        return {rc, testing::internal::GetCapturedStdout()};
    }
    // Binary contents are compared through a summary that prints well.
    std::string same(const std::string& name, const std::string& want) {
        std::string got = file(name);
        if (got == want) return "same";
        size_t i = 0;
        while (i < got.size() && i < want.size() && got[i] == want[i])
            i++;
        return "differs at " + std::to_string(i) + " of " + std::to_string(got.size()) + "/" +
               std::to_string(want.size());
    }
    // A file that cannot be opened gives a marker text, so a missing file is told apart from an
    // empty one.
    std::string file(const std::string& name) {
        std::ifstream f(dir.path() + "/" + name, std::ios::binary);
        std::ostringstream s;
        s << f.rdbuf();
        return f ? s.str() : "<missing>";
    }
    // lstat looks at the name itself, so a symbolic link counts as existing even if its target
    // does not.
    bool exists(const std::string& name) {
        struct stat st;
        return lstat((dir.path() + "/" + name).c_str(), &st) == 0;
    }
};

// Zero is written as a backquote instead of the blank that v + 32 would give, since blanks at a
// line's end are easily lost. 45, the count of a full line, becomes M.
char enc(int v) {
    return v ? static_cast<char>(v + 32) : '`';
}

// Uuencoded lines of data, with the counting-down sequence character when
// asked for.
std::string uu_lines(const std::string& data, bool seq, char* next) {
    std::string out;
    for (size_t at = 0; at < data.size(); at += 45) {
        std::string chunk = data.substr(at, 45);
        std::string line(1, enc(static_cast<int>(chunk.size())));
        // The count character above holds the real length, so the last group can be rounded up to
        // three bytes and filled with NULs. The two bytes of hi make one group: 104 and 105 split
        // into 26, 6, 36 and 0, written as a colon, an ampersand, D and a backquote.
        size_t groups = (chunk.size() + 2) / 3;
        chunk.append(3, '\0');
        for (size_t i = 0; i < groups * 3; i += 3) {
            auto b = [&](size_t k) { return static_cast<unsigned char>(chunk[i + k]); };
            line += enc(b(0) >> 2);
            line += enc((b(0) << 4 & 060) | b(1) >> 4);
            line += enc((b(1) << 2 & 074) | b(2) >> 6);
            line += enc(b(2) & 077);
        }
        // The sequence character runs from z down to a and then starts at z again. It lives with
        // the caller, so a later call can continue the count.
        if (seq) {
            line += *next;
            *next = *next == 'a' ? 'z' : static_cast<char>(*next - 1);
        }
        out += line + "\n";
    }
    return out;
}

// Multiplying by 7 runs through all 256 byte values in each block of 256, and adding i / 256
// shifts every block by one. Neighbouring blocks therefore differ, and a lost or swapped piece
// shows up in the comparison.
std::string pattern(size_t n) {
    std::string s;
    for (size_t i = 0; i < n; i++)
        s += static_cast<char>((i * 7 + i / 256) & 0xff);
    return s;
}

} // namespace

TEST_F(Extract, UudecodeOneArticleThenAnother) {
    std::string data = pattern(1000);
    char seq = 'z';
    std::string art = "Some text\n\nbegin 640 one.bin\n" + uu_lines(data, true, &seq) +
                      "`\nend\nbegin 600 two.bin\n" + uu_lines("hi", false, &seq) + "`\nend\n";
    Outcome r = feed(uudecode, art);
    EXPECT_EQ(r.rc, 0);
    EXPECT_EQ(r.out, "Decoding: one.bin\nDone.\nDecoding: two.bin\nDone.\n");
    EXPECT_EQ(same("one.bin", data), "same");
    EXPECT_EQ(file("two.bin"), "hi");
    struct stat st;
    ASSERT_EQ(stat((dir.path() + "/one.bin").c_str(), &st), 0);
    // The umask can only be read by setting it, so it is put back at once. The file must have the
    // mode from its begin line less the masked bits.
    mode_t mask = umask(0);
    umask(mask);
    EXPECT_EQ(st.st_mode & 07777, 0640 & ~mask);
    EXPECT_FALSE(decode_active());
}

// The letters in the begin part line number the piece: ab is the second and ac the third. Text
// before that line, and the include line and signature after the data, must not reach the file.
TEST_F(Extract, UudecodeOverThreeArticles) {
    std::string data = pattern(3000);
    std::string a = data.substr(0, 900), b = data.substr(900, 900), c = data.substr(1800);
    char seq = 'z';
    std::string p1 =
        "begin 644 big.bin\n" + uu_lines(a, false, &seq) + "include big.uab\n-- \nsig\n";
    std::string p2 =
        "header junk\nbegin part ab\n" + uu_lines(b, false, &seq) + "include big.uac\n";
    std::string p3 = "begin part ac\n" + uu_lines(c, false, &seq) + "`\nend\n";
    EXPECT_EQ(feed(uudecode, p1).out, "Decoding: big.bin\n(Continued)\n");
    Outcome r2 = feed(uudecode, p2);
    EXPECT_EQ(r2.rc, 0);
    EXPECT_EQ(r2.out, "(Continued)\n");
    EXPECT_TRUE(decode_active());
    Outcome r3 = feed(uudecode, p3);
    EXPECT_EQ(r3.rc, 0);
    EXPECT_EQ(r3.out, "Done.\n");
    EXPECT_EQ(same("big.bin", data), "same");

    // E between the parts removes the partial file.
    uud_start();
    // Only the first part is fed, so decode_end finds the file unfinished, reports it and removes
    // it.
    feed(uudecode, p1);
    testing::internal::CaptureStdout();
    decode_end();
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "\n" + dir.path() + "/big.bin INCOMPLETE -- removed.\n");
    EXPECT_FALSE(exists("big.bin"));

    // A part out of order.
    uud_start();
    feed(uudecode, p1);
    Outcome wrong = feed(uudecode, p3);
    // The refused part leaves the file open, so the right one can still follow.
    EXPECT_EQ(wrong.rc, -1);
    EXPECT_EQ(wrong.out, "Expecting part 2; got part 3.\n");
    EXPECT_TRUE(decode_active());
}

TEST_F(Extract, NumberedPartsInTheirOrderOnly) {
    // parts numbered "part N of 3" by their poster, in the subject or the
    // body: one out of its place is refused before anything is written, and
    // a file that ends before its last part is not called done
    std::string data = pattern(2700);
    char seq = 'z';
    // Only the first body has a begin line and only the last an end line. The middle one is bare
    // data, so its place can be known only from the part number.
    std::string body[] = {"begin 644 f.bin\n" + uu_lines(data.substr(0, 900), false, &seq),
                          uu_lines(data.substr(900, 900), false, &seq),
                          uu_lines(data.substr(1800), false, &seq) + "`\nend\n"};
    // Parts count from 1 and the array from 0. uud_next_part has to come before the feed it
    // describes; a null subject leaves the number to be found in the body.
    auto give = [&](int part, bool in_body) {
        std::string subject = "f.bin part " + std::to_string(part) + " of 3";
        uud_next_part(in_body ? nullptr : subject.c_str());
        return feed(uudecode,
                    (in_body ? "Part " + std::to_string(part) + " of 3\n" : "") + body[part - 1]);
    };
    // After each refusal the expected part is given next and decoding goes on. The final
    // comparison with data proves that the refused part left nothing in the file.
    struct {
        std::vector<int> order;
        bool in_body;
        const char* out; // of the parts after the first
    } cases[] = {
        {{1, 3, 2, 3}, false, "Expecting part 2; got part 3.\n(Continued)\nDone.\n"},
        {{1, 1, 2, 3}, true, "Expecting part 2; got part 1.\n(Continued)\nDone.\n"},
        {{1, 2, 2, 3}, false, "(Continued)\nExpecting part 3; got part 2.\nDone.\n"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.out);
        uud_start();
        EXPECT_EQ(give(c.order[0], c.in_body).out, "Decoding: f.bin\n(Continued)\n");
        std::string out;
        for (size_t i = 1; i < c.order.size(); i++)
            out += give(c.order[i], c.in_body).out;
        EXPECT_EQ(out, c.out);
        EXPECT_EQ(same("f.bin", data), "same");
    }
    // the end in part 2 of 3
    uud_start();
    give(1, false);
    uud_next_part("f.bin part 2 of 3");
    EXPECT_EQ(feed(uudecode, body[1] + "`\nend\n").out, "Missing part 3 of 3.\n");
}

TEST_F(Extract, UudecodeLineChecks) {
    // The sequence check: a wrong character after the data ends the part;
    // 'z' twice switches the check off.
    std::string data = pattern(135);
    char seq = 'z';
    std::string good = uu_lines(data, true, &seq);
    std::string broken = good;
    // The inner find gives the first newline and the outer one the second, so this replaces the y
    // that closes line two. Only the 45 bytes of line one are then written.
    broken[broken.find('\n', broken.find('\n') + 1) - 1] = 'q';
    Outcome r = feed(uudecode, "begin 644 s.bin\n" + broken + "`\nend\n");
    EXPECT_EQ(r.out, "Decoding: s.bin\n(Continued)\n");
    EXPECT_EQ(same("s.bin", data.substr(0, 45)), "same");

    uud_start();
    std::string zz = good;
    size_t l1 = zz.find('\n'), l2 = zz.find('\n', l1 + 1), l3 = zz.find('\n', l2 + 1);
    // The sequence becomes z, z, m. The repeated z turns the check off, so the wrong m on line
    // three does no harm and all 135 bytes arrive.
    zz[l2 - 1] = 'z';
    zz[l3 - 1] = 'm';
    r = feed(uudecode, "begin 644 z.bin\n" + zz + "`\nend\n");
    EXPECT_EQ(r.out, "Decoding: z.bin\nDone.\n");
    EXPECT_EQ(same("z.bin", data), "same");

    // Trailing blanks lost in transit are padded back; X-prefixed lines.
    uud_start();
    // The line with a lone # announces three bytes but carries none. Padding it with blanks, which
    // decode to zero, yields the three NULs expected below.
    r = feed(uudecode, "Xbegin 644 x.bin\nX" + uu_lines("abc", false, &seq) + "X#\nX`\nXend\n");
    EXPECT_EQ(r.out, "Decoding: x.bin\nDone.\n");
    EXPECT_EQ(file("x.bin"), std::string("abc") + std::string(3, '\0'));

    uud_start();
    r = feed(uudecode, "nothing here\n");
    EXPECT_EQ(r.rc, -1);
    EXPECT_EQ(r.out, "Couldn't find anything to decode.\n");
}

TEST_F(Extract, TranslationTables) {
    std::string alphabet = "+-0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    // "hi" with this table: count 2 -> '0', then 6-bit groups of h,i,0.
    auto t = [&](int v) { return alphabet[v]; };
    // A character's position in the alphabet is its value, so + is 0 and the count 2 is written as
    // 0. The groups 26, 6, 36 and 0 of hi become O, 4, Y and +.
    std::string line{t(2), t('h' >> 2), t(('h' << 4 & 060) | 'i' >> 4), t('i' << 2 & 074), t(0)};
    Outcome r = feed(uudecode, "table\n" + alphabet.substr(0, 32) + "\n" + alphabet.substr(32) +
                                   "  \nbegin 644 t.bin\n" + line + "\n+\nend\n");
    EXPECT_EQ(r.out, "Decoding: t.bin\nDone.\n");
    EXPECT_EQ(file("t.bin"), "hi");

    // A table can fail by a repeated character, by the article ending inside it, or by a begin
    // line arriving before it is full. The last case still goes on to check the part number, hence
    // two messages.
    struct {
        const char* text;
        const char* out;
    } bad[] = {
        {"table\nabca\n", "Duplicate char in translation table.\n"},
        {"table\nabc\n", "EOF while in translation table.\n"},
        {"table\nabc\nbegin part ab\n",
         "Incomplete translation table.\nExpecting part 1; got part 2.\n"},
    };
    for (auto& c : bad) {
        uud_start();
        r = feed(uudecode, c.text);
        EXPECT_EQ(r.rc, -1) << c.text;
        EXPECT_EQ(r.out, c.out) << c.text;
    }
}

TEST_F(Extract, RefusedNames) {
    // The directory really exists, so sub/x is refused for its name and not for want of a place to
    // put it. The link points into the same directory, and its target must not appear either.
    mkdir((dir.path() + "/sub").c_str(), 0700);
    symlink("sub/target", (dir.path() + "/link").c_str());
    for (const char* name : {"../escape", "sub/x", ".profile", "link"}) {
        uud_start();
        Outcome r = feed(uudecode, std::string("begin 4755 ") + name + "\n#86)C\n`\nend\n");
        EXPECT_EQ(r.rc, -1) << name;
        EXPECT_EQ(r.out, "Cannot create file: " + dir.path() + "/" + name + "\n");
    }
    EXPECT_FALSE(exists("sub/target"));
    EXPECT_FALSE(exists("sub/x"));
    Outcome r = feed(unship, "$\nship .hidden\n");
    EXPECT_EQ(r.rc, -1);
    EXPECT_EQ(r.out, "Decoding: .hidden\nship: Invalid argument\nError writing file.\n");

    // Set-id bits never survive.
    uud_start();
    feed(uudecode, "begin 6755 prog\n#86)C\n`\nend\n");
    struct stat st;
    ASSERT_EQ(stat((dir.path() + "/prog").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07000, 0u);
}

// The last name holds U+009B as the bytes 302 233, a one-character form of ESC and bracket. It is
// shown as ^[ like ESC itself.
TEST_F(Extract, NamesWithControlsShownAndRefused) {
    // a name that would drive the terminal is printed as the pager shows
    // it and never made (the ship decoder drops such bytes from its lines)
    struct {
        const char* name;
        const char* shown;
    } cases[] = {
        {"a\033]0;OWNED\a\033[2Jb", "a^[]0;OWNED^G^[[2Jb"},
        {"del\177x", "del^?x"},
        {"u8\302\2332J", "u8^[2J"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.shown);
        uud_start();
        Outcome r = feed(uudecode, std::string("begin 644 ") + c.name + "\n#86)C\n`\nend\n");
        EXPECT_EQ(r.rc, -1);
        EXPECT_EQ(r.out, "Cannot create file: " + dir.path() + "/" + c.shown + "\n");
        EXPECT_FALSE(exists(c.name));
    }
}

namespace {

// These 86 characters serve both encoders below: b85 uses the first 85 as digits, b67 uses all of
// them.
const char* safe = "{\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ_"
                   "abcdefghijklmnopqrstuvwxyz}";

// The data and its complemented CRC, lowest byte first, as ship sends it.
std::string with_crc(const std::string& data) {
    uint32_t c = 0xffffffff; // the CRC-32 of zip and PNG, bit by bit
    for (unsigned char b : data) {
        c ^= b;
        for (int k = 0; k < 8; k++)
            c = c & 1 ? 0xedb88320 ^ (c >> 1) : c >> 1;
    }
    c = ~c;
    std::string s = data;
    for (int i = 0; i < 4; i++)
        s += static_cast<char>(c >> (8 * i));
    return s;
}

// Four bytes, lowest first, form a 32-bit number written as five base-85 digits, also lowest
// first; five suffice because 85 to the fifth exceeds 2 to the 32nd. A tail of k bytes takes k + 1
// digits, so 11 bytes give 5 + 5 + 4. Lines break only between groups.
std::string b85(const std::string& bytes, size_t per_line) {
    std::string out, line;
    for (size_t at = 0; at < bytes.size(); at += 4) {
        size_t k = std::min<size_t>(4, bytes.size() - at);
        uint32_t v = 0;
        for (size_t i = 0; i < k; i++)
            v |= static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
        for (size_t i = 0; i < (k == 4 ? 5 : k + 1); i++) {
            line += safe[v % 85];
            v /= 85;
        }
        if (line.size() >= per_line) {
            out += line + "\n";
            line.clear();
        }
    }
    return out + (line.empty() ? "" : line + "\n");
}

// Bits are taken from the low end, seven at a time where possible. Values 0 to 21 map to
// characters 0 to 21, and 64 to 85 to characters 22 to 43. For the rest only six bits are used:
// their low six lie in 22 to 63 and map to characters 44 to 85. The character's position thus
// tells how many bits it carries.
std::string b67(const std::string& bytes) {
    std::string out;
    uint64_t bits = 0;
    int n = 0;
    size_t at = 0;
    for (;;) {
        while (n < 7 && at < bytes.size()) {
            bits |= static_cast<uint64_t>(static_cast<unsigned char>(bytes[at++])) << n;
            n += 8;
        }
        // The last character may take more bits than were left, the missing ones being zero, so n
        // can fall below zero.
        if (n <= 0) break;
        int x = static_cast<int>(bits & 127);
        if (x < 22) {
            out += safe[x];
            bits >>= 7, n -= 7;
        } else if (x >= 64 && x < 86) {
            out += safe[x - 42];
            bits >>= 7, n -= 7;
        } else {
            out += safe[(x & 63) + 22];
            bits >>= 6, n -= 6;
        }
        // A line is 60 characters and its newline makes 61, so the remainder 60 marks a full line.
        if (out.size() % 61 == 60) out += "\n";
    }
    return out + "\n";
}

} // namespace

TEST_F(Extract, ShipBothModesAndParts) {
    std::string data = pattern(5000);
    std::string sent = with_crc(data);
    Outcome r = feed(unship, "cut\n$\nship out.dat\n" + b85(sent, 60) + "$\nend\n");
    EXPECT_EQ(r.rc, 0);
    EXPECT_EQ(r.out, "Decoding: out.dat\nCRC verified -- Done.\n");
    EXPECT_EQ(same("out.dat", data), "same");

    r = feed(unship, "$ f\nship -\n" + b67(sent) + "$ f\nend\n");
    EXPECT_EQ(r.out, "Decoding: unnamed\nCRC verified -- Done.\n");
    EXPECT_EQ(same("unnamed", data), "same");

    // Two articles with "more" and "cont"; the count is what came so far.
    std::string first = sent.substr(0, 2000), rest = sent.substr(2000);
    r = feed(unship, "$\nship two.dat\n" + b85(first, 60) + "$\nmore\n");
    EXPECT_EQ(r.out, "Decoding: two.dat\n(Continued)\n");
    // 2000 bytes have arrived, so a continuation claiming 1999 is refused. The piece with the
    // right count is still accepted afterwards.
    Outcome wrong = feed(unship, "$\ncont 1999 two.dat\n");
    EXPECT_EQ(wrong.rc, -1);
    EXPECT_EQ(wrong.out, "This piece is out of sequence.\n");
    r = feed(unship, "$\ncont 2000 two.dat\n" + b85(rest, 60) + "$\nfrob x\nend\n");
    EXPECT_EQ(r.out, "Ignoring unsupported ship keyword: 'frob'\nCRC verified -- Done.\n");
    EXPECT_EQ(same("two.dat", data), "same");
}

TEST_F(Extract, ShipFailures) {
    std::string sent = with_crc("payload");
    // One flipped bit turns the y of payload into x, while the CRC still belongs to the old text.
    // The file is kept with its 7 data bytes; the 4 CRC bytes are not part of it.
    sent[2] ^= 1;
    Outcome r = feed(unship, "$\nship bad.dat\n" + b85(sent, 60) + "$\nend\n");
    EXPECT_EQ(r.rc, 0);
    EXPECT_EQ(r.out, "Decoding: bad.dat\nCRC check failed.\n");
    EXPECT_EQ(file("bad.dat").size(), 7u); // kept

    decode_state().overwrite = false;
    r = feed(unship, "$\nship bad.dat\n");
    EXPECT_EQ(r.out, "Decoding: bad.dat\nFile already exists.\n");
    decode_state().overwrite = true;

    // The input stops before any closing line, so the partial file is removed and the call fails.
    r = feed(unship, "$\nship cut.dat\nabc\n");
    EXPECT_EQ(r.rc, -1);
    EXPECT_EQ(r.out, "Decoding: cut.dat\n\n" + dir.path() +
                         "/cut.dat INCOMPLETE -- removed.\nInvalid ship format.\n");
    EXPECT_FALSE(exists("cut.dat"));
    // No file is open at this point, so there is nothing that more could continue.
    r = feed(unship, "$\nmore\n");
    EXPECT_EQ(r.out, "Invalid ship format.\n");
    // An article without a ship header is no error here: it returns 0 and prints nothing, whereas
    // uudecode returns -1 with a message.
    r = feed(unship, "no ship here\n");
    EXPECT_EQ(r.rc, 0);
    EXPECT_EQ(r.out, "");
}

// A cut line needs both enough dashes or equal signs and a fitting phrase. Dashes alone do not
// count, and neither does a phrase followed by a long explanation.
TEST(CutLine, Table) {
    struct {
        const char* line;
        bool cut;
    } cases[] = {
        {"---- cut here ----\n", true},
        {"--8<-- snip here --8<--\n", true},
        {"======= Tear along this line =======\n", true},
        {"-- cut here --\n", false},              // too few dashes
        {"---- cut here (really) ----\n", false}, // parenthesis
        {"---- /* cut here */ ----\n", false},
        {"---- cut nothing ----\n", false},
        {"---- cut here but then a very long explanation follows ----\n", false},
        {"-------------------------------------\n", false},
    };
    for (auto& c : cases)
        EXPECT_EQ(cut_line(c.line), c.cut) << c.line;
}
