// The help topics of the client and their texts.  A text is a list of
// lines: a line that is a single newline starts a new paragraph, the others
// are pieces of running text.
#pragma once
#include <string>
#include <vector>

namespace tarvo {

using HelpLines = std::vector<std::string>;

// The text of a topic; empty for a topic the client does not know.
HelpLines help_lines(const std::string& topic);
// Every topic with a text of its own, in table order.
std::vector<std::string> help_topics();
// The lines joined in order, with a blank after each line whose last
// character is not white space.
std::string join_help_lines(const HelpLines& lines);

} // namespace tarvo
