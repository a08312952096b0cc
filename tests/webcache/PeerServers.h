#pragma once
// The two real servers the web cache is tried against: the built quorlin-server serving a
// content directory, and nginx (a peer we did not write) serving a static folder with its own
// ETag and Last-Modified. Both listen on 127.0.0.1 on a free port, run as the current user and
// are stopped by their process id.
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "tests/server/ServerProcess.h"

namespace Korvo::WebCache::Testing {

// A port nothing listens on at the moment (the kernel's pick for a socket closed at once).
inline int FreeLoopbackPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    socklen_t len = sizeof addr;
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0)
        port = ntohs(addr.sin_port);
    ::close(fd);
    return port;
}

// Waits (bounded) until something accepts on the port.
inline bool AcceptsWithin(int port, int64_t boundMs) {
    const int64_t end = ServerTest::SteadyMs() + boundMs;
    while (ServerTest::SteadyMs() < end) {
        ServerTest::RawSocket probe(port);
        if (probe.Connected()) return true;
        ::poll(nullptr, 0, 10);
    }
    return false;
}

inline std::string NginxBinary() {
    for (const char* candidate : {"/usr/sbin/nginx", "/usr/bin/nginx"})
        if (::access(candidate, X_OK) == 0) return candidate;
    return {};
}

class NginxProcess {
public:
    // Serves `root` with `expires` seconds of freshness; Started() false when nginx is missing
    // or did not come up (Why() says which).
    NginxProcess(const std::filesystem::path& prefix, const std::filesystem::path& root, int expires) {
        const std::string binary = NginxBinary();
        if (binary.empty()) {
            _why = "nginx is not installed (scripts/deps installs nginx-light)";
            return;
        }
        std::filesystem::create_directories(prefix / "logs");
        port = FreeLoopbackPort();
        std::string user;
        if (::geteuid() == 0) {
            // As root nginx would hand its workers to another account; keep them ours.
            const passwd* pw = ::getpwuid(::geteuid());
            user = std::string("user ") + (pw ? pw->pw_name : "root") + ";\n";
        }
        const std::string p = prefix.string();
        std::ofstream(prefix / "nginx.conf") << user << "worker_processes 1;\n"
                                             << "pid " << p << "/nginx.pid;\n"
                                             << "error_log " << p << "/logs/error.log;\n"
                                             << "events { worker_connections 64; }\n"
                                             << "http {\n"
                                             << "  access_log off;\n"
                                             << "  client_body_temp_path " << p << "/body;\n"
                                             << "  proxy_temp_path " << p << "/proxy;\n"
                                             << "  fastcgi_temp_path " << p << "/fastcgi;\n"
                                             << "  uwsgi_temp_path " << p << "/uwsgi;\n"
                                             << "  scgi_temp_path " << p << "/scgi;\n"
                                             << "  server {\n"
                                             << "    listen 127.0.0.1:" << port << ";\n"
                                             << "    root " << root.string() << ";\n"
                                             << "    location / { expires " << expires << "s; }\n"
                                             << "  }\n"
                                             << "}\n";
        _pid = ::fork();
        if (_pid == 0) {
            const std::string conf = (prefix / "nginx.conf").string();
            ::execl(binary.c_str(), binary.c_str(), "-p", p.c_str(), "-c", conf.c_str(), "-g", "daemon off;",
                    static_cast<char*>(nullptr));
            ::_exit(127);
        }
        if (_pid < 0 || !AcceptsWithin(port, 10000)) {
            std::ifstream log(prefix / "logs/error.log");
            _why = "nginx did not start: " +
                   std::string((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
            Stop();
        }
    }
    ~NginxProcess() { Stop(); }
    NginxProcess(const NginxProcess&) = delete;
    NginxProcess& operator=(const NginxProcess&) = delete;

    bool Started() const { return _pid > 0; }
    const std::string& Why() const { return _why; }
    std::string BaseUrl() const { return "http://127.0.0.1:" + std::to_string(port); }

    int port = 0;

private:
    void Stop() {
        if (_pid > 0) {
            ::kill(_pid, SIGQUIT); // graceful: the master takes its worker with it
            int status = 0;
            int end = 0;
            while (::waitpid(_pid, &status, WNOHANG) == 0 && end++ < 500)
                ::poll(nullptr, 0, 10);
            if (end >= 500) {
                ::kill(_pid, SIGKILL);
                ::waitpid(_pid, nullptr, 0);
            }
        }
        _pid = -1;
    }

    pid_t _pid = -1;
    std::string _why;
};

} // namespace Korvo::WebCache::Testing
