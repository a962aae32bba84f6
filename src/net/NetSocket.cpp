/*
 * Wraps a POSIX socket descriptor in an object that owns it. The object first tries a dual-stack
 * IPv6 socket and falls back to IPv4. Each system failure becomes a false result, with the error
 * number kept in lastError_ through Fail. Host names go through Resolve, which maps IPv4 results
 * into IPv6 form for a dual-stack socket, and Bind, Connect and SendTo all use it. Send, Receive
 * and ReceiveFrom first wait with poll through WaitForDescriptor and then call the system with
 * MSG_DONTWAIT, so only the wait can block. Connect needs a handle from Create or Attach, and
 * Reopen relies on bound_, which Bind sets and Close clears.
 */
#include "net/NetSocket.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <utility>

namespace {

// Waits are given in seconds; a day is the longest one taken as it stands.
int SecondsToMilliseconds(int seconds) { return std::clamp(seconds, 0, 24 * 3600) * 1000; }

// The socket is close-on-exec so the descriptor is not inherited across exec. The result is -1
// with errno set on failure, which Create and Reopen read.
int NewSocket(int family, int type) {
    const int fd = socket(family, type | SOCK_CLOEXEC, 0);
    if (fd >= 0 && family == AF_INET6) {
        // One socket serves IPv6 and IPv4 peers (as mapped addresses).
        const int no = 0;
        // With IPV6_V6ONLY off, an IPv4 peer appears as ::ffff:a.b.c.d. Resolve builds that form
        // and AddressText prints it back in dotted form.
        setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &no, sizeof no);
    }
    return fd;
}

// The dotted form for IPv4 peers, mapped ones included; IPv6 text otherwise.
void AddressText(const sockaddr_storage& address, std::string& ip, uint16_t& port) {
    // The buffer is zero-filled so ip ends up empty for any family other than IPv4 or IPv6;
    // INET6_ADDRSTRLEN fits either text form.
    char text[INET6_ADDRSTRLEN] = {};
    if (address.ss_family == AF_INET) {
        const auto& in = reinterpret_cast<const sockaddr_in&>(address);
        inet_ntop(AF_INET, &in.sin_addr, text, sizeof text);
        port = ntohs(in.sin_port);
    } else if (address.ss_family == AF_INET6) {
        const auto& in6 = reinterpret_cast<const sockaddr_in6&>(address);
        if (IN6_IS_ADDR_V4MAPPED(&in6.sin6_addr))
            inet_ntop(AF_INET, &in6.sin6_addr.s6_addr[12], text, sizeof text);
        else
            inet_ntop(AF_INET6, &in6.sin6_addr, text, sizeof text);
        port = ntohs(in6.sin6_port);
    } else {
        port = 0;
    }
    ip = text;
}

}  // namespace

// This object starts from the default members with no handle, so the Close inside the assignment
// has nothing to close.
NetSocket::NetSocket(NetSocket&& other) noexcept { *this = std::move(other); }

NetSocket& NetSocket::operator=(NetSocket&& other) noexcept {
    if (this != &other) {
        // Closes this object's own descriptor before taking the other's. std::exchange leaves
        // other with kNoHandle, so its destructor closes nothing.
        Close();
        handle_ = std::exchange(other.handle_, kNoHandle);
        family_ = other.family_;
        type_ = other.type_;
        bound_ = std::exchange(other.bound_, std::nullopt);
        lastError_ = other.lastError_;
    }
    return *this;
}

NetSocket::~NetSocket() { Close(); }

bool NetSocket::Fail(int error) {
    lastError_ = error;
    return false;
}

bool NetSocket::Create(bool udp) {
    Close();
    type_ = udp ? SOCK_DGRAM : SOCK_STREAM;
    // The IPv4 fallback is taken only when the system refuses AF_INET6. family_ then decides how
    // Resolve and Bind build addresses.
    family_ = AF_INET6;
    handle_ = NewSocket(family_, type_);
    if (handle_ < 0) {
        family_ = AF_INET;
        handle_ = NewSocket(family_, type_);
    }
    if (handle_ < 0) {
        handle_ = kNoHandle;
        return Fail(errno);
    }
    return true;
}

std::vector<NetSocket::Address> NetSocket::Resolve(std::string_view host, uint16_t port, bool numericOnly) {
    std::vector<Address> found;
    // Strips the brackets of a bracketed IPv6 literal, so [::1] becomes ::1; the size check keeps
    // [] itself unchanged.
    if (host.size() > 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
    // An embedded NUL would cut the name short once it is passed as a C string, so such a name is
    // refused with EINVAL.
    if (host.empty() || host.find('\0') != std::string_view::npos) {
        lastError_ = EINVAL;
        return found;
    }
    addrinfo hints{};
    // An IPv4-only socket asks only for IPv4 results; otherwise both families come back and IPv4
    // ones are mapped below.
    hints.ai_family = family_ == AF_INET ? AF_INET : AF_UNSPEC;
    hints.ai_socktype = type_ ? type_ : SOCK_STREAM;
    // The port is always passed as digits, hence AI_NUMERICSERV. numericOnly, which Bind uses,
    // also rules out a name lookup.
    hints.ai_flags = AI_NUMERICSERV | (numericOnly ? AI_NUMERICHOST : 0);
    addrinfo* list = nullptr;
    // Any getaddrinfo failure is reported as EINVAL, not as its own EAI code.
    if (getaddrinfo(std::string(host).c_str(), std::to_string(port).c_str(), &hints, &list) != 0 || !list) {
        lastError_ = EINVAL;
        return found;
    }
    for (const addrinfo* entry = list; entry; entry = entry->ai_next) {
        Address address;
        if (entry->ai_family == family_) {
            std::memcpy(&address.storage, entry->ai_addr, entry->ai_addrlen);
            address.length = entry->ai_addrlen;
        } else if (entry->ai_family == AF_INET && family_ == AF_INET6) {
            const auto* in = reinterpret_cast<const sockaddr_in*>(entry->ai_addr);
            auto& in6 = reinterpret_cast<sockaddr_in6&>(address.storage);
            in6.sin6_family = AF_INET6;
            in6.sin6_port = in->sin_port;
            in6.sin6_addr.s6_addr[10] = 0xff;
            in6.sin6_addr.s6_addr[11] = 0xff;
            std::memcpy(&in6.sin6_addr.s6_addr[12], &in->sin_addr, 4);
            address.length = sizeof in6;
        } else {
            // Entries in any other family are skipped, and so is every entry while family_ is
            // still 0 before Create.
            continue;
        }
        found.push_back(address);
    }
    freeaddrinfo(list);
    if (found.empty()) lastError_ = EINVAL;
    return found;
}

bool NetSocket::Bind(uint16_t port, std::string_view ip) {
    if (handle_ < 0) return Fail(EBADF);
    Address address;
    // An empty ip binds the wildcard of the socket's own family; on a dual-stack socket
    // in6addr_any also takes IPv4 traffic.
    if (ip.empty()) {
        if (family_ == AF_INET6) {
            auto& in6 = reinterpret_cast<sockaddr_in6&>(address.storage);
            in6.sin6_family = AF_INET6;
            in6.sin6_addr = in6addr_any;
            in6.sin6_port = htons(port);
            address.length = sizeof in6;
        } else {
            auto& in = reinterpret_cast<sockaddr_in&>(address.storage);
            in.sin_family = AF_INET;
            in.sin_addr.s_addr = htonl(INADDR_ANY);
            in.sin_port = htons(port);
            address.length = sizeof in;
        }
    } else {
        // Only numeric addresses are accepted here, and when there are several results the first
        // is used.
        const std::vector<Address> found = Resolve(ip, port, true);
        if (found.empty()) return false;
        address = found.front();
    }
    if (bind(handle_, address.get(), address.length) != 0) return Fail(errno);
    // Kept so Reopen can bind a replacement socket to the same local address.
    bound_ = address;
    return true;
}

int WaitForDescriptor(int fd, short events, int milliseconds) {
    using Clock = std::chrono::steady_clock;
    // One deadline covers the whole wait: after EINTR, poll runs again with only the time left,
    // never below 0.
    const auto deadline = Clock::now() + std::chrono::milliseconds(std::max(milliseconds, 0));
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        pollfd entry{fd, events, 0};
        const int rc = poll(&entry, 1, static_cast<int>(std::max<long long>(left, 0)));
        // poll also reports an error or hang-up as ready, so 0 can mean the next call fails and
        // reports the real error.
        if (rc > 0) return 0;
        if (rc == 0) return ETIMEDOUT;
        if (errno != EINTR) return errno;
    }
}

bool NetSocket::WaitFor(short events, int milliseconds) {
    const int error = WaitForDescriptor(handle_, events, milliseconds);
    return error == 0 || Fail(error);
}

bool NetSocket::WaitReadable(int milliseconds) {
    if (handle_ < 0) return Fail(EBADF);
    return WaitFor(POLLIN, milliseconds);
}

bool NetSocket::ConnectOne(const Address& address) {
    const int flags = fcntl(handle_, F_GETFL);
    // Non-blocking mode makes connect return EINPROGRESS at once, so the wait is bounded by
    // kDefaultWaitSeconds rather than the system's connect time-out.
    fcntl(handle_, F_SETFL, flags | O_NONBLOCK);
    bool connected = connect(handle_, address.get(), address.length) == 0;
    int error = connected ? 0 : errno;
    if (!connected && error == EINPROGRESS) {
        if (WaitFor(POLLOUT, SecondsToMilliseconds(kDefaultWaitSeconds))) {
            socklen_t length = sizeof error;
            // Once the socket is writable, SO_ERROR holds the outcome of the attempt: 0 when
            // connected, else its error number.
            getsockopt(handle_, SOL_SOCKET, SO_ERROR, &error, &length);
            connected = error == 0;
        } else {
            // WaitFor has already stored the wait's error, ETIMEDOUT when the time ran out.
            error = lastError_;
        }
    }
    // The original flags are restored on every path, so the socket is left in the mode it had
    // before.
    fcntl(handle_, F_SETFL, flags);
    return connected || Fail(error);
}

// A socket whose connection attempt failed is not used again: a fresh one
// of the same kind takes its descriptor number, bound as the old one was.
bool NetSocket::Reopen() {
    const int fd = NewSocket(family_, type_);
    if (fd < 0) return Fail(errno);
    if (bound_ && bind(fd, bound_->get(), bound_->length) != 0) {
        const int error = errno;
        close(fd);
        return Fail(error);
    }
    const bool moved = dup3(fd, handle_, O_CLOEXEC) >= 0;
    const int error = errno;
    close(fd);
    return moved || Fail(error);
}

bool NetSocket::Connect(std::string_view host, uint16_t port) {
    if (handle_ < 0) return Fail(EBADF);
    const std::vector<Address> found = Resolve(host, port, false);
    // Addresses are tried in resolver order, and the first success ends the loop. With no address
    // Resolve has set EINVAL; otherwise the last attempt's error stands.
    for (size_t i = 0; i < found.size(); ++i) {
        if (i > 0 && !Reopen()) return false;
        if (ConnectOne(found[i])) return true;
    }
    return false;
}

void NetSocket::Close() {
    // Resets bound_ and peerClosed_ but keeps family_, type_ and lastError_.
    if (handle_ >= 0) close(handle_);
    handle_ = kNoHandle;
    bound_.reset();
    peerClosed_ = false;
}

bool NetSocket::Send(std::string_view data, int waitSeconds) {
    if (handle_ < 0) return Fail(EBADF);
    while (!data.empty()) {
        // Each piece gets the full waitSeconds, so a whole Send can take longer than that.
        if (!WaitFor(POLLOUT, SecondsToMilliseconds(waitSeconds))) return false;
        // MSG_NOSIGNAL turns a closed peer into an EPIPE error instead of a SIGPIPE signal. A
        // partial send leaves the rest for the next turn: of 10000 bytes, if 6000 go, 4000 remain.
        const ssize_t sent = send(handle_, data.data(), data.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (sent < 1) {
            // EAGAIN and EINTR go back to waiting, and a return of 0 counts as EPIPE.
            if (sent < 0 && (errno == EAGAIN || errno == EINTR)) continue;
            return Fail(sent < 0 ? errno : EPIPE);
        }
        data.remove_prefix(static_cast<size_t>(sent));
    }
    return true;
}

bool NetSocket::Receive(std::string& data, int waitSeconds) {
    data.clear();
    peerClosed_ = false;
    if (handle_ < 0) return Fail(EBADF);
    if (!WaitFor(POLLIN, SecondsToMilliseconds(waitSeconds))) return false;
    char buffer[kReceiveBlock];
    const ssize_t count = recv(handle_, buffer, sizeof buffer, MSG_DONTWAIT);
    // A read of 0 bytes is the peer's orderly close; LastError then reads 0, which sets it apart
    // from a real error.
    if (count == 0) {
        peerClosed_ = true;
        return Fail(0);
    }
    if (count < 0) return Fail(errno);
    data.assign(buffer, static_cast<size_t>(count));
    return true;
}

bool NetSocket::Listen() {
    if (handle_ < 0) return Fail(EBADF);
    return listen(handle_, 5) == 0 || Fail(errno);
}

int NetSocket::Attach(std::optional<int> handle) {
    if (handle) {
        Close();
        // Without an argument nothing changes and only the held handle is returned; a negative
        // handle is stored as kNoHandle.
        handle_ = *handle < 0 ? kNoHandle : *handle;
        sockaddr_storage address{};
        socklen_t length = sizeof address;
        // family_ and type_ are read back from the descriptor so Resolve and Reopen match it, and
        // are 0 when the query fails. bound_ stays empty after the Close.
        family_ = handle_ >= 0 && getsockname(handle_, reinterpret_cast<sockaddr*>(&address), &length) == 0
                      ? address.ss_family
                      : 0;
        int type = 0;
        length = sizeof type;
        type_ = handle_ >= 0 && getsockopt(handle_, SOL_SOCKET, SO_TYPE, &type, &length) == 0 ? type : 0;
    }
    return handle_;
}

bool NetSocket::Accept(NetSocket& other) {
    if (handle_ < 0) return Fail(EBADF);
    const int fd = accept4(handle_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) return Fail(errno);
    // other closes any socket it held and takes ownership of fd.
    other.Attach(fd);
    return true;
}

long NetSocket::SendTo(std::string_view data, std::string_view host, uint16_t port) {
    if (handle_ < 0) return Fail(EBADF);
    const std::vector<Address> found = Resolve(host, port, false);
    // Only the first resolved address is used, and no wait comes before sendto.
    if (found.empty()) return 0;
    const ssize_t sent =
        sendto(handle_, data.data(), data.size(), MSG_NOSIGNAL, found.front().get(), found.front().length);
    if (sent < 0) lastError_ = errno;
    return static_cast<long>(sent);
}

std::string NetSocket::ReceiveFrom(std::string& ip, uint16_t& port, int waitSeconds) {
    // ip and port are set only when a datagram arrives, so an empty result with a non-empty ip is
    // an empty datagram rather than a failure.
    ip.clear();
    port = 0;
    if (handle_ < 0) {
        Fail(EBADF);
        return {};
    }
    if (!WaitFor(POLLIN, SecondsToMilliseconds(waitSeconds))) return {};
    char buffer[kReceiveBlock];
    sockaddr_storage peer{};
    socklen_t length = sizeof peer;
    const ssize_t count =
        recvfrom(handle_, buffer, sizeof buffer, MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&peer), &length);
    if (count < 0) {
        Fail(errno);
        return {};
    }
    AddressText(peer, ip, port);
    return std::string(buffer, static_cast<size_t>(count));
}

// query is getsockname or getpeername. lastError_ is mutable so these const calls can still record
// the error.
bool NetSocket::AddressOf(int (*query)(int, sockaddr*, socklen_t*), std::string& ip, uint16_t& port) const {
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    if (handle_ < 0 || query(handle_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        lastError_ = handle_ < 0 ? EBADF : errno;
        ip.clear();
        port = 0;
        return false;
    }
    AddressText(address, ip, port);
    return true;
}

bool NetSocket::LocalAddress(std::string& ip, uint16_t& port) const { return AddressOf(getsockname, ip, port); }

bool NetSocket::PeerAddress(std::string& ip, uint16_t& port) const { return AddressOf(getpeername, ip, port); }

bool NetSocket::SetBroadcast() {
    if (handle_ < 0) return Fail(EBADF);
    const int yes = 1;
    return setsockopt(handle_, SOL_SOCKET, SO_BROADCAST, &yes, sizeof yes) == 0 || Fail(errno);
}

bool NetSocket::IsConnected() const {
    std::string ip;
    uint16_t port = 0;
    const int saved = lastError_;
    // getpeername succeeds only on a connected socket. lastError_ is restored afterwards so this
    // query does not replace the last real failure.
    const bool connected = PeerAddress(ip, port);
    lastError_ = saved;
    return connected;
}
