// The partition table of one disk, held while the partitioner runs on it and
// changed by talking to the partitioner as a person at a terminal would.
// Nothing reaches the disk until writeTable.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "InterCmd.h"
#include "PartitionEntry.h"

class FdiskAccess {
  public:
    FdiskAccess(const std::string& disk, bool withProgram);
    FdiskAccess(const FdiskAccess&) = delete;
    FdiskAccess& operator=(const FdiskAccess&) = delete;
    virtual ~FdiskAccess();

    const std::string& disk() const { return disk_; }
    const std::vector<PartitionEntry>& partitions() const { return entries_; }
    std::uint64_t cylinders() const { return cylinders_; }
    unsigned heads() const { return heads_; }
    unsigned sectors() const { return sectors_; }
    std::uint64_t kbOfUnits(std::uint64_t n) const { return n * cylinderSize_ / 1024; }
    bool changed() const { return changed_; }
    // The listing's "Disklabel type:" text ("dos", "gpt" ...); empty when
    // the listing named none.
    const std::string& label() const { return label_; }
    // Whether the partitioner came to its command prompt (it may be missing,
    // or refuse the disk).
    bool attached() const { return program_ && prompted_; }

    bool createPartition(int code, int number, const std::string& first, const std::string& last);
    void deletePartition(int number);
    void setPartitionType(int number, unsigned id);
    void rereadTable();
    // Writes the table and ends the partitioner; true when it said that the
    // kernel could not re-read the table.
    bool writeTable();

    // The program every access runs.
    static const char* const programPath;

  private:
    void readGeometry();
    // Sends "d" or "t": today's partitioner picks the only partition itself
    // and asks no number then.  Answers false when the prompt never came.
    // Sends the kind letter of a primary or extended slot; numberAsked
    // tells whether fdisk then wants the number.  Answers false when fdisk
    // did not answer or took another slot than number.
    bool askSlot(const char* letter, int number, bool& numberAsked);
    bool askPartition(const std::string& command, int number, const std::string& next);

    std::string disk_;
    std::string label_;
    unsigned heads_ = 0;
    unsigned sectors_ = 0;
    std::uint64_t cylinders_ = 0;
    std::uint64_t cylinderSize_ = 0;
    bool changed_ = false;
    bool prompted_ = false;
    std::unique_ptr<InterCmd> program_;
    std::vector<PartitionEntry> entries_;
};
