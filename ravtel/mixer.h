// One channel of the sound card's mixer: the TV sound's level and, when
// asked, the recording source. The device masks are shared by all objects.
#pragma once

enum { VOL_LEFT = 1, VOL_RIGHT = 2, VOL_BOTH = 3 };

class mixer {
  public:
    mixer(const char* device, int channel, bool recordSource);
    ~mixer();
    mixer(const mixer&) = delete;
    mixer& operator=(const mixer&) = delete;

    static int channelByName(const char* label);
    static const char* firstChannel(int* number, bool recordable);
    static const char* nextChannel(int* number, bool recordable);
    bool setChannel(int channel);
    bool isStereo() const;
    void setVolume(int level, int side);
    void setVolumes(int right, int left);
    int volume(int side) const;
    int getChannel() const { return chan; }

    static int devMask, recMask, recSrc, stereoMask;

  private:
    bool readLevel(int channel, const char* warning);
    void writeLevel();
    static bool ask(int fd, unsigned long request, int* value, const char* warning);

    int chan = 255;
    int levels = 0;
    int fd = -1;
};
