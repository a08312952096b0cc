#pragma once
// One request as read off the wire and one answer as the handlers fill it in. Plain records: the
// HTTP front end (HttpConnection) reads and writes them, the routes never see a socket.
#include "server/http/FileDescriptor.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Quorlin::Server::Http {

using HeaderList = std::vector<std::pair<std::string, std::string>>;

// Case-insensitive ASCII comparison of header names and tokens.
bool EqualsIgnoreCase(std::string_view a, std::string_view b);

struct HttpRequest {
    std::string method;
    std::string target;   // as sent: raw path and query
    int versionMinor = 1; // HTTP/1.x
    HeaderList headers;   // in arrival order, names as sent
    std::string body;     // raw bytes as sent (no decoding)
    std::string remoteAddr;
    int remotePort = 0;

    // The raw path (before "?").
    std::string_view Path() const;
    // The first header of that name, or empty.
    std::string Header(std::string_view name) const;
    bool HasHeader(std::string_view name) const;
};

struct HttpResponse {
    int status = 200;
    HeaderList headers;
    std::string body;
    // A file answer: `length` bytes from `offset` of `file`, streamed after the headers. When
    // set, `body` is ignored; `contentLength` then says what the head announces (a HEAD answer
    // announces the length without sending it).
    std::shared_ptr<FileDescriptor> file;
    uint64_t fileOffset = 0;
    uint64_t fileLength = 0;
    bool headOnly = false; // a HEAD request: the head only
    bool closeAfter = false;

    void SetHeader(std::string name, std::string value);
    void SetContent(std::string text, std::string contentType);
    std::string Header(std::string_view name) const;
    // Bytes the body has (the file's range, or `body`).
    uint64_t ContentLength() const { return file ? fileLength : body.size(); }
};

const char* StatusText(int status);

} // namespace Quorlin::Server::Http
