// Short authors and subjects for the fixed-width columns of article lists,
// reply-prefix recognition and the progress spinner of long header fetches.
#pragma once

#include <string>

namespace vonk {

// the display name of a From text; empty when it has none
std::string extract_name(const std::string& from);
std::string compress_name(const std::string& name, int max);
std::string compress_address(const std::string& addr, int max);
// the author of a From text for a column of exactly `width` characters
std::string compress_from_text(const std::string& from, int width);
// where the subject proper starts after its reply prefixes
const char* get_subject_start(const char* s);
// a subject for a column of at most `width` characters; `marked` puts the
// ">" of a reply, a later article of its thread or one not visible in front
std::string compress_subj_text(const std::string& subject, bool marked, int width);

// The spinner shown while the reader works.  A fresh one is not spinning.
struct SpinnerState {
    int spin_level = 0;   // the nested setspin calls that asked for it
    int spin_mode = 0;    // 0 off, 2 dots, 3 a turning bar in the background
    int spin_count = 0;   // the spin calls so far
    int spin_place = 0;   // the bar's position
    char spin_char = ' '; // what is put back where the bar turned
};
SpinnerState& spinner_state();
void setspin(int how);
void spin(int every);
bool inbackground();

} // namespace vonk
