// The FTP control connection: host field, connect and greeting, command
// lines, single- and multi-line replies, Telnet option refusal, the urgent
// abort, and waits that keep the window alive.
//
// Results: a reply class 1..5 or 0 for success, -1 failure, -2 time-out,
// -3 control connection lost.
#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <sys/socket.h>
#include <sys/types.h>

namespace tarvo {

enum { R_FAIL = -1, R_TIMEOUT = -2, R_LOST = -3, R_DEST_LOST = -4, R_BOTH_LOST = -5, R_RETRY = -6 };
constexpr size_t REPLY_LINE_SIZE = 200;
constexpr size_t REPLY_SIZE = 500;

int parse_host_and_port(const std::string& text, std::string* host, int* port);
int open_control_connection(int pane, const std::string& host, int port);
int wait_for_input(int fd, int seconds, bool keep_interface);
ssize_t read_connection(int pane, int fd, char* buf, size_t size, int seconds, bool keep_interface);
ssize_t write_connection(int pane, int fd, const void* data, size_t length);
int read_reply_line(int pane, int fd, char* line, size_t capacity, int seconds,
                    bool keep_interface);
int get_ftp_reply(int pane, char* reply, size_t capacity, int* code, int seconds,
                  bool keep_interface);
int send_ftp_command(int pane, const std::string& command);
int send_urgent_abort(int pane);

// One command, one reply (see the table in the .cpp file).
int exchange_user(int pane, const std::string& user);
int exchange_pass(int pane, const std::string& password);
int exchange_acct(int pane, const std::string& account);
int exchange_syst(int pane, bool log_failure);
int exchange_type(int pane, int mode);
int exchange_pasv(int pane, std::string* address);
int exchange_port(int pane, const std::string& address);
int exchange_allo(int pane, long size);

// System calls repeated while they are interrupted.
int sys_accept(int fd, struct sockaddr* addr, socklen_t* len);
int sys_connect(int fd, const struct sockaddr* addr, socklen_t len);
int sys_open_read(const char* path, int flags);
int sys_open_create(const char* path, int flags, mode_t mode);
ssize_t sys_read(int fd, void* buf, size_t n);
ssize_t sys_send(int fd, const void* buf, size_t n, int flags);
pid_t sys_wait(int* status);
char* sys_fgets(char* buf, int size, FILE* f);

// Overwrites a text that held a secret before it is released.
void wipe(std::string& s);

} // namespace tarvo
