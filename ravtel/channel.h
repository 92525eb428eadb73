// One TV program: where it is tuned and how its picture is set.
#pragma once

#include <QString>

struct channel {
    int number = 0;
    int frequency = 0; // tuner units of 1/16 MHz
    int color = 0, brightness = 0, hue = 0, contrast = 0;
    int norm = 0, input = 0;
    QString name;
};
