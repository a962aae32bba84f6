// Socket objects of the downloader and the network start-up object.
#pragma once

// The network stack needs no start-up on this system; the object keeps the
// result of the start-up call all the same, for the code that asks for it.
class NetStartup {
public:
    bool Startup()
    {
        started_ = true;
        return true;
    }
    void Cleanup() { started_ = false; }
    bool Started() const { return started_; }

private:
    bool started_ = false;
};

// A TCP or UDP socket; it starts unconnected.
class NetSocket {
public:
    bool IsConnected() const { return false; }
};
