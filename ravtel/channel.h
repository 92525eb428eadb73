// One TV program: where it is tuned and how its picture is set, and the
// list of programs with its current one.
#pragma once

#include <QString>
#include <memory>
#include <vector>

struct channel {
    int number = 0;
    int frequency = 0; // tuner units of 1/16 MHz, -1: unknown
    int color = 0, brightness = 0, hue = 0, contrast = 0;
    int norm = 0, input = 0;
    int country = -1; // frequency table id, -1: none
    QString name;
    QString channelName; // in the frequency table; null when not given
};

// The program list: owned records and the index of the current one (-1
// while the list is empty).
struct channelList {
    std::vector<std::unique_ptr<channel>> items;
    int current = -1;

    channel* currentItem() const {
        return current >= 0 && current < static_cast<int>(items.size())
                   ? items[static_cast<size_t>(current)].get()
                   : nullptr;
    }
    void append(std::unique_ptr<channel> c) {
        items.push_back(std::move(c));
        current = static_cast<int>(items.size()) - 1;
    }
    void clear() {
        items.clear();
        current = -1;
    }
    int size() const { return static_cast<int>(items.size()); }
    // The previous program; before the first comes the last.
    void up() {
        if (!items.empty()) current = current <= 0 ? size() - 1 : current - 1;
    }
    // The next program; after the last comes the first.
    void down() {
        if (!items.empty()) current = current + 1 >= size() ? 0 : current + 1;
    }
    // Program n becomes current when there is one; false otherwise.
    bool switchTo(int n) {
        if (static_cast<unsigned>(n) >= static_cast<unsigned>(size())) return false;
        current = n;
        return true;
    }
};
