// Program numbers typed on the keyboard: a digit picks programs 0 to 9,
// "^" and two digits pick 10 to 99.
#pragma once

class programKeys {
  public:
    // The program number a key completes, -1 for none; consumed is false
    // for keys that go on to the window.
    int key(int code, bool& consumed) {
        consumed = true;
        if (!twoDigits && code == '^') {
            twoDigits = true;
            first = number = -1;
            return -1;
        }
        if (code < '0' || code > '9') {
            consumed = false;
            return -1;
        }
        int digit = code - '0';
        if (twoDigits && first < 0) {
            first = digit;
            return -1;
        }
        number = twoDigits ? first * 10 + digit : digit;
        twoDigits = false;
        return number;
    }
    bool pending() const { return twoDigits; }

  private:
    bool twoDigits = false;
    int first = -1, number = -1;
};
