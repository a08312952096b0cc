#include "server/ServerOptions.h"

#include "server/HouseAdOptions.h"

#include <charconv>
#include <filesystem>

namespace Quorlin::Server {
namespace {

template <class T> bool ParseNumber(const std::string& text, T& out) {
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return !text.empty() && ec == std::errc() && end == text.data() + text.size();
}

} // namespace

std::string ServerOptions::Usage() {
    return "usage: quorlin-server [options]\n"
           "       quorlin-server push --token T --sid S ... (queues a push; see push --help)\n"
           "\n"
           "The game's API host and content store.\n"
           "\n"
           "  --host HOST        address to listen on (default 127.0.0.1)\n"
           "  --port N           port; 0 picks a free one (default 0). The first line printed is\n"
           "                     \"listening on http://HOST:PORT\"\n"
           "  --content DIR      content directory (catalogue.json, files/, app_config.json,\n"
           "                     ad_config.json; see docs/server.md)\n"
           "  --db FILE|URI      SQLite database file (default $XDG_DATA_HOME/quorlin-server/quorlin-server.db)\n"
           "                     or a PostgreSQL URI postgresql://USER:PASSWORD@HOST:PORT/DB shared by\n"
           "                     any number of servers (what it leaves out comes from the PG* variables;\n"
           "                     default: env QUORLIN_DB)\n"
           "  --db-connections N PostgreSQL connections of this process (default 8)\n"
           "  --sign-key N       the 64-bit signature constant shared with the game\n"
           "                     (default: env QUORLIN_SIGN_KEY, else the documented default)\n"
           "  --public-url URL   base of relative catalogue URLs (default http://HOST:PORT)\n"
           "  --ad-salt TEXT     salt of the built-in ad configuration's check ids\n"
           "                     (default: env QUORLIN_AD_SALT, else the documented default)\n"
           "  --idle-timeout-ms N      close a keep-alive connection idle this long (default 5000)\n"
           "  --header-timeout-ms N    a request's head must arrive within this (default 5000)\n"
           "  --body-timeout-ms N      its body within this after the head (default 10000)\n"
           "  --max-connections N      open connections in all (default 2048)\n"
           "  --max-client-connections N  open connections from one address (default 512)\n"
           "  --max-device-events-per-day N  events one device may upload in a day (default 20000)\n"
           "  --verifier FILE    the result verifier (default: quorlin-verify beside quorlin-server)\n"
           "  --verify-workers N       verifiers running at once (default min(4, cores))\n"
           "  --verify-queue N         results waiting for a verifier; more stay pending (default 256)\n"
           "  --verify-timeout-ms N    one verification's deadline; over it the result is rejected\n"
           "                     (default 20000)\n"
           "  --verify-memory-mb N     one verifier's address space (default 2048)\n"
           "  --fail-first PATH=N  answer the first N requests to PATH with 503 (drills of the\n"
           "                     clients' retries; may be given more than once)\n" +
           std::string(HouseAdOptions::Usage()) +
           "  --help             this text\n"
           "\n"
           "Stops cleanly on SIGINT or SIGTERM.\n";
}

std::string ServerOptions::DefaultDatabasePath(const std::function<std::string(const char*)>& env) {
    namespace fs = std::filesystem;
    fs::path base;
    if (std::string xdg = env("XDG_DATA_HOME"); !xdg.empty()) {
        base = xdg;
    } else if (std::string home = env("HOME"); !home.empty()) {
        base = fs::path(home) / ".local" / "share";
    } else {
        std::error_code ec;
        base = fs::temp_directory_path(ec);
    }
    return (base / "quorlin-server" / "quorlin-server.db").string();
}

ServerOptions ServerOptions::Parse(const std::vector<std::string>& args,
                                   const std::function<std::string(const char*)>& env) {
    ServerOptions o;
    std::optional<std::string> db, signKey, adSalt;
    if (std::string v = env("QUORLIN_SIGN_KEY"); !v.empty()) signKey = v;
    if (std::string v = env("QUORLIN_AD_SALT"); !v.empty()) adSalt = v;
    if (std::string v = env("QUORLIN_DB"); !v.empty()) db = v;

    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string name = args[i];
        std::optional<std::string> value;
        if (const auto eq = name.find('='); name.rfind("--", 0) == 0 && eq != std::string::npos) {
            value = name.substr(eq + 1);
            name = name.substr(0, eq);
        }
        if (name == "--help" || name == "-h") {
            o.help = true;
            return o;
        }
        const bool known = name == "--host" || name == "--port" || name == "--content" || name == "--db" ||
                           name == "--sign-key" || name == "--public-url" || name == "--ad-salt" ||
                           name == "--idle-timeout-ms" || name == "--header-timeout-ms" ||
                           name == "--body-timeout-ms" || name == "--max-connections" ||
                           name == "--max-client-connections" || name == "--max-device-events-per-day" ||
                           name == "--fail-first" || name == "--verifier" || name == "--verify-workers" ||
                           name == "--verify-queue" || name == "--verify-timeout-ms" ||
                           name == "--verify-memory-mb" || name == "--db-connections" ||
                           HouseAdOptions::Knows(name);
        if (!known) {
            o.error = "unknown option " + name;
            return o;
        }
        if (!value) {
            if (i + 1 >= args.size()) {
                o.error = name + " needs a value";
                return o;
            }
            value = args[++i];
        }
        if (name == "--host") {
            if (value->empty()) {
                o.error = "--host needs a value";
                return o;
            }
            o.config.host = *value;
        } else if (name == "--port") {
            int port = 0;
            if (!ParseNumber(*value, port) || port < 0 || port > 65535) {
                o.error = "--port must be 0-65535";
                return o;
            }
            o.config.port = port;
        } else if (name == "--content") {
            o.config.contentDir = *value;
        } else if (name == "--db") {
            db = *value;
        } else if (name == "--sign-key") {
            signKey = *value;
        } else if (name == "--public-url") {
            std::string url = *value;
            while (!url.empty() && url.back() == '/')
                url.pop_back();
            o.config.publicUrl = url;
        } else if (name == "--ad-salt") {
            adSalt = *value;
        } else if (name == "--verifier") {
            if (value->empty()) {
                o.error = "--verifier needs a file";
                return o;
            }
            o.config.verifierPath = *value;
        } else if (name == "--fail-first") {
            DrillRule rule;
            if (!RequestDrill::ParseRule(*value, rule, o.error)) return o;
            o.config.failFirst.push_back(std::move(rule));
        } else if (HouseAdOptions::Knows(name)) {
            if (!HouseAdOptions::Apply(name, *value, o.config.houseAds, o.error)) return o;
        } else {
            int64_t n = 0;
            if (!ParseNumber(*value, n) || n < 1 || n > 3'600'000) {
                o.error = name + " must be a whole number from 1 to 3600000";
                return o;
            }
            auto& limits = o.config.limits;
            if (name == "--idle-timeout-ms") limits.idleTimeoutMs = n;
            if (name == "--header-timeout-ms") limits.headerTimeoutMs = n;
            if (name == "--body-timeout-ms") limits.bodyTimeoutMs = n;
            if (name == "--max-connections") limits.maxConnections = static_cast<std::size_t>(n);
            if (name == "--max-client-connections") limits.maxConnectionsPerClient = static_cast<std::size_t>(n);
            if (name == "--max-device-events-per-day") o.config.maxEventsPerDevicePerDay = static_cast<std::size_t>(n);
            if (name == "--verify-workers") o.config.verifyWorkers = static_cast<std::size_t>(n);
            if (name == "--verify-queue") o.config.verifyQueueCapacity = static_cast<std::size_t>(n);
            if (name == "--verify-timeout-ms") o.config.verifyTimeoutMs = n;
            if (name == "--verify-memory-mb") o.config.verifyMemoryBytes = static_cast<uint64_t>(n) << 20;
            if (name == "--db-connections") {
                if (n > 1000) {
                    o.error = "--db-connections must be from 1 to 1000";
                    return o;
                }
                o.config.databaseConnections = static_cast<std::size_t>(n);
            }
        }
    }
    if (signKey && !ParseNumber(*signKey, o.config.signatureConstant)) {
        o.error = "the signature constant must be a signed 64-bit decimal number";
        return o;
    }
    if (adSalt) o.config.adUnits.salt = *adSalt;
    o.config.databasePath = db ? *db : DefaultDatabasePath(env);
    if (o.config.databasePath.empty()) o.error = "--db needs a file";
    return o;
}

} // namespace Quorlin::Server
