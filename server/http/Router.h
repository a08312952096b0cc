#pragma once
// Which handler answers a request: exact (method, path) routes and path-prefix routes, looked up
// on the raw path. A GET route also answers HEAD. No route: 404; a known path with another
// method: 405.
#include "server/http/HttpMessage.h"

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace Quorlin::Server::Http {

class Router {
public:
    using Handler = std::function<void(const HttpRequest&, HttpResponse&)>;

    void Add(std::string method, std::string path, Handler handler);
    void AddPrefix(std::string method, std::string prefix, Handler handler);

    // The status to answer when nothing matched (404 or 405); 0 when a handler ran.
    int Dispatch(const HttpRequest& request, HttpResponse& response) const;

private:
    std::map<std::pair<std::string, std::string>, Handler, std::less<>> _exact;
    std::map<std::string, bool, std::less<>> _knownPaths;
    std::vector<std::pair<std::pair<std::string, std::string>, Handler>> _prefixes;
};

} // namespace Quorlin::Server::Http
