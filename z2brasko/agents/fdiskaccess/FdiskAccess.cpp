// FdiskAccess: the dialogue with today's fdisk.
#include "FdiskAccess.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>

#include "DiskGeometry.h"

// fdisk itself, in its mode closest to the old dialogue (cylinder units,
// DOS-compatible placement): a two-line wrapper at the fixed path.
const char* const FdiskAccess::programPath = "/lib/Zarn2/bin/fdisk";

namespace {

// What the access waits for.  Where today's fdisk says otherwise than the
// partitioner this dialogue was written for, today's text is used:
//   after "n"         was "action|First"   now "Select|First" (Partition type … Select)
//   after "d" or "t"  was "Partition"      now also "Selected partition" (one
//                                          partition: no number is asked)
//   after "p" or "e"  was "Partition"      now also "Selected partition" (one
//                                          free slot: no number is asked)
//   after "w"         was "WARNING"        now "Syncing disks" or the program's end
//   failed re-read    was "Re-read table failed"
//                                          now "Re-reading the partition table failed"
// Its listing has one more column (Size) before the Id; see PartitionEntry.
const char* const commandPrompt = "Command";
// With no slot left fdisk says so and is back at its command prompt.
const char* const kindPrompt = "Select|First|Command";
const char* const partitionPrompt = "Partition number|Selected partition";
const char* const writtenText = "Syncing disks";
const char* const rereadFailed = "Re-reading the partition table failed";
const char* const labelLine = "Disklabel type: ";

constexpr int longWait = 60;
constexpr int shortWait = 10;

// The first run of digits of a prompt, the answer that makes fdisk take its
// own suggestion; empty when there is none.
std::string firstNumber(const std::string& line) {
    std::size_t at = 0;
    while (at < line.size() && !std::isdigit(static_cast<unsigned char>(line[at])))
        ++at;
    std::size_t end = at;
    while (end < line.size() && std::isdigit(static_cast<unsigned char>(line[end])))
        ++end;
    return line.substr(at, end - at);
}

int trailingNumber(const std::string& device) {
    std::size_t digits = device.size();
    while (digits > 0 && std::isdigit(static_cast<unsigned char>(device[digits - 1])))
        --digits;
    return digits == device.size() ? 0 : std::stoi(device.substr(digits));
}

} // namespace

FdiskAccess::FdiskAccess(const std::string& disk, bool withProgram) : disk_(disk) {
    if (!withProgram || disk_.empty()) return;
    program_ = std::make_unique<InterCmd>(std::vector<std::string>{programPath, disk_});
    prompted_ = program_->waitFor(commandPrompt, longWait);
    rereadTable();
}

FdiskAccess::~FdiskAccess() {
    if (!program_) return;
    program_->send("q", "", 0);
    program_.reset();
}

void FdiskAccess::readGeometry() {
    if (disk_ == "/dev/") return;
    DiskGeometry g;
    if (readDiskGeometry(disk_, g)) {
        heads_ = g.heads;
        sectors_ = g.sectors;
        cylinders_ = g.cylinders;
    } else {
        // An image file answers no geometry request; fdisk then counts 255
        // heads and 63 sectors, and so does the access.
        struct stat st;
        if (stat(disk_.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
            heads_ = 255;
            sectors_ = 63;
            cylinders_ = static_cast<std::uint64_t>(st.st_size) / (255 * 63 * 512);
        }
    }
    cylinderSize_ = std::uint64_t(heads_) * sectors_ * 512;
}

void FdiskAccess::rereadTable() {
    if (program_) {
        program_->send("p", commandPrompt, longWait);
        std::vector<PartitionEntry> fresh;
        for (unsigned i = 0; i < program_->outputLineCount(); ++i) {
            const std::string& line = *program_->outputLine(i);
            if (line.compare(0, std::strlen(labelLine), labelLine) == 0)
                label_ = line.substr(std::strlen(labelLine));
        }
        unsigned n = program_->selectLines("^" + disk_);
        for (unsigned i = 0; i < n; ++i)
            fresh.push_back(parsePartitionLine(*program_->outputLine(i, true)));
        entries_ = std::move(fresh);
    }
    readGeometry();
}

bool FdiskAccess::createPartition(int code, int number, const std::string& first,
                                  const std::string& last) {
    changed_ = true;
    if (!program_) return false;
    InterCmd& p = *program_;
    bool ok = true, undo = false;
    bool asked = p.send("n", kindPrompt, shortWait);
    if (!asked && p.decidingLine() >= 0 &&
        p.outputLine(static_cast<unsigned>(p.decidingLine()))->find(commandPrompt) !=
            std::string::npos)
        return false;
    const char* letter = code == kindExtended ? "e" : code == kindPrimarySlot ? "p" : "l";
    if (code == kindExtended || code == kindPrimarySlot) {
        bool numberAsked = true;
        if (asked) ok = askSlot(letter, number, numberAsked);
        if (ok && numberAsked)
            ok = p.send(std::to_string(static_cast<unsigned>(number)), "First|Command", shortWait);
    } else if (asked) {
        ok = p.send(letter, "First|Command", shortWait);
    }
    std::string fallback;
    if (ok) {
        ok = p.send(first, "Last|First", shortWait);
        unsigned count = p.outputLineCount();
        std::string shown = count > 0 ? *p.outputLine(count - 1) : std::string();
        if (shown.compare(0, 7, commandPrompt) != 0) fallback = firstNumber(shown);
        if (!ok) {
            // fdisk asks again: let it make a temporary partition of its
            // own choosing, so that it is back at its command prompt.
            p.send(fallback, "Last", shortWait);
            p.send(fallback, commandPrompt, shortWait);
            undo = true;
        }
    }
    if (ok) {
        ok = p.send(last, "Command|Last", shortWait);
        if (!ok) {
            p.send(fallback, commandPrompt, shortWait);
            undo = true;
        }
    }
    if (undo) {
        if (code == kindLogicalSlot) {
            rereadTable();
            if (!entries_.empty()) deletePartition(trailingNumber(entries_.back().device));
        } else {
            deletePartition(number);
        }
    }
    if (ok) rereadTable();
    return ok;
}

bool FdiskAccess::askSlot(const char* letter, int number, bool& numberAsked) {
    InterCmd& p = *program_;
    numberAsked = p.send(letter, "Partition number|Selected partition", shortWait);
    if (numberAsked) return true;
    if (p.decidingLine() < 0) return false; // no prompt at all
    // The last free slot: fdisk took it itself and asks for the first
    // cylinder at once.
    int chosen =
        std::atoi(firstNumber(*p.outputLine(static_cast<unsigned>(p.decidingLine()))).c_str());
    if (!p.seenAfterDeciding("First") && !p.waitFor("First|Command", shortWait)) return false;
    if (chosen == number) return true;
    // Another slot than the one asked for: let it make that partition with
    // its own defaults, to be back at its command prompt, and take it away.
    p.send("", "Last", shortWait);
    p.send("", commandPrompt, shortWait);
    deletePartition(chosen);
    return false;
}

bool FdiskAccess::askPartition(const std::string& command, int number, const std::string& next) {
    InterCmd& p = *program_;
    bool ask = p.send(command, partitionPrompt, shortWait);
    if (ask) return p.send(std::to_string(static_cast<unsigned>(number)), next, shortWait);
    if (p.decidingLine() < 0) return false; // no prompt at all
    // It chose the only partition itself; its next prompt may be in hand.
    return p.seenAfterDeciding(next) || p.waitFor(next, shortWait);
}

void FdiskAccess::deletePartition(int number) {
    changed_ = true;
    if (!program_) return;
    askPartition("d", number, commandPrompt);
    rereadTable();
}

void FdiskAccess::setPartitionType(int number, unsigned id) {
    changed_ = true;
    if (!program_) return;
    char hex[16];
    std::snprintf(hex, sizeof hex, "%x", id);
    if (askPartition("t", number, "Hex")) program_->send(hex, commandPrompt, shortWait);
    rereadTable();
}

bool FdiskAccess::writeTable() {
    if (!program_) return false;
    program_->send("w", writtenText, longWait);
    bool failed =
        program_->outputText(SystemCmd::stdoutStream).find(rereadFailed) != std::string::npos ||
        program_->outputText(SystemCmd::stderrStream).find(rereadFailed) != std::string::npos;
    program_.reset();
    return failed;
}
