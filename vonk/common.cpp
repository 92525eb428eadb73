// Shared reader state and the defaults of later modules' entry points.
#include "common.h"

namespace vonk {

std::string ngname, ngdir;
bool doing_ng = false, in_ng = false;
art_num art = 0;
long toread_count = 0;
bool art_unread = false, art_selected = false, selected_only = false;
long selected_count = 0, selected_threads = 0, dmcount = 0;
std::string savedest;
long savefrom = 0;
std::string extractprog, extractdest;
long perform_cnt = 0;
bool perform_one_line = false;
std::string lastpat;
int art_srch_scope = 0;
bool art_srch_doread = false;
std::string art_srchhdr;
char mode = 'i';
bool active_file_open = false, use_runback = false, rc_changed = false;
std::string lockname;
int mailcount = 0;
std::vector<std::string> ngtodo;
bool emptyOnly = false;
UpperHooks upper;

void setngtodo(const char* pattern) {
    if (upper.setngtodo) {
        upper.setngtodo(pattern);
        return;
    }
    if (ngtodo.size() < 512) ngtodo.emplace_back(pattern);
}

} // namespace vonk
