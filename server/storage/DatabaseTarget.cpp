#include "server/storage/DatabaseTarget.h"

#include <cctype>

namespace Quorlin::Server {
namespace {

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
    return true;
}

} // namespace

bool DatabaseTarget::IsPostgres(std::string_view target) {
    return StartsWithNoCase(target, "postgresql://") || StartsWithNoCase(target, "postgres://");
}

std::string DatabaseTarget::Masked(std::string_view target) {
    std::string out(target);
    if (!IsPostgres(target)) {
        // Not a URI, but text with "password=" in it is most likely a connection string given by
        // mistake: its secret is not shown either.
        for (std::size_t pos = out.find("password="); pos != std::string::npos; pos = out.find("password=", pos + 1)) {
            const std::size_t end = std::min(out.find_first_of(" &", pos), out.size());
            out.replace(pos + 9, end - pos - 9, "***");
        }
        return out;
    }
    const std::size_t scheme = out.find("://") + 3;
    const std::size_t authorityEnd = std::min(out.find_first_of("/?", scheme), out.size());
    const std::size_t at = out.rfind('@', authorityEnd);
    if (at != std::string::npos && at >= scheme) {
        const std::size_t colon = out.find(':', scheme);
        if (colon != std::string::npos && colon < at) out.replace(colon + 1, at - colon - 1, "***");
    }
    // password=... among the query parameters, up to the next '&'.
    const std::size_t query = out.find('?');
    if (query != std::string::npos) {
        std::size_t pos = query + 1;
        while (pos < out.size()) {
            const std::size_t end = std::min(out.find('&', pos), out.size());
            if (StartsWithNoCase(std::string_view(out).substr(pos, end - pos), "password=")) {
                out.replace(pos + 9, end - pos - 9, "***");
            }
            pos = std::min(out.find('&', pos), out.size()) + 1;
        }
    }
    return out;
}

} // namespace Quorlin::Server
