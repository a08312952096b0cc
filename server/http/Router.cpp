/*
 * Tries exact (method, path) routes first, then prefixes in the order they were added, so the
 * first prefix that fits wins even over a longer later one; a path known only under other methods
 * yields 405.
 */
#include "server/http/Router.h"

namespace Quorlin::Server::Http {

void Router::Add(std::string method, std::string path, Handler handler) {
    // Copies path, so it has to run before the next line moves it away.
    _knownPaths[path] = true;
    _exact[{std::move(method), std::move(path)}] = std::move(handler);
}

void Router::AddPrefix(std::string method, std::string prefix, Handler handler) {
    _prefixes.push_back({{std::move(method), std::move(prefix)}, std::move(handler)});
}

int Router::Dispatch(const HttpRequest& request, HttpResponse& response) const {
    const std::string path(request.Path());
    const std::string method = request.method == "HEAD" ? "GET" : request.method;
    if (auto it = _exact.find(std::make_pair(method, path)); it != _exact.end()) {
        it->second(request, response);
        return 0;
    }
    bool prefixKnown = false;
    for (const auto& [key, handler] : _prefixes) {
        // A prefix needs something after it: "/a/" takes "/a/b" but not "/a/".
        if (path.compare(0, key.second.size(), key.second) != 0 || path.size() == key.second.size()) continue;
        prefixKnown = true;
        if (key.first == method) {
            handler(request, response);
            return 0;
        }
    }
    return prefixKnown || _knownPaths.count(path) > 0 ? 405 : 404;
}

} // namespace Quorlin::Server::Http
