// Socket objects of the downloader and the network start-up object.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>
#include <sys/socket.h>

// The network stack needs no start-up on this system; the object keeps the
// result of the start-up call all the same (0 = started), for the code that
// asks for it.
class NetStartup {
public:
    NetStartup() = default;
    NetStartup(const NetStartup&) = delete;
    NetStartup& operator=(const NetStartup&) = delete;
    ~NetStartup() { Cleanup(); }

    bool Startup() {
        result_ = 0;
        started_ = true;
        return true;
    }
    void Cleanup() { started_ = false; }
    bool Started() const { return started_; }
    int Result() const { return result_; }

private:
    int result_ = 0;
    bool started_ = false;
};

// A blocking TCP or UDP socket with optional waits, in seconds, before
// sending and receiving. Host names and addresses may be IPv4 or IPv6: the
// socket is a dual-stack IPv6 socket where the system has IPv6, a plain IPv4
// one otherwise, and IPv4 peers are reported in their dotted form.
//
// Failures come back as results; LastError gives the system error number of
// the last failure (EINVAL for an address that does not parse or a name that
// does not resolve).
// Waits until `fd` is ready for `events` (POLLIN, POLLOUT) within
// `milliseconds`, waiting again for the time left after an interrupted wait;
// 0 when ready, otherwise the error (ETIMEDOUT when the time ran out).
int WaitForDescriptor(int fd, short events, int milliseconds);

class NetSocket {
public:
    static constexpr int kNoHandle = -1;
    static constexpr int kDefaultWaitSeconds = 15;
    static constexpr size_t kReceiveBlock = 8191;

    NetSocket() = default;
    // One object owns its descriptor: copies would close it twice.
    NetSocket(const NetSocket&) = delete;
    NetSocket& operator=(const NetSocket&) = delete;
    NetSocket(NetSocket&& other) noexcept;
    NetSocket& operator=(NetSocket&& other) noexcept;
    ~NetSocket();

    // A new TCP (or UDP) socket; an earlier one is closed first.
    bool Create(bool udp = false);
    // Binds to port on ip ("" = every local address).
    bool Bind(uint16_t port, std::string_view ip = {});
    // Connects to host:port, trying each address the name resolves to; the
    // connection attempt itself waits at most kDefaultWaitSeconds.
    bool Connect(std::string_view host, uint16_t port);
    void Close();
    // Sends all of data; each piece waits up to waitSeconds for room.
    bool Send(std::string_view data, int waitSeconds = kDefaultWaitSeconds);
    // Up to kReceiveBlock bytes once something arrives within waitSeconds;
    // false on time-out, on a closed peer (then PeerClosed() is true) and on
    // an error, with data empty.
    bool Receive(std::string& data, int waitSeconds = kDefaultWaitSeconds);
    bool Listen();
    // Takes over handle (closing the current one); returns the handle held.
    int Attach(std::optional<int> handle = std::nullopt);
    bool Accept(NetSocket& other);
    // Result of sendto: bytes sent, or -1; 0 when host does not resolve.
    long SendTo(std::string_view data, std::string_view host, uint16_t port);
    std::string ReceiveFrom(std::string& ip, uint16_t& port, int waitSeconds = kDefaultWaitSeconds);
    bool LocalAddress(std::string& ip, uint16_t& port) const;
    bool PeerAddress(std::string& ip, uint16_t& port) const;
    bool SetBroadcast();
    int LastError() const { return lastError_; }

    // Waits up to milliseconds for something to read (or the peer's close);
    // the downloader waits in slices so that it can see a cancel.
    bool WaitReadable(int milliseconds);
    // True when the last Receive ended because the peer closed its side.
    bool PeerClosed() const { return peerClosed_; }
    bool IsConnected() const;
    int Handle() const { return handle_; }

private:
    bool Fail(int error);
    bool WaitFor(short events, int milliseconds);
    struct Address {
        sockaddr_storage storage{};
        socklen_t length = 0;
        const sockaddr* get() const { return reinterpret_cast<const sockaddr*>(&storage); }
    };
    // The addresses of host in this socket's family (IPv4 ones mapped for
    // a dual-stack socket); empty and EINVAL when there is none.
    std::vector<Address> Resolve(std::string_view host, uint16_t port, bool numericOnly);
    bool ConnectOne(const Address& address);
    bool Reopen();
    bool AddressOf(int (*query)(int, sockaddr*, socklen_t*), std::string& ip, uint16_t& port) const;

    int handle_ = kNoHandle;
    int family_ = 0;
    int type_ = 0;
    bool peerClosed_ = false;
    // The local address of the last Bind, for a new socket when Connect
    // goes on to a name's next address.
    std::optional<Address> bound_;
    mutable int lastError_ = 0;
};
