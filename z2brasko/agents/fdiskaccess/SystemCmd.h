// The output side of a program run for the partitioning agent: two capture
// files (standard output and standard error) read back into line lists.
#pragma once

#include <string>
#include <vector>

class SystemCmd {
  public:
    static constexpr int stdoutStream = 0;
    static constexpr int stderrStream = 1;

    SystemCmd();
    SystemCmd(const SystemCmd&) = delete;
    SystemCmd& operator=(const SystemCmd&) = delete;
    virtual ~SystemCmd();

    unsigned outputLineCount(int stream = stdoutStream, bool selected = false) const;
    // Line n of the stream or of its selection; null when there is none.
    const std::string* outputLine(unsigned n, bool selected = false,
                                  int stream = stdoutStream) const;
    const std::string& outputText(int stream = stdoutStream);
    // Lines containing the pattern (or, with invert, not containing it); a
    // leading "^" anchors the rest at the line's start.
    unsigned selectLines(const std::string& pattern, bool invert = false,
                         int stream = stdoutStream);
    void clearOutput();

    // Whether the capture files could be made (in a safe directory).
    bool captureReady() const { return ready_; }
    const std::string& captureFile(int stream) const { return fileName_[stream]; }

    // The directory of the capture files.
    static std::string captureDirectory();

  protected:
    // Descriptors the program writes its two streams to, or -1.
    int captureWriteFd(int stream) const { return writeFd_[stream]; }
    void closeCaptureWriteFds();
    void openOutput();
    void readStream(int stream);
    void clearLines(int stream);

  private:
    void makeTempNames();
    void addText(int stream, const std::string& text, bool endsLine);

    bool ready_ = false;
    std::string fileName_[2];
    int writeFd_[2] = {-1, -1};
    int readFd_[2] = {-1, -1};
    std::vector<std::string> lines_[2];
    bool lineComplete_[2] = {true, true};
    std::vector<unsigned> selection_[2];
    std::string joined_[2];
    bool joinedValid_[2] = {false, false};
    std::string pending_[2];
};
