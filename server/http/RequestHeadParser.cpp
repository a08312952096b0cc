/*
 * Finds the end of a request head in a buffer that may still be filling, then turns the finished
 * head into a RequestHead or a refusal. FindEnd checks sizes so that an endless head is given up
 * before its blank line arrives; Parse checks them again line by line, because a complete head
 * gets past FindEnd whatever its header size. Parse stops at the first broken rule. Its views
 * point into the caller's buffer, and what it keeps is copied into strings.
 */
#include "server/http/RequestHeadParser.h"

#include <charconv>
#include <vector>

namespace Quorlin::Server::Http {
namespace {

bool IsTokenChar(char c) {
    const auto u = static_cast<unsigned char>(c);
    if (u <= 0x20 || u >= 0x7F) return false;
    switch (c) {
    case '(':
    case ')':
    case '<':
    case '>':
    case '@':
    case ',':
    case ';':
    case ':':
    case '\\':
    case '"':
    case '/':
    case '[':
    case ']':
    case '?':
    case '=':
    case '{':
    case '}':
        return false;
    default:
        return true;
    }
}

bool IsToken(std::string_view text) {
    if (text.empty()) return false;
    for (char c : text) {
        if (!IsTokenChar(c)) return false;
    }
    return true;
}

std::string_view Trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

// Lines end in CRLF; a bare LF is taken too (RFC 9112 allows it), a bare CR is not.
std::vector<std::string_view> Lines(std::string_view head) {
    std::vector<std::string_view> lines;
    while (!head.empty()) {
        const std::size_t lf = head.find('\n');
        std::string_view line = head.substr(0, lf);
        head = lf == std::string_view::npos ? std::string_view{} : head.substr(lf + 1);
        // Drops a single CR. A second one stays in the line and gets the request refused by the
        // checks in Parse.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(line);
    }
    return lines;
}

HeadParseResult Refuse(int status, std::string error) {
    HeadParseResult r;
    r.status = status;
    r.error = std::move(error);
    return r;
}

// Each comma-separated element of a header value, trimmed.
template <typename F> void ForEachElement(std::string_view value, F&& f) {
    while (true) {
        const std::size_t comma = value.find(',');
        f(Trim(value.substr(0, comma)));
        // The part after the last comma counts too: "5," gives "5" and an empty element, and an
        // empty value gives one empty element.
        if (comma == std::string_view::npos) break;
        value.remove_prefix(comma + 1);
    }
}

} // namespace

std::optional<std::size_t> RequestHeadParser::FindEnd(std::string_view buffer, const HttpLimits& limits, int& tooLong) {
    tooLong = 0;
    const std::size_t firstLf = buffer.find('\n');
    if (firstLf == std::string_view::npos) {
        if (buffer.size() > limits.maxRequestLineBytes) tooLong = 414;
        return std::nullopt;
    }
    if (firstLf > limits.maxRequestLineBytes) {
        tooLong = 414;
        return std::nullopt;
    }
    // The blank line: LF followed by LF or by CRLF.
    std::size_t from = firstLf;
    // For "GET / HTTP/1.1" with CRLF and a blank line, lf is 15, the bytes at 16 and 17 are CR and
    // LF, and the result is 18. A CR whose LF has not arrived yet is no end.
    while (true) {
        const std::size_t lf = buffer.find('\n', from);
        if (lf == std::string_view::npos) break;
        const std::size_t next = lf + 1;
        if (next < buffer.size() && buffer[next] == '\n') return next + 1;
        if (next + 1 < buffer.size() && buffer[next] == '\r' && buffer[next + 1] == '\n') return next + 2;
        from = next;
    }
    // The 1 is the request line's LF and the 2 the closing CRLF, so headers that fill the limit
    // exactly are still waited for. With firstLf 15 and a limit of 1000, 1018 bytes pass and 1019
    // give 431.
    if (buffer.size() > firstLf + 1 + limits.maxHeaderBytes + 2) tooLong = 431;
    return std::nullopt;
}

HeadParseResult RequestHeadParser::Parse(std::string_view head, const HttpLimits& limits) {
    if (head.find('\0') != std::string_view::npos) return Refuse(400, "NUL in the request head");
    std::vector<std::string_view> lines = Lines(head);
    // With the closing blank line gone, an empty line met in the header loop has more text after
    // it and is refused there.
    while (!lines.empty() && lines.back().empty())
        lines.pop_back();
    if (lines.empty()) return Refuse(400, "empty request");
    const std::string_view requestLine = lines.front();
    if (requestLine.size() > limits.maxRequestLineBytes) return Refuse(414, "request line too long");

    HeadParseResult result;
    RequestHead& h = result.head;
    const std::size_t sp1 = requestLine.find(' ');
    const std::size_t sp2 = sp1 == std::string_view::npos ? sp1 : requestLine.find(' ', sp1 + 1);
    // Exactly two spaces are allowed, so "GET /a b HTTP/1.1" fails.
    if (sp2 == std::string_view::npos || requestLine.find(' ', sp2 + 1) != std::string_view::npos) {
        return Refuse(400, "malformed request line");
    }
    const std::string_view method = requestLine.substr(0, sp1);
    const std::string_view target = requestLine.substr(sp1 + 1, sp2 - sp1 - 1);
    const std::string_view version = requestLine.substr(sp2 + 1);
    if (!IsToken(method)) return Refuse(400, "malformed method");
    // Kept even when refused below, so the log line shows what was asked for (escaped).
    h.request.method = std::string(method);
    h.request.target = std::string(target);
    auto refuseWithTarget = [&result](int status, const char* error) {
        result.status = status;
        result.error = error;
        return result;
    };
    // The length test comes first so that indexes 5 to 7 exist. "HTTP/11" fails it with 400, while
    // "HTTP/2.0" has the right shape and gets 505 below.
    if (version.size() != 8 || version.substr(0, 5) != "HTTP/" || version[6] != '.') {
        return Refuse(400, "malformed version");
    }
    if (version[5] != '1' || (version[7] != '0' && version[7] != '1')) {
        return refuseWithTarget(505, "only HTTP/1.x");
    }
    // Origin form only; every byte visible ASCII (a client percent-encodes everything else).
    if (target.empty() || target.front() != '/') return refuseWithTarget(400, "malformed target");
    for (char c : target) {
        const auto u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u >= 0x7F) return refuseWithTarget(400, "malformed target");
    }
    h.request.versionMinor = version[7] - '0';
    h.keepAlive = h.request.versionMinor == 1;

    std::size_t headerBytes = 0;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const std::string_view line = lines[i];
        // The 2 stands for CRLF and is added for a bare LF too: "Host: a" counts 9 bytes.
        headerBytes += line.size() + 2;
        if (headerBytes > limits.maxHeaderBytes) return Refuse(431, "headers too large");
        if (h.request.headers.size() >= limits.maxHeaderCount) return Refuse(431, "too many headers");
        if (line.empty()) return Refuse(400, "malformed header");
        if (line.front() == ' ' || line.front() == '\t') return Refuse(400, "folded header line");
        const std::size_t colon = line.find(':');
        if (colon == std::string_view::npos) return Refuse(400, "malformed header");
        // The name is not trimmed, so the space in "Host : a" fails the token test.
        const std::string_view name = line.substr(0, colon);
        const std::string_view value = Trim(line.substr(colon + 1));
        if (!IsToken(name)) return Refuse(400, "malformed header name");
        for (char c : value) {
            const auto u = static_cast<unsigned char>(c);
            if ((u < 0x20 && c != '\t') || u == 0x7F) return Refuse(400, "control byte in a header");
        }
        h.request.headers.emplace_back(std::string(name), std::string(value));

        if (EqualsIgnoreCase(name, "Content-Length")) {
            // Several Content-Length values (headers or a list) must all say the same number, or
            // the body's end would be ambiguous between us and anything in front of us.
            bool bad = false;
            ForEachElement(value, [&](std::string_view element) {
                uint64_t n = 0;
                // For an unsigned type from_chars takes no sign or leading space, and ec reports a
                // number too big for 64 bits. The end test catches "12x". With "5, 5" the length
                // is 5; "5, 6" is refused.
                auto [end, ec] = std::from_chars(element.data(), element.data() + element.size(), n);
                if (element.empty() || ec != std::errc() || end != element.data() + element.size() ||
                    (h.contentLength && *h.contentLength != n)) {
                    bad = true;
                    return;
                }
                h.contentLength = n;
            });
            if (bad) return Refuse(400, "conflicting or malformed Content-Length");
        } else if (EqualsIgnoreCase(name, "Transfer-Encoding")) {
            h.transferEncoding = true;
        } else if (EqualsIgnoreCase(name, "Connection")) {
            ForEachElement(value, [&](std::string_view token) {
                if (EqualsIgnoreCase(token, "close")) h.keepAlive = false;
                // HTTP/1.1 already defaults to keep-alive, so the token is ignored there and
                // cannot undo a close beside it.
                if (EqualsIgnoreCase(token, "keep-alive") && h.request.versionMinor == 0) h.keepAlive = true;
            });
        } else if (EqualsIgnoreCase(name, "Expect")) {
            if (EqualsIgnoreCase(value, "100-continue")) h.expectContinue = true;
        }
    }
    // Tested after the loop, since the two headers can come in either order. Each gives the body's
    // end in its own way, so the end would be ambiguous.
    if (h.transferEncoding && h.contentLength) return Refuse(400, "both Transfer-Encoding and Content-Length");
    return result;
}

} // namespace Quorlin::Server::Http
