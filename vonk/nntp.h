// The one connection to the news server: commands, status and data lines,
// time-out recovery, the article temporary file and raw transfers.
#pragma once

#include <cstdio>
#include <ctime>
#include <string>

namespace vonk {

// The connection's state: its streams, the last line and command, what the
// server can do, and the article file a body is copied into. A fresh one has
// no connection (whoever replaces it closes the old streams first).
struct ServerState {
    char ser_line[512] = {};       // the last line the server sent
    char last_command[512] = {};   // the last command sent, for a time-out's replay
    FILE* ser_rd_fp = nullptr;     // the stream the server is read from
    FILE* ser_wr_fp = nullptr;     // the stream commands are written to
    bool CompliantServer = false;  // the server took XMODE READER: XDATE and XLISTGROUP are sent
    bool listgroup_works = true;   // LISTGROUP is known to the server
    bool handling_timeout = false; // a time-out is being recovered from: no replay
    long body_pos = -1;            // where the body is being read in the article file, -1: none
    long body_end = 0;             // how far the body is copied into the article file
    long rawbytes = -1;            // bytes left of a raw transfer, -1: none
    char artname[20] = {};         // the article file's name in the private directory
    FILE* artfp = nullptr;         // the article file, made once and emptied for each article
    std::string headbuf;           // the header of the article being fetched
    long htype_body_start = 0;     // offset of the body in the article file
    // where the body began when the article was fetched: the pager moves
    // htype_body_start past a notes-style heading it hides
    long fetched_body_start = 0;
    std::string server_name;        // the server connected to
    bool body_outstanding = false;  // a BODY sent right behind a HEAD whose reply is not read yet
    bool awaiting_greeting = false; // the connection's first line, which answers no command, is due
    // the file was last flushed by the copy itself at body_end and nothing has
    // moved it since: a seek there would make glibc reread the block
    bool written_to_end = false;
    bool body_at_line_start = true; // the body's copy stopped at the start of a line
    // where the piece nntp_copybody wrote last lies in its buffer and in the
    // file, so that a reader at the end of the body takes its line from memory
    const char* copied_text = nullptr;
    long copied_at = -1;
};
ServerState& server_state();

int nntp_connect(int startup);
int server_init(const char* name);
int get_tcp_socket(const char* name);
// the reading stream of connection s (closing it closes s)
FILE* nntp_reading_stream(int s);
void nntp_command(const char* text);
char nntp_check(bool fatal);
int nntp_gets(char* buffer, int size);
void nntp_close(bool send_quit);
void nntp_cleanup();
char nntp_handle_auth_err(bool fatal);
char nntp_handle_timeout(bool fatal);
// ends the program for the server's sake: the open group's marks are folded
// back and a changed .newsrc is written first
[[noreturn]] void server_end();

bool nntp_group(const char* name, int row);
bool nntp_header(long n);
long nntp_stat_id(const char* msgid);
FILE* nntp_body(long n);
FILE* nntp_article(long n);
int nntp_copybody(char* buffer, int size, long offset);
int nntp_finishbody(int mode);
int nntp_seekart(long offset);
long nntp_tellart();
char* nntp_readart(char* buffer, int size);
long nntp_artsize();
const char* nntp_artname();
time_t nntp_time();
bool nntp_newgroups(time_t t);
bool nntp_listgroup();
int nntp_list(const char* type, const char* arg, int len);
long nntp_readcheck();
int nntp_read(char* buffer, long len);

// the 14-digit UTC time of a date reply ("111 YYYYMMDDhhmmss"); -1 when the
// reply is not one or the date is not valid
time_t parse_date_reply(const char* line);
// a data line of a listing: the terminating "." (or ".\r")
bool nntp_at_end(const char* line);
// One whole data line of a listing (CR LF removed, a leading dot taken
// off); false at the listing's end.
bool nntp_data_line(std::string& line);

// The header of the article being fetched (headbuf) is supplied by the
// header reader; until one exists, HEAD's lines are read here.

} // namespace vonk
