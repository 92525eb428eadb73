// Local-file services of the transfer code and the in-place string sort.
#pragma once
#include <optional>
#include <string>
#include <vector>

namespace tarvo {

bool ensure_local_writable(int pane, const std::string& path);
std::optional<std::string> unique_local_name(const std::string& path);
void sort_strings(std::vector<std::string>& array, size_t count,
                  int (*compare)(const std::string&, const std::string&));

} // namespace tarvo
