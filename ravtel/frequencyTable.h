// The built-in frequency table of the eleven channel plans.
#pragma once

struct frequencyRow {
    char name[8];
    int freq[11]; // kHz per plan, 0: no such channel
};

constexpr int frequencyRows = 203;
extern const frequencyRow frequencyTable[frequencyRows];
