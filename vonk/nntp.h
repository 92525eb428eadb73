// The one connection to the news server: commands, status and data lines,
// time-out recovery, the article temporary file and raw transfers.
#pragma once

#include <cstdio>
#include <ctime>
#include <string>

namespace vonk {

extern char ser_line[512];
extern char last_command[512];
extern FILE *ser_rd_fp, *ser_wr_fp;
extern bool CompliantServer, listgroup_works, handling_timeout;
extern long body_pos, body_end, rawbytes;
extern char artname[20];
extern FILE* artfp;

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

// The header of the article being fetched, supplied by the header reader;
// until one exists, HEAD's lines are read here.
extern std::string headbuf;
extern long htype_body_start; // offset of the body in the article file
// where the body began when the article was fetched: the pager moves
// htype_body_start past a notes-style heading it hides
extern long fetched_body_start;

} // namespace vonk
