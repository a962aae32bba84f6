// NetSocket over the loopback interface.
#include "net/NetSocket.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>

namespace {

// A listening socket on a loopback address at a port the system picks.
uint16_t ListenOnLoopback(NetSocket& listener, const char* ip = "127.0.0.1") {
    EXPECT_TRUE(listener.Create());
    // Port 0 lets the system choose, and LocalAddress is how the caller learns the chosen port.
    EXPECT_TRUE(listener.Bind(0, ip));
    EXPECT_TRUE(listener.Listen());
    std::string boundIp;
    uint16_t port = 0;
    EXPECT_TRUE(listener.LocalAddress(boundIp, port));
    EXPECT_EQ(boundIp, ip);
    return port;
}

TEST(NetSocket, FreshObjectHoldsNoSocket) {
    NetSocket socket;
    // A fresh object holds no handle, and Close on it leaves the handle at kNoHandle.
    EXPECT_EQ(socket.Attach(), NetSocket::kNoHandle);
    socket.Close();
    EXPECT_EQ(socket.Handle(), NetSocket::kNoHandle);
    EXPECT_FALSE(socket.IsConnected());
    std::string data = "old";
    // Receive with no socket returns false, empties the output and sets LastError to EBADF.
    EXPECT_FALSE(socket.Receive(data, 0));
    EXPECT_TRUE(data.empty());
    EXPECT_EQ(socket.LastError(), EBADF);
}

TEST(NetSocket, TcpExchangeOverLoopback) {
    NetSocket listener;
    const uint16_t port = ListenOnLoopback(listener);

    NetSocket client;
    ASSERT_TRUE(client.Create());
    ASSERT_TRUE(client.Bind(0));
    ASSERT_TRUE(client.Connect("127.0.0.1", port));
    NetSocket server;
    // Accept hands the connection to a separate NetSocket.
    ASSERT_TRUE(listener.Accept(server));
    EXPECT_TRUE(client.IsConnected());

    std::string ip;
    uint16_t peerPort = 0;
    ASSERT_TRUE(client.PeerAddress(ip, peerPort));
    EXPECT_EQ(ip, "127.0.0.1");
    EXPECT_EQ(peerPort, port);

    // Nothing to read: false once the wait is over.
    std::string data;
    const auto before = std::chrono::steady_clock::now();
    // With an argument of 1 and nothing sent, Receive waits at least 900 ms before returning
    // false.
    EXPECT_FALSE(server.Receive(data, 1));
    EXPECT_GE(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(900));
    EXPECT_FALSE(server.PeerClosed());

    // A large send arrives in blocks of at most 8191 bytes.
    const std::string sent(20000, 'x');
    ASSERT_TRUE(client.Send(sent));
    std::string got;
    // One Receive returns at most kReceiveBlock bytes, so 20000 bytes need several calls.
    while (got.size() < sent.size()) {
        ASSERT_TRUE(server.Receive(data, 5));
        EXPECT_LE(data.size(), NetSocket::kReceiveBlock);
        got += data;
    }
    EXPECT_EQ(got, sent);

    // The peer's close ends receiving with empty data.
    client.Close();
    EXPECT_FALSE(server.Receive(data, 5));
    EXPECT_TRUE(data.empty());
    EXPECT_TRUE(server.PeerClosed());
    // Sending to a closed peer fails instead of raising a signal.
    bool sendFailed = false;
    // Early sends can still land in kernel buffers after the peer closes, so up to 50 sends of 64
    // KiB run until one fails.
    for (int i = 0; i < 50 && !sendFailed; ++i) sendFailed = !server.Send(std::string(65536, 'y'), 1);
    EXPECT_TRUE(sendFailed);
}

TEST(NetSocket, ConnectFailures) {
    NetSocket socket;
    ASSERT_TRUE(socket.Create());
    EXPECT_FALSE(socket.Connect("no-such-host.invalid", 80));
    // An unresolvable name and an empty host both report EINVAL.
    EXPECT_EQ(socket.LastError(), EINVAL);
    EXPECT_FALSE(socket.Connect("", 80));
    EXPECT_EQ(socket.LastError(), EINVAL);

    // A port nobody listens on.
    NetSocket listener;
    const uint16_t port = ListenOnLoopback(listener);
    // Closing the listener leaves its port unserved, so connecting there is refused.
    listener.Close();
    // A new Create follows each failed attempt, so every connect starts on a fresh socket.
    ASSERT_TRUE(socket.Create());
    EXPECT_FALSE(socket.Connect("127.0.0.1", port));
    EXPECT_EQ(socket.LastError(), ECONNREFUSED);

    ASSERT_TRUE(socket.Create());
    EXPECT_FALSE(socket.Bind(0, "not-an-address"));
    EXPECT_EQ(socket.LastError(), EINVAL);
}

TEST(NetSocket, NamesAndIpv6Literals) {
    NetSocket listener;
    const uint16_t port = ListenOnLoopback(listener);
    NetSocket client;
    ASSERT_TRUE(client.Create());
    // Connect resolves host names as well as address literals.
    EXPECT_TRUE(client.Connect("localhost", port));

    NetSocket probe;
    if (!probe.Create() || !probe.Bind(0, "::1")) GTEST_SKIP() << "no IPv6 loopback here";
    NetSocket listener6;
    const uint16_t port6 = ListenOnLoopback(listener6, "::1");
    NetSocket client6;
    ASSERT_TRUE(client6.Create());
    // An IPv6 literal is accepted in square brackets.
    EXPECT_TRUE(client6.Connect("[::1]", port6));
}

TEST(NetSocket, UdpDatagrams) {
    NetSocket receiver;
    // Create(true) makes a datagram socket.
    ASSERT_TRUE(receiver.Create(true));
    ASSERT_TRUE(receiver.Bind(0, "127.0.0.1"));
    std::string ip;
    uint16_t port = 0;
    ASSERT_TRUE(receiver.LocalAddress(ip, port));

    NetSocket sender;
    ASSERT_TRUE(sender.Create(true));
    ASSERT_TRUE(sender.Bind(0, "127.0.0.1"));
    EXPECT_TRUE(sender.SetBroadcast());
    uint16_t senderPort = 0;
    ASSERT_TRUE(sender.LocalAddress(ip, senderPort));
    // SendTo returns the bytes sent, and 0 when the host cannot be resolved.
    EXPECT_EQ(sender.SendTo("ping", "127.0.0.1", port), 4);
    EXPECT_EQ(sender.SendTo("ping", "no-such-host.invalid", port), 0);

    std::string fromIp;
    uint16_t fromPort = 0;
    EXPECT_EQ(receiver.ReceiveFrom(fromIp, fromPort, 5), "ping");
    EXPECT_EQ(fromIp, "127.0.0.1");
    EXPECT_EQ(fromPort, senderPort);
    // A zero wait with nothing queued returns an empty string.
    EXPECT_EQ(receiver.ReceiveFrom(fromIp, fromPort, 0), "");
}

}  // namespace
