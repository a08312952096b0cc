/*
 * Holds the lookups and setters for request and response headers, the reason phrases for status
 * lines, and the closing of file descriptors. Header names are compared through EqualsIgnoreCase
 * in both directions, so the case a client or handler uses makes no difference.
 */
#include "server/http/HttpMessage.h"

#include <unistd.h>

namespace Quorlin::Server::Http {

void FileDescriptor::Reset() {
    // Setting -1 afterwards makes a second Reset, or the destructor, do nothing; closing twice
    // could hit a descriptor number already reused elsewhere.
    if (_fd >= 0) ::close(_fd);
    _fd = -1;
}

// Folds ASCII letters only and ignores the locale; other bytes must match exactly.
bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

// The view points into `target`, so it must not outlive the request or a change to it. "/a?b=1"
// gives "/a", and without a '?' the whole target is returned.
std::string_view HttpRequest::Path() const {
    const std::string_view t = target;
    return t.substr(0, t.find('?'));
}

// Returns the first match when a header is repeated. A missing header and an empty one both give
// "", which HasHeader can tell apart.
std::string HttpRequest::Header(std::string_view name) const {
    for (const auto& [key, value] : headers) {
        if (EqualsIgnoreCase(key, name)) return value;
    }
    return {};
}

bool HttpRequest::HasHeader(std::string_view name) const {
    for (const auto& header : headers) {
        if (EqualsIgnoreCase(header.first, name)) return true;
    }
    return false;
}

// Replaces the value in place, keeping the name's original spelling and position, so repeated
// calls do not add duplicates.
void HttpResponse::SetHeader(std::string name, std::string value) {
    for (auto& header : headers) {
        if (EqualsIgnoreCase(header.first, name)) {
            header.second = std::move(value);
            return;
        }
    }
    headers.emplace_back(std::move(name), std::move(value));
}

void HttpResponse::SetContent(std::string text, std::string contentType) {
    body = std::move(text);
    // Answer prefers a file over the text body, so a file set earlier has to go or it would be
    // sent instead.
    file.reset();
    SetHeader("Content-Type", std::move(contentType));
}

std::string HttpResponse::Header(std::string_view name) const {
    for (const auto& [key, value] : headers) {
        if (EqualsIgnoreCase(key, name)) return value;
    }
    return {};
}

const char* StatusText(int status) {
    switch (status) {
    case 100:
        return "Continue";
    case 200:
        return "OK";
    case 206:
        return "Partial Content";
    case 304:
        return "Not Modified";
    case 400:
        return "Bad Request";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 408:
        return "Request Timeout";
    case 409:
        return "Conflict";
    case 411:
        return "Length Required";
    case 413:
        return "Content Too Large";
    case 414:
        return "URI Too Long";
    case 415:
        return "Unsupported Media Type";
    case 416:
        return "Range Not Satisfiable";
    case 429:
        return "Too Many Requests";
    case 431:
        return "Request Header Fields Too Large";
    case 500:
        return "Internal Server Error";
    case 501:
        return "Not Implemented";
    case 503:
        return "Service Unavailable";
    case 505:
        return "HTTP Version Not Supported";
    default:
        // An unlisted status still gets a well-formed status line; a new code needs its own case
        // to be named properly.
        return "Unknown";
    }
}

} // namespace Quorlin::Server::Http
