// The TV viewer's abstract capture device: every window reaches the card
// through these operations, which a Video4Linux back end implements.
#pragma once

#include <stdexcept>

// A device the viewer cannot work with. what() is the fatal line to show,
// empty when the warnings before it have said everything.
struct deviceFailure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Holds the open node on behalf of a back end, which supplies the operations and sends its
// requests through fd. Callers work with a reference to this class and need not know which back
// end is behind it.
class v4lxif {
  public:
    v4lxif(const char* device, int kind);
    // Virtual, so deleting through this type runs the back end's clean-up before the node is
    // closed.
    virtual ~v4lxif();
    // A copy would share the descriptor, and both objects would close it.
    v4lxif(const v4lxif&) = delete;
    v4lxif& operator=(const v4lxif&) = delete;

    virtual void setCapture(bool on) = 0;
    virtual void setFreq(unsigned long frequency) = 0;
    virtual void setBrightness(int v) = 0;
    virtual void setContrast(int v) = 0;
    virtual void setColor(int v) = 0;
    virtual void setHue(int v) = 0;
    virtual void setChannel(int input) = 0;
    virtual void setChannelNorm(int norm) = 0;
    virtual void setTuner(int tuner) = 0;
    virtual void setTunerMode(int mode) = 0;
    virtual void setMute(bool mute) = 0;
    virtual void setVolume(int volume) = 0;
    virtual void setAudioMode(int mode) = 0;
    virtual void setOverlayFormat(int format) = 0;
    virtual bool getCapture() = 0;
    virtual int getChannel() = 0;
    virtual int getTuner() = 0;
    virtual int getTunerMode() = 0;
    virtual int getTunerSignal() = 0;
    virtual unsigned getTunerFlags() = 0;
    virtual int getAudio() = 0;
    virtual bool getMute() = 0;
    virtual int getVolume() = 0;
    virtual int getAudioMode() = 0;
    virtual int getChannelType() = 0;
    virtual int getChannelNorm() = 0;
    virtual bool capAudioVolume() = 0;
    virtual bool capAudioMutable() = 0;
    virtual bool capTunerStereo() = 0;
    virtual bool capTunerNorm() = 0;
    virtual bool capChannelAudio(int input) = 0;
    virtual bool capChannelNorm(int input) = 0;
    virtual bool capChannelTuner(int input) = 0;
    virtual const char* getChannelName(int input) = 0;
    virtual int getNumChannels() = 0;
    virtual int getNumAudios() = 0;
    virtual const char* getDeviceName() = 0;
    virtual int getDeviceType() = 0;
    virtual void getCapAMinMax(int* minw, int* minh, int* maxw, int* maxh) = 0;
    // A new overlay layout starts here, followed by addCapAClip for each rectangle, setCapAWin,
    // and setCapAClip to send it.
    virtual void clearCapAClips() = 0;
    virtual int addCapAClip(int x1, int y1, int x2, int y2, int ox, int oy) = 0;
    virtual int setCapAWin(int x, int y, int width, int height) = 0;
    virtual void getCapAWin(int* x, int* y, int* width, int* height) = 0;
    virtual bool setCapAClip(bool withClips) = 0;
    virtual bool capAClipsChanged() = 0;
    virtual int getCapAWidth() = 0;
    virtual int getCapAHeight() = 0;
    virtual int getScreenWidth() = 0;
    virtual int getScreenHeight() = 0;
    virtual int getScreenDepth() = 0;
    virtual int getScreenBytesPerLine() = 0;
    // The sizes are input when useGiven is true; otherwise v4l1if writes the overlay size into
    // them.
    virtual bool setupGrab(bool useGiven, int* width, int* height, int palette) = 0;
    // Null means no picture. In v4l1if the result lies in the card's mapped memory: the caller
    // must not free it, and should finish with it before the next grab, which may queue the same
    // buffer again.
    virtual char* grab(bool single) = 0;

    int kind() const { return kind_; }
    const char* device() const { return device_; }

  protected:
    int kind_;
    // Only the pointer is kept, and the destructor may print it, so the caller's string must
    // outlive the object.
    const char* device_;
    // Valid once the constructor has returned, since a failed open throws.
    int fd;
};
