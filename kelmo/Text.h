// Text rules of the generator: the splits, number reading and number printing
// that every section builder relies on, kept exactly as the file format needs.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kelmo {

// Removes every occurrence of each character in `chars`.
std::string removeAll(std::string s, std::string_view chars);

// Removes every occurrence of the literal text `what`.
std::string removeText(std::string s, std::string_view what);

// Splits at every `sep`; empty fields at the end are dropped, so an empty
// text gives no field at all.
std::vector<std::string> split(const std::string& s, char sep);

// The leading decimal number of a text (sign, digits, optional fraction);
// a text without one counts as 0.
double numericValue(std::string_view s);

// Plain decimal, no exponent, no trailing zeros or point when whole.
std::string formatNumber(double v);

// Ascending by numeric value; equal values keep their order.
void sortNumerically(std::vector<std::string>& v);

bool containsNoCase(std::string_view hay, std::string_view needle);

} // namespace kelmo
