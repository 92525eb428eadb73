// The 31 user preferences, their defaults and bounds, and the file .tarvorc
// in the home directory that keeps them.
#pragma once
#include <string>
#include <vector>

namespace tarvo {

// In table order (alphabetical), which is also the order of a new file.
enum PrefId {
    PREF_Add_To_Cache,
    PREF_Anonymous_Ftp_Password,
    PREF_Beep_When_Ops_Done,
    PREF_Diagnostics,
    PREF_Directory_Cache_Size,
    PREF_Enhance_Colors,
    PREF_Enter_Dir_Upon_Creation,
    PREF_Host_Cache_Size,
    PREF_Initial_Logfile_Name,
    PREF_Initial_Transfer_Mode,
    PREF_Initial_Wildcard_Mode,
    PREF_Inquire_On_Copy,
    PREF_Inquire_On_Delete,
    PREF_Inquire_On_Move,
    PREF_Inquire_On_Quote,
    PREF_Left_Auto_Local_Login,
    PREF_Max_Ftp_Retries,
    PREF_Max_Time_For_Ftp_Reply,
    PREF_Preserve_Vms_Ver_Nums,
    PREF_Print_Password_In_Debug,
    PREF_Quote_Cache_Size,
    PREF_Quote_Placeholder,
    PREF_Recursive_Delete_Enabled,
    PREF_Right_Auto_Local_Login,
    PREF_Sort_Caches,
    PREF_Sort_Long_Lists_By_Date,
    PREF_Store_Unique,
    PREF_Symbols_On_Dir_Entries,
    PREF_Use_Last_Dir_At_Login,
    PREF_User_Cache_Size,
    PREF_Wildcard_Cache_Size,
    NUM_PREFS
};

enum PrefKind { PREF_OPTION = 0, PREF_STRING = 1, PREF_INTEGER = 2 };

struct PrefChoice {
    const char* word;
    int value;
};

struct Preference {
    const char* name;
    PrefKind kind;
    const char* help;
    // option
    const char* default_word;
    std::vector<PrefChoice> choices;
    // string
    const char* default_text;
    // integer
    int default_int, minimum, maximum;

    int value;        // option or integer
    std::string text; // string
    int file_position;
};

// Both return what went wrong, empty when nothing did; the program cannot
// start without its preferences.  The table's own checks:
std::string initialize_prefs();
// Defaults, then the file; rewrites the file when anything was missing or
// rejected, and fails when that rewrite fails.
std::string read_prefs_from_file();
// 0, or -1 when the file cannot be written or a value is none of its
// option's choices.
int save_prefs();

std::string prefs_file_name();
Preference& pref(int id);
int pref_int(int id);
const std::string& pref_text(int id);
// Seconds to wait for a server's reply (Max Time For Ftp Reply).
int reply_time();
// The preference at a file/dialog position.
int pref_at_position(int position);
bool prefs_changed();
void set_prefs_changed();
// Dialog label and help topic: the name with each underscore as a blank.
std::string pref_label(int id);

} // namespace tarvo
