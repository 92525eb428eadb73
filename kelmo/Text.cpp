// Text rules shared by the probe reader and the section builders.
#include "Text.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

namespace kelmo {

// Small text and number helpers that the section builders combine: strip characters, split into
// fields, read the numbers, sort or format them. They keep no state and return new values, except
// sortNumerically, which reorders its argument. Bad input raises no error; text without a number
// counts as 0. Here chars is a set of single characters, whereas removeText takes out a whole
// phrase.
std::string removeAll(std::string s, std::string_view chars) {
    std::erase_if(s, [&](char c) { return chars.find(c) != std::string_view::npos; });
    return s;
}

std::string removeText(std::string s, std::string_view what) {
    // An empty phrase would be found at the same place for ever.
    if (what.empty()) return s;
    std::string out;
    out.reserve(s.size());
    size_t pos = 0;
    for (;;) {
        size_t hit = s.find(what, pos);
        if (hit == std::string::npos) break;
        out.append(s, pos, hit - pos);
        // The search goes on in the original text, so a match formed by joining the remains is
        // kept: removing "ab" from "aabb" leaves "ab".
        pos = hit + what.size();
    }
    out.append(s, pos, std::string::npos);
    return out;
}

std::vector<std::string> split(const std::string& s, char sep) {
    std::vector<std::string> fields;
    size_t start = 0;
    for (;;) {
        size_t hit = s.find(sep, start);
        if (hit == std::string::npos) {
            fields.push_back(s.substr(start));
            break;
        }
        fields.push_back(s.substr(start, hit - start));
        start = hit + 1;
    }
    // Empty fields at the end are dropped, those in between stay: "a,,b,," gives a, an empty field
    // and b. Empty text gives no fields, so callers check the size before indexing.
    while (!fields.empty() && fields.back().empty())
        fields.pop_back();
    return fields;
}

// Reads the number at the start and ignores what follows: "85.5Hz" is 85.5. Exponents are not
// understood, so "1e3" is 1.
double numericValue(std::string_view s) {
    size_t i = 0;
    while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i])))
        ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    double value = 0;
    bool digits = false;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) {
        value = value * 10 + (s[i++] - '0');
        digits = true;
    }
    if (i < s.size() && s[i] == '.') {
        ++i;
        double scale = 0.1;
        while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) {
            value += (s[i++] - '0') * scale;
            scale /= 10;
            digits = true;
        }
    }
    if (!digits) return 0;
    return negative ? -value : value;
}

std::string formatNumber(double v) {
    if (v == 0) return "0"; // also turns -0 into 0
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.15g", v);
    std::string text = buf;
    // %.15g turns to exponent form from 1e15 upwards and below 0.0001.
    if (text.find_first_of("eE") == std::string::npos) return text;
    // Very large or very small values: spell the digits out instead.
    std::snprintf(buf, sizeof buf, "%.15f", v);
    text = buf;
    if (text.find('.') != std::string::npos) {
        // The decimal point stops the trimming, so zeros of the whole part survive: 1e15 ends as
        // 1000000000000000.
        while (text.back() == '0')
            text.pop_back();
        if (text.back() == '.') text.pop_back();
    }
    return text;
}

void sortNumerically(std::vector<std::string>& v) {
    // Stable, so entries of equal value, such as "60" and "60.0", keep their order.
    std::stable_sort(v.begin(), v.end(), [](const std::string& a, const std::string& b) {
        return numericValue(a) < numericValue(b);
    });
}

bool containsNoCase(std::string_view hay, std::string_view needle) {
    auto it = std::search(hay.begin(), hay.end(), needle.begin(), needle.end(), [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) ==
               std::tolower(static_cast<unsigned char>(b));
    });
    // An empty needle counts as found even in empty text, where the search returns the end.
    return it != hay.end() || needle.empty();
}

} // namespace kelmo
