#pragma once
// One player's keep-alive HTTP/1.1 connection to a server on loopback, blocking, from a source
// address of its own in 127.0.0.0/8 (so the server's per-address limits count each simulated
// player on its own). Reads answers framed by Content-Length, which is how quorlin-server frames
// every answer. Reconnects once when the server has closed an idle connection.
#include <cstdint>
#include <string>

namespace Quorlin::Load {

struct LoadAnswer {
    int status = 0; // 0: no answer (connection refused, reset or timed out)
    std::string body;
    std::string error;
};

class LoadConnection {
public:
    // `source` empty: the kernel's choice of source address.
    LoadConnection(std::string host, int port, std::string source, int timeoutMs);
    ~LoadConnection();
    LoadConnection(const LoadConnection&) = delete;
    LoadConnection& operator=(const LoadConnection&) = delete;

    // `extraHeaders`: whole lines, each ending "\r\n".
    LoadAnswer Send(const std::string& method, const std::string& target, const std::string& body = "",
                    const std::string& extraHeaders = "");

private:
    bool Connect(std::string& error);
    void Close();
    bool Exchange(const std::string& request, LoadAnswer& answer);

    std::string _host;
    int _port;
    std::string _source;
    int _timeoutMs;
    int _fd = -1;
    std::string _pending; // bytes read past the last answer
};

} // namespace Quorlin::Load
