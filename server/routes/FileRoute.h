#pragma once
// The content store: GET/HEAD /files/<path>. Validators for revalidating caches (ETag,
// Last-Modified, If-None-Match, If-Modified-Since), one byte range on request (206, or 416 for a
// range past the end), the file streamed from disk. No signature: content files are plain
// downloads, obfuscated by their own encryption.
#include "server/http/HttpMessage.h"

namespace Quorlin::Server {

struct ServerContext;

class FileRoute {
public:
    explicit FileRoute(ServerContext& context) : _context(context) {}

    void Serve(const Http::HttpRequest& request, Http::HttpResponse& response);

    // If-None-Match: "*" or a list of entity tags; the comparison is weak (W/ ignored).
    static bool ETagMatches(const std::string& header, const std::string& etag);

private:
    ServerContext& _context;
};

} // namespace Quorlin::Server
