// One channel plan chosen from the frequency table: conversions between
// channel names, rows and tuner frequencies (1/16 MHz), and stepping.
#pragma once

// Holds the selected plan together with a position in it, so a lookup depends on the last
// setcountry and a step on the last move. Stepping methods write the channel's name to the
// caller's buffer and return its frequency, or -1 where there is none.
class country {
  public:
    explicit country(const char* name);
    explicit country(int id);
    ~country();
    // The destructor frees name, so two objects must not share it.
    country(const country&) = delete;
    country& operator=(const country&) = delete;

    void setcountry(const char* name);
    void setcountry(int id);
    // 4000 kHz gives 64 steps.
    int finerange() const { return range * 16 / 1000; }
    int maxfreq() const { return maximum * 16 / 1000; }
    int minfreq() const { return minimum * 16 / 1000; }
    const char* freqtochannel(int t) const;
    int freqtofine() const;
    int channeltofreq(const char* name, int fine) const;
    int indextofreq(int row) const;
    int firstchannel(char* out);
    int nextchannel(char* out);
    int prevchannel(char* out);
    int currentchannel(char* out);
    int channelnumber() const { return number; }
    bool setchannel(const char* name);

    int getId() const { return id; }
    // Valid until the next setcountry, which frees the string.
    const char* getName() const { return name; }
    int channelCount() const { return count; }

    // Eleven plans and a closing null.
    static const char* const names[12];

  private:
    void select(int newId);
    bool has(int row) const;
    int copyOut(char* out) const;
    void skipForward();

    int id = 0;
    int cursor = 0;
    char* name = nullptr;
    // Counts from 1, over the plan's filled rows only.
    int number = 1;
    // One more than the number of channels in the plan.
    int count = 1;
    int maximum = 0;
    int minimum = 99999999;
    int range = 4000;
};
