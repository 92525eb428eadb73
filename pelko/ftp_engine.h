// The client side of FTP over one control connection at a time, passive data
// connections only, and the forked children that move the files.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <sys/types.h>

struct SiteRecord;

constexpr int kFtpBufferSize = 8192;
constexpr int kFtpReplyLineSize = 256;
// The children move data in blocks of this size: with blocks of 8 KiB the
// system calls per byte, not the network, set the pace on fast links.
constexpr std::size_t kFtpTransferBlock = 128 * 1024;
// Every wait on the control connection is bounded by this many seconds.
constexpr unsigned kFtpStepSeconds = 30;

struct FtpConnection {
    char* fill = nullptr;   // where the next read of the socket stores data
    char* cursor = nullptr; // first byte not yet handed out as a line
    int socket = -1;
    int unread = 0;
    int freeSpace = kFtpBufferSize;
    char buffer[kFtpBufferSize] = {};
    // The last line read, NUL-terminated, with its line end; after a
    // multi-line reply the final line.
    char replyLine[kFtpReplyLineSize] = {};
    // Set once a read on it failed or timed out: nothing more is waited for
    // on it, not even the reply to QUIT.
    bool dead = false;
};

// The connection in the module slot, or none.
FtpConnection* FtpCurrent();

bool FtpConnect(const std::string& host, int port, FILE* messages);
bool FtpLogin(const std::string& user, const std::string& password, FILE* messages);
bool FtpCwd(const std::string& dir);
bool FtpMkdir(const std::string& name);
bool FtpRmdir(const std::string& name);
bool FtpDelete(const std::string& name);
bool FtpRename(const std::string& from, const std::string& to);
bool FtpPwd(SiteRecord& site);
bool FtpSize(const std::string& name, std::int64_t& size);
bool FtpSite(const std::string& text, FILE* messages);
int FtpPassive();
// "type %c" and "pasv" sent together, each reply read in turn: the round
// trip saved counts for every small file of a tree. -1 when either fails.
int FtpTypedPassive(char type);
// Stores the listing in the file at path. On failure `failure` (when given)
// says why in a status line: the server's refusal, or "Listing incomplete"
// for one that broke off after it had begun.
bool FtpList(const std::string& path, const char* argument, std::string* failure = nullptr);
// Called about every tenth of a second while the parent waits on the
// network, so the window can repaint; never in a transfer child.
void FtpSetWaitHook(void (*hook)(void*), void* data);
// The current connection is not to be waited on any more (its transfer
// child was killed in the middle of an exchange).
void FtpMarkDead();
bool FtpAbort();
void FtpQuit(FtpConnection* connection);
void FtpClose();

bool FtpCommand(const std::string& text, char expected, FILE* messages);
// Whether a command of this text would be sent at all: one that holds a
// line end or is longer than a reply line is refused without a word to the
// server.
bool FtpCommandFits(const std::string& text);
bool FtpGetReply(char expected, FILE* messages);
int FtpReadLine(char* destination, int capacity);
bool ParsePwd(const char* replyLine, SiteRecord& site);
// The data port named by a PASV reply line; false when it names none.
bool ParsePasv(const char* replyLine, int& port);
void AlarmHandler(int);

// Transfers. Each forks a child that runs the commands of the transfer on the
// inherited control connection and reports through the returned pipe (read
// end), one 32-bit word at a time; -1 when no child could be started.
enum : std::int32_t {
    kWordNotStarted = -1,
    kWordDone = -2,
    kWordBadEnd = -3,
    // The local file could not be opened or written; the next word is the
    // errno value. What reached the file stays there.
    kWordLocalError = -4,
    // The server refused a command of the transfer (RETR, STOR): the next
    // word is a length and that many bytes the server's reply line follow.
    // Only this file is lost; the connection is in step for the next one.
    kWordRefused = -5,
    // The server refused REST: the file is fetched again from its start,
    // and what the local file held is replaced.
    kWordRestarted = -6,
    // The control connection is gone (the server closed it): nothing was
    // moved, and the parent's copy of the connection is gone as well.
    kWordLost = -7,
};
int FtpRetrieve(const std::string& localPath, const std::string& remoteName, char type);
int FtpResume(const std::string& localPath, const std::string& remoteName, std::int64_t offset,
              char type);
int FtpStore(const std::string& localPath, const std::string& remoteName, char type);
// The process id of the transfer child started last (0 for none).
pid_t FtpLastChild();
// Stop: kills and reaps the running child first, so that it no longer
// shares the control connection, closes the pipe, then sends ABOR.
bool FtpStopTransfer(int pipeFd);
// Reaps finished children without blocking.
void FtpReapChildren();
