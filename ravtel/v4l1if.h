// The Video4Linux 1 back end of the TV viewer's device: state kept in
// memory, the frame buffer checked against the X server, and a
// double-buffered grab into the card's mapped memory.
#pragma once

#include "v4l1.h"
#include "v4lxif.h"
#include "xserver.h"

#include <vector>

// Implements the capture device by keeping driver records as members, so that simple getters
// answer from memory while others ask the card first. The constructor fills the records and throws
// deviceFailure if the card cannot be used with the screen. Setters edit a record and send it; a
// refused request is only warned about, so the stored value can differ from the card's. The object
// owns the mapped grab memory, and the base owns the descriptor both use.
class v4l1if : public v4lxif {
  public:
    // The X server's answers decide the overlay format and the frame
    // buffer check.
    v4l1if(const char* device, xserver& x);
    ~v4l1if() override;

    void setCapture(bool on) override;
    void setFreq(unsigned long frequency) override;
    void setBrightness(int v) override;
    void setContrast(int v) override;
    void setColor(int v) override;
    void setHue(int v) override;
    void setChannel(int input) override;
    void setChannelNorm(int norm) override;
    void setTuner(int tuner) override;
    void setTunerMode(int mode) override;
    void setMute(bool mute) override;
    void setVolume(int volume) override;
    void setAudioMode(int mode) override;
    void setOverlayFormat(int format) override;
    bool getCapture() override { return capture; }
    int getChannel() override { return currentInput; }
    int getTuner() override { return currentTuner; }
    int getTunerMode() override;
    int getTunerSignal() override;
    unsigned getTunerFlags() override;
    int getAudio() override { return currentAudio; }
    bool getMute() override;
    int getVolume() override;
    int getAudioMode() override;
    // Answers 0 when there is no such input, as getChannelNorm does.
    int getChannelType() override {
        return hasInput(currentInput) ? inputs[idx(currentInput)].type : 0;
    }
    int getChannelNorm() override {
        return hasInput(currentInput) ? inputs[idx(currentInput)].norm : 0;
    }
    bool capAudioVolume() override;
    bool capAudioMutable() override;
    bool capTunerStereo() override;
    bool capTunerNorm() override;
    bool capChannelAudio(int input) override {
        return hasInput(input) && (inputs[idx(input)].flags & VIDEO_VC_AUDIO);
    }
    bool capChannelNorm(int) override { return true; }
    bool capChannelTuner(int input) override {
        return hasInput(input) && (inputs[idx(input)].flags & VIDEO_VC_TUNER);
    }
    // Points into the stored record, so the text must not be used after the object is gone.
    const char* getChannelName(int input) override {
        return hasInput(input) ? inputs[idx(input)].name : "";
    }
    int getNumChannels() override { return static_cast<int>(inputs.size()); }
    int getNumAudios() override { return cap.audios; }
    const char* getDeviceName() override { return cap.name; }
    int getDeviceType() override { return cap.type; }
    void getCapAMinMax(int* minw, int* minh, int* maxw, int* maxh) override;
    void clearCapAClips() override;
    int addCapAClip(int x1, int y1, int x2, int y2, int ox, int oy) override;
    int setCapAWin(int x, int y, int width, int height) override;
    void getCapAWin(int* x, int* y, int* width, int* height) override;
    bool setCapAClip(bool withClips) override;
    // Tells whether a clip added since the last clearCapAClips differs from the one previously
    // held at its position.
    bool capAClipsChanged() override { return clipsChanged; }
    // The width last given to setCapAWin, even before setCapAClip has sent it.
    int getCapAWidth() override { return static_cast<int>(win.width); }
    int getCapAHeight() override { return static_cast<int>(win.height); }
    // The four screen getters answer from the frame buffer record read at construction; later
    // changes of the screen mode do not show.
    int getScreenWidth() override { return fbuf.width; }
    int getScreenHeight() override { return fbuf.height; }
    int getScreenDepth() override { return fbuf.depth; }
    int getScreenBytesPerLine() override { return fbuf.bytesperline; }
    bool setupGrab(bool useGiven, int* width, int* height, int palette) override;
    char* grab(bool single) override;

    int overlayFormat() const { return format; }

  private:
    // A node that is no capture card, or whose capability request failed,
    // reports no inputs at all.
    bool hasInput(int input) const { return input >= 0 && idx(input) < inputs.size(); }
    // A negative number would become a huge index, so hasInput tests the sign first.
    static size_t idx(int input) { return static_cast<size_t>(input); }
    bool request(unsigned long req, void* arg, const char* warning);
    // cap.audios also sized the list, so a number that passes is a valid index into audios.
    bool audioValid() const { return currentAudio >= 0 && currentAudio < cap.audios; }
    // Reads the current audio record; false when there is none or it fails.
    bool readAudio(const char* warning);
    bool readTuner(const char* warning);
    void applyPalette(const char* warning);
    void checkFrameBuffer(xserver& x);
    bool grabOne(int n);
    bool grabWait(int n);

    video_buffer fbuf{};
    video_capability cap{};
    std::vector<video_channel> inputs;
    video_tuner tuner{};
    video_picture pict{};
    std::vector<video_audio> audios;
    // Filled by setupGrab, which must run before the first grab.
    video_mmap grabReq[2]{};
    video_mbuf mbuf{};
    // Null when the card offered no memory or the mapping failed; otherwise released with mapSize
    // in the destructor.
    char* map = nullptr;
    size_t mapSize = 0;
    // setCapAWin points its clip list at the clips member, so that array has to live as long as
    // the record.
    video_window win{};
    // The size must match the limit tested in addCapAClip.
    video_clip clips[100]{};
    int clipCount = 0;
    int currentInput = 0, currentAudio = 0, currentTuner = 0;
    bool capture = false, mute = false;
    // Frames queued, frames waited for, and the buffer to queue next. Between calls captures is
    // equal to syncs or one ahead of it, which is how grab knows whether a frame is outstanding.
    int captures = 0, syncs = 0, grabBuffer = 1;
    // Also the index into overlayFormats in the frame buffer check.
    int format = 0;
    // Cleared by checkFrameBuffer on a mismatch; the constructor then throws, so a finished object
    // has it true.
    bool usable = true;
    bool clipsChanged = false;
};
