#pragma once
// A throw-away PostgreSQL cluster for tests: initdb into a temporary folder, the server on
// 127.0.0.1 at a free port (its unix socket inside that folder), run as "nobody" when the test
// runs as root (PostgreSQL refuses to run as root), stopped by its process id and removed at the
// end. One per test process; each test takes a database of its own (NewDatabase).
//
// Finds initdb and postgres under /usr/lib/postgresql/<version>/bin (the newest version) or on
// PATH. Available() is false, with Why() saying so, where PostgreSQL is not installed.
#include <libpq-fe.h>

#include <fcntl.h>
#include <grp.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace QuorlinTest {

class PgCluster {
public:
    static constexpr const char* kUser = "quorlin";

    // The process's cluster, started on first use. Throws std::runtime_error when it cannot
    // start although PostgreSQL is installed.
    static PgCluster& Shared() {
        PgCluster& cluster = Instance();
        std::call_once(cluster._started, [&cluster] { cluster.Start(); });
        return cluster;
    }
    // Stops the shared cluster if it was started (the end of the test process).
    static void StopShared() { Instance().Stop(); }

    static bool Available() { return !Binaries().empty(); }
    static std::string Why() {
        return "PostgreSQL is not installed (no initdb under /usr/lib/postgresql/*/bin or on PATH; "
               "scripts/deps installs it)";
    }

    int Port() const { return _port; }
    std::string Uri(const std::string& db) const {
        return "postgresql://" + std::string(kUser) + "@127.0.0.1:" + std::to_string(_port) + "/" + db;
    }

    // A new empty database; its connection URI.
    std::string NewDatabase() {
        static std::atomic<int> serial{0};
        const std::string name = "qt_" + std::to_string(::getpid()) + "_" + std::to_string(++serial);
        Admin("CREATE DATABASE " + name);
        return Uri(name);
    }
    // Drops a database NewDatabase made, closing what is still connected to it.
    void DropDatabase(const std::string& uri) {
        const std::string name = uri.substr(uri.rfind('/') + 1);
        Admin("DROP DATABASE IF EXISTS " + name + " WITH (FORCE)");
    }

    ~PgCluster() { Stop(); }

private:
    PgCluster() = default;
    static PgCluster& Instance() {
        static PgCluster cluster;
        return cluster;
    }

    static std::string Binaries() {
        namespace fs = std::filesystem;
        std::string best;
        int bestVersion = -1;
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator("/usr/lib/postgresql", ec)) {
            const std::string name = entry.path().filename().string();
            const int version = std::atoi(name.c_str());
            if (version > bestVersion && fs::exists(entry.path() / "bin" / "initdb") &&
                fs::exists(entry.path() / "bin" / "postgres")) {
                bestVersion = version;
                best = (entry.path() / "bin").string();
            }
        }
        if (!best.empty()) return best;
        const char* path = std::getenv("PATH");
        std::string rest = path != nullptr ? path : "";
        while (!rest.empty()) {
            const std::size_t colon = rest.find(':');
            const std::string dir = rest.substr(0, colon);
            rest = colon == std::string::npos ? "" : rest.substr(colon + 1);
            if (!dir.empty() && fs::exists(fs::path(dir) / "initdb") && fs::exists(fs::path(dir) / "postgres"))
                return dir;
        }
        return {};
    }

    // Runs `argv` as the cluster's owner; stderr to `errFd` when given. Returns the child's pid.
    pid_t Spawn(const std::vector<std::string>& argv, int errFd) {
        std::vector<char*> args;
        for (const auto& a : argv)
            args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        const pid_t pid = ::fork();
        if (pid < 0) throw std::runtime_error("fork failed");
        if (pid == 0) {
            if (errFd >= 0) {
                ::dup2(errFd, 2);
                ::dup2(errFd, 1);
            }
            if (_uid) {
                if (::setgroups(0, nullptr) != 0 || ::setgid(_gid) != 0 || ::setuid(*_uid) != 0) ::_exit(126);
            }
            ::execv(args[0], args.data());
            ::_exit(127);
        }
        return pid;
    }

    static int FreePort() {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        int port = 0;
        if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
            ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0)
            port = ntohs(addr.sin_port);
        ::close(fd);
        return port;
    }

    void Start() {
        namespace fs = std::filesystem;
        const std::string bin = Binaries();
        if (bin.empty()) throw std::runtime_error(Why());
        static std::atomic<int> serial{0};
        _dir = fs::temp_directory_path() /
               ("quorlin-pg-" + std::to_string(::getpid()) + "-" + std::to_string(++serial));
        fs::remove_all(_dir);
        fs::create_directories(_dir / "data");
        if (::geteuid() == 0) {
            const passwd* nobody = ::getpwnam("nobody");
            if (nobody == nullptr) throw std::runtime_error("no user \"nobody\" to run PostgreSQL as");
            _uid = nobody->pw_uid;
            _gid = nobody->pw_gid;
            for (const auto& p : {_dir, _dir / "data"})
                if (::chown(p.c_str(), *_uid, _gid) != 0) throw std::runtime_error("cannot chown " + p.string());
        }
        const std::string log = (_dir / "initdb.log").string();
        const int logFd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        const pid_t init = Spawn({bin + "/initdb", "-D", (_dir / "data").string(), "-U", kUser, "-A", "trust", "-E",
                                  "UTF8", "--no-locale", "--no-sync", "--no-instructions"},
                                 logFd);
        ::close(logFd);
        int status = 0;
        ::waitpid(init, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
            throw std::runtime_error("initdb failed; see " + log);

        // The server says when it is ready on its log: read it from a pipe, then keep draining.
        for (int attempt = 0; attempt < 3 && _pid <= 0; ++attempt) {
            _port = FreePort();
            int fds[2];
            if (::pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
            const pid_t pid = Spawn({bin + "/postgres", "-D", (_dir / "data").string(), "-p", std::to_string(_port),
                                     "-k", _dir.string(), "-c", "listen_addresses=127.0.0.1", "-c", "fsync=off",
                                     "-c", "synchronous_commit=off", "-c", "full_page_writes=off", "-c",
                                     "max_connections=200", "-c", "shared_buffers=64MB"},
                                    fds[1]);
            ::close(fds[1]);
            if (WaitReady(fds[0])) {
                _pid = pid;
                _logFd = fds[0];
                _drain = std::thread([fd = _logFd] {
                    char buffer[4096];
                    while (::read(fd, buffer, sizeof buffer) > 0) {
                    }
                });
            } else {
                ::close(fds[0]);
                ::kill(pid, SIGKILL);
                ::waitpid(pid, nullptr, 0);
            }
        }
        if (_pid <= 0) throw std::runtime_error("the PostgreSQL server did not start; see " + _dir.string());
    }

    // Reads the server's log until it is ready (true) or has ended (false).
    static bool WaitReady(int fd) {
        std::string text;
        char buffer[1024];
        while (true) {
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n <= 0) return false;
            text.append(buffer, static_cast<std::size_t>(n));
            if (text.find("ready to accept connections") != std::string::npos) return true;
            if (text.size() > (1u << 20)) text.erase(0, text.size() - 4096);
        }
    }

    void Admin(const std::string& sql) {
        PGconn* conn = PQconnectdb(Uri("postgres").c_str());
        if (PQstatus(conn) != CONNECTION_OK) {
            const std::string message = PQerrorMessage(conn);
            PQfinish(conn);
            throw std::runtime_error("cannot reach the test cluster: " + message);
        }
        PGresult* result = PQexec(conn, sql.c_str());
        const bool ok = PQresultStatus(result) == PGRES_COMMAND_OK;
        const std::string message = PQresultErrorMessage(result);
        PQclear(result);
        PQfinish(conn);
        if (!ok) throw std::runtime_error(sql + ": " + message);
    }

    void Stop() {
        if (_pid > 0) {
            ::kill(_pid, SIGINT); // fast shutdown: open sessions are ended
            ::waitpid(_pid, nullptr, 0);
            _pid = -1;
        }
        if (_drain.joinable()) _drain.join();
        if (_logFd >= 0) ::close(_logFd);
        _logFd = -1;
        if (!_dir.empty()) {
            std::error_code ec;
            std::filesystem::remove_all(_dir, ec);
            _dir.clear();
        }
    }

    std::once_flag _started;
    std::filesystem::path _dir;
    std::optional<uid_t> _uid;
    gid_t _gid = 0;
    pid_t _pid = -1;
    int _port = 0;
    int _logFd = -1;
    std::thread _drain;
};

} // namespace QuorlinTest
