// The channel plans. Every lookup is one pass over the table's rows.
#include "country.h"

#include "frequencyTable.h"

#include <QtGlobal>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// A plan is one column of the frequency table, and a name's position here is the number of that
// column. The table holds kHz, with 0 for a channel the plan lacks, while callers get and give
// 1/16 MHz. select picks the column and starts the stepping afresh; after that the cursor names a
// row and number its place among the filled rows. The stepping methods move the two together, and
// the conversions leave them alone.
const char* const country::names[12] = {"ntsc-bcast-usa",   "ntsc-cable-usa",   "ntsc-hrc-usa",
                                        "ntsc-bcast-japan", "ntsc-cable-japan", "pal-europe",
                                        "pal-europe-east",  "pal-italy",        "pal-newzealand",
                                        "pal-australia",    "pal-ireland",      nullptr};

namespace {

// A channel name as letters and number; a name starting with a digit has
// no letters.
struct split {
    // Four letters, the limit in the sscanf format, and the closing zero.
    char letters[5] = {};
    int number = 0;
    bool hasNumber = false;
};

// "S21" becomes letters "S" and number 21, and "21" has the number alone. Digits first end the
// matter: whatever follows them is ignored.
split splitName(const char* s) {
    split r;
    if (std::isdigit(static_cast<unsigned char>(s[0]))) {
        r.number = std::atoi(s);
        r.hasNumber = true;
        return r;
    }
    // Both parts must be converted. "ABCDE1" fails too, since the fifth letter stands where the
    // number is expected.
    r.hasNumber = std::sscanf(s, "%4[A-Za-z]%d", r.letters, &r.number) == 2;
    return r;
}

} // namespace

country::country(const char* n) {
    setcountry(n);
}

country::country(int i) {
    setcountry(i);
}

country::~country() {
    std::free(name);
}

// A null or unknown name selects plan 0.
void country::setcountry(const char* n) {
    int found = 0;
    for (int i = 0; i < 11 && n; ++i)
        if (std::strcmp(n, names[i]) == 0) {
            found = i;
            break;
        }
    select(found);
}

// Numbers above 10 select plan 5 and negative ones plan 0, so select gets a valid column.
void country::setcountry(int i) {
    select(i > 10 ? 5 : i < 0 ? 0 : i);
}

void country::select(int newId) {
    // On the first call, from a constructor, the pointer is null and free does nothing.
    std::free(name);
    id = newId;
    name = strdup(names[id]);
    cursor = 0;
    number = 1;
    // Starts at 1 and so ends one above the number of filled rows; prevchannel takes count - 1 as
    // the last channel's number.
    count = 1;
    minimum = 99999999;
    maximum = 0;
    for (int r = frequencyRows - 1; r >= 0; --r) {
        int f = frequencyTable[r].freq[id];
        if (!f) continue;
        ++count;
        if (f < minimum) minimum = f;
        if (f > maximum) maximum = f;
    }
    // In kHz: 4 MHz to either side of a channel, which finerange turns into 64 steps.
    range = 4000;
}

bool country::has(int row) const {
    return frequencyTable[row].freq[id] != 0;
}

// Finds a row less than range away from the frequency. For t = 884, k is 55250 and frequencies
// from 51251 to 59249 fit. The search runs from the end of the table, so among several that fit
// the last row wins, not the nearest. Null when none fits.
const char* country::freqtochannel(int t) const {
    int k = t * 1000 / 16;
    for (int r = frequencyRows - 1; r >= 0; --r) {
        int v = frequencyTable[r].freq[id];
        if (k - range < v && v < k + range) return frequencyTable[r].name;
    }
    return nullptr;
}

int country::freqtofine() const {
    qWarning("  country::freqtofine unsupported! ");
    return 0;
}

// Names match by value, so "02" finds "2", but letters must agree in case. The first row of that
// name decides: if the plan has no frequency there, the answer is -1. The fine offset is added in
// 1/16 MHz.
int country::channeltofreq(const char* n, int fine) const {
    split want = splitName(n);
    // Letters without a number match nothing.
    if (!want.hasNumber) return -1;
    for (int r = 0; r < frequencyRows; ++r) {
        split row = splitName(frequencyTable[r].name);
        if (!row.hasNumber || row.number != want.number) continue;
        bool bothBare = !row.letters[0] && !want.letters[0];
        bool sameLetters =
            row.letters[0] && want.letters[0] && std::strcmp(row.letters, want.letters) == 0;
        if (!bothBare && !sameLetters) continue;
        int f = indextofreq(r);
        return f < 0 ? -1 : f + fine;
    }
    return -1;
}

int country::indextofreq(int row) const {
    if (row < 0 || row >= frequencyRows || !has(row)) return -1;
    // 55250 kHz gives 884; fractions of a step are dropped.
    return frequencyTable[row].freq[id] * 16 / 1000;
}

// Copies the whole name array of the row, so out must have room for it however short the name is.
int country::copyOut(char* out) const {
    std::memcpy(out, frequencyTable[cursor].name, sizeof frequencyTable[cursor].name);
    return indextofreq(cursor);
}

// The number of steps is limited to one round, so a plan without channels ends here too. The
// channel number is left to the caller.
void country::skipForward() {
    for (int n = 0; n < frequencyRows && !has(cursor); ++n)
        if (++cursor >= frequencyRows) cursor = 0;
}

int country::firstchannel(char* out) {
    cursor = 0;
    number = 1;
    skipForward();
    return copyOut(out);
}

int country::nextchannel(char* out) {
    ++number;
    if (++cursor >= frequencyRows) {
        cursor = 0;
        number = 1;
    }
    // Rows without a frequency are passed over without counting, and going past the end starts the
    // numbering again at 1.
    for (int n = 0; n < frequencyRows && !has(cursor); ++n)
        if (++cursor >= frequencyRows) {
            cursor = 0;
            number = 1;
        }
    return copyOut(out);
}

int country::prevchannel(char* out) {
    --number;
    if (--cursor < 0) {
        cursor = frequencyRows - 1;
        // The last filled row's number: with three channels count is 4 and this gives 3.
        number = count - 1;
    }
    for (int n = 0; n < frequencyRows && !has(cursor); ++n)
        if (--cursor < 0) {
            cursor = frequencyRows - 1;
            number = count - 1;
        }
    return copyOut(out);
}

int country::currentchannel(char* out) {
    return copyOut(out);
}

// Null goes to the first channel but still returns false. An unknown name changes nothing. A name
// in the table that this plan lacks does move the cursor, and returns false.
bool country::setchannel(const char* n) {
    if (!n) {
        cursor = 0;
        number = 1;
        skipForward();
        return false;
    }
    int counted = 0;
    for (int r = 0; r < frequencyRows; ++r) {
        // Counted before the comparison, so the row found is included and the first channel gets
        // 1.
        if (has(r)) ++counted;
        if (std::strcmp(frequencyTable[r].name, n) != 0) continue;
        cursor = r;
        number = counted;
        return has(r);
    }
    return false;
}
