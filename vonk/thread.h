// Threading by References: the Message-ID table, placeholders for articles
// known only from a References line, and the linking and merging of trees.
#pragma once

#include "cache.h"

#include <string>

namespace vonk {

enum : uint16_t {
    auto_kill_subthread = 0x0001,
    auto_kill_thread = 0x0002,
    auto_select_subthread = 0x0004,
    auto_select_thread = 0x0010,
};

// What threading an article leaves for the next step.  A fresh one is no
// article threaded.
struct ThreadingState {
    std::string references;               // the References text of the article being threaded
    subject_rec* fake_had_subj = nullptr; // the subject of the stand-in the article replaced
    // the KILL file's remembered actions changed: 1 by a command, 2 taken
    // over from a stand-in
    int localkf_changes = 0;
};
ThreadingState& threading_state();

// the Message-ID table: created by thread_open, emptied by thread_close
void msgid_table_open();
void msgid_table_close();
size_t msgid_count();
// every record of the Message-ID table, in no particular order
void each_msgid(void (*visit)(art_ref a, void* ctx), void* ctx);
// everything after the first "@" in lower case
void normalise_msgid(std::string& id);
void normalise_msgid(char* id);

art_ref allocate_article(art_num n);
art_ref get_article(std::string_view msgid);
art_ref find_article(std::string_view msgid); // 0 when unknown
// enters the record under its own Message-ID (the key views that text)
void enter_msgid(art_ref a);
// drops the record's entry before its Message-ID text changes
void forget_msgid(art_ref a);
bool valid_article(art_ref a);
void thread_article(art_ref a);
// `start` at a "<", `end` at the candidate's last character, which may be
// mended into ">"; the closing ">" or null
char* valid_message_id(char* start, char* end);
void merge_threads(subject_rec* keep, subject_rec* absorb);
void link_child(art_ref a);
void unlink_child(art_ref a);

} // namespace vonk
