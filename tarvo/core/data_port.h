// Data connections: the listening port announced with PORT, the accept that
// takes only the control connection's peer, and the size a 150 reply names.
#pragma once
#include <string>

namespace tarvo {

// Listening socket, -1, or the PORT exchange's negative result.
int open_data_port(int pane);
// Data socket or -1; the listening socket is always closed.
int accept_data_connection(int pane, int listener, bool keep_interface = true);
// Bytes, or -1 when the reply names no size.
long long parse_transfer_size(const std::string& reply);
// Raises a socket buffer (SO_RCVBUF or SO_SNDBUF) to 32768 bytes; a larger
// one the kernel chose is kept.
void raise_socket_buffer(int fd, int option);

// Closes a descriptor when it goes out of scope.
class Fd {
  public:
    Fd() = default;
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() { reset(); }
    Fd(Fd&& o) noexcept : fd_(o.release()) {}
    Fd& operator=(Fd&& o) noexcept {
        if (this != &o) {
            reset();
            fd_ = o.release();
        }
        return *this;
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    int release() {
        int f = fd_;
        fd_ = -1;
        return f;
    }
    void reset(int fd = -1);
    explicit operator bool() const { return fd_ >= 0; }

  private:
    int fd_ = -1;
};

} // namespace tarvo
