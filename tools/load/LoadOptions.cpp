#include "tools/load/LoadOptions.h"

#include "services/RequestSignature.h"

#include <arpa/inet.h>

#include <charconv>
#include <chrono>
#include <unistd.h>

namespace Quorlin::Load {
namespace {

// The whole text must be the number: "80x", "", " 80" and out-of-range values all fail. After
// "80x" out already holds 80, so callers must go by the return value.
template <typename T> bool Number(const std::string& text, T& out) {
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size();
}

bool IsLoopback(const std::string& host) {
    in_addr addr{};
    return ::inet_pton(AF_INET, host.c_str(), &addr) == 1 && (ntohl(addr.s_addr) >> 24) == 127;
}

} // namespace

std::string LoadOptions::Usage() {
    // The defaults in this text are written by hand, not read from the LoadOptions fields; change
    // both together.
    return "usage: quorlin-load --server 127.0.0.1:PORT [--server ...] [options]\n"
           "\n"
           "Simulated players, each a real API client with a device id of its own, play one sitting\n"
           "each: device id, time sync, song list, stage info, unlock, result report, push token,\n"
           "event upload, push poll. Prints requests per second, p50/p99 per endpoint and errors.\n"
           "Loopback only.\n"
           "\n"
           "  --server HOST:PORT   a server on 127.0.0.0/8; players go to the servers in turn\n"
           "  --players N          sittings in all (default 100)\n"
           "  --concurrency N      players at the same time (default 64)\n"
           "  --seconds S          no sitting starts after S seconds (default 60)\n"
           "  --source-addresses N players bind 127.0.x.y source addresses: one each (0, the\n"
           "                       default) or N shared in turn\n"
           "  --events N           events per upload (default 20)\n"
           "  --timeout-ms N       one request's time-out (default 10000)\n"
           "  --sign-key N         the signature constant (default: env QUORLIN_SIGN_KEY, else the\n"
           "                       documented default)\n"
           "  --run-id TEXT        part of every device id (default: pid and time)\n"
           "  --help               this text\n";
}

LoadOptions LoadOptions::Parse(const std::vector<std::string>& args, const std::string& signKeyFromEnv) {
    LoadOptions o;
    // The lowest of three sources: a non-empty QUORLIN_SIGN_KEY replaces it, and --sign-key
    // replaces that.
    o.signatureConstant = Korvo::Netwrok::RequestSignature::kDefaultSignatureConstant;
    std::string signKey = signKeyFromEnv;
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string name = args[i];
        std::string value;
        if (name == "--help" || name == "-h") {
            o.help = true;
            return o;
        }
        // Accepts "--name=value" and "--name value". The split is at the first '=', so
        // "--run-id=a=b" gives the value "a=b". In the second form the next argument is taken as
        // the value even if it starts with "--".
        if (const auto eq = name.find('='); name.rfind("--", 0) == 0 && eq != std::string::npos) {
            value = name.substr(eq + 1);
            name = name.substr(0, eq);
        } else if (i + 1 < args.size()) {
            value = args[++i];
        } else {
            o.error = name + " needs a value";
            return o;
        }
        int n = 0;
        if (name == "--server") {
            const auto colon = value.rfind(':');
            LoadTarget t;
            t.host = colon == std::string::npos ? "" : value.substr(0, colon);
            if (colon == std::string::npos || !Number(value.substr(colon + 1), t.port) || t.port < 1 ||
                t.port > 65535) {
                o.error = "--server must be HOST:PORT";
                return o;
            }
            if (!IsLoopback(t.host)) {
                o.error = "--server must be an address on 127.0.0.0/8 (loopback only)";
                return o;
            }
            o.servers.push_back(t);
        } else if (name == "--seconds") {
            try {
                o.seconds = std::stod(value);
            } catch (const std::exception&) {
                // Text that is no number becomes -1 and gets the same message as a value out of
                // range.
                o.seconds = -1;
            }
            // Written as a negated range so that NaN, which fails every comparison, is refused as
            // well.
            if (!(o.seconds > 0 && o.seconds <= 3600)) {
                o.error = "--seconds must be above 0 and at most 3600";
                return o;
            }
        } else if (name == "--sign-key") {
            // Kept as text until the loop is over, so only the value that finally counts is
            // parsed.
            signKey = value;
        } else if (name == "--run-id") {
            o.runId = value;
        } else if (name == "--players" || name == "--concurrency" || name == "--source-addresses" ||
                   name == "--events" || name == "--timeout-ms") {
            // 0 has a meaning for two options: one source address per player, and uploads without
            // events. The rest need at least 1.
            const int low = name == "--source-addresses" || name == "--events" ? 0 : 1;
            if (!Number(value, n) || n < low || n > 10'000'000) {
                o.error = name + " must be a whole number from " + std::to_string(low) + " to 10000000";
                return o;
            }
            if (name == "--players") o.players = n;
            if (name == "--concurrency") o.concurrency = n;
            if (name == "--source-addresses") o.sourceAddresses = n;
            if (name == "--events") o.eventsPerUpload = n;
            if (name == "--timeout-ms") o.timeoutMs = n;
        } else {
            o.error = "unknown option " + name;
            return o;
        }
    }
    // These checks don't return early; if several fail, the last message is the one kept.
    if (o.servers.empty()) o.error = "--server is required";
    if (!signKey.empty() && !Number(signKey, o.signatureConstant))
        o.error = "the signature constant must be a signed 64-bit decimal number";
    // Tighter than the general limit above because LoadRun::Run starts up to one thread per
    // concurrent player.
    if (o.concurrency > 4096) o.error = "--concurrency must be at most 4096";
    if (o.runId.empty()) {
        // Process id plus milliseconds keeps the device ids of separate runs apart.
        const auto now = std::chrono::system_clock::now().time_since_epoch();
        o.runId = std::to_string(::getpid()) + "-" +
                  std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
    }
    return o;
}

} // namespace Quorlin::Load
