/*
 * Decodes and parses request bodies, turning each kind of bad input into an ApiFailure with a
 * fitting status. Object chains the steps: Text undoes the encoding under a byte cap, Parse checks
 * nesting and syntax, and the result must then be an object. Text and Parse can also be used
 * separately.
 */
#include "server/body/RequestBody.h"

#include "platform/crypto/Bytes.h"
#include "platform/crypto/Gzip.h"
#include "server/ApiEnvelope.h"
#include "platform/core/JsonDepth.h"

namespace Quorlin::Server {

using Quorlin::Platform::JsonDepth;

// The cap applies to the decoded size: a plain body is measured as it stands, a gzip body while it
// is inflated.
std::string RequestBody::Text(const Http::HttpRequest& request, std::size_t cap, bool mustBeGzip) {
    std::string encoding = request.Header("Content-Encoding");
    for (auto& c : encoding)
        c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    const std::string& body = request.body;
    const bool magic =
        body.size() >= 2 && static_cast<unsigned char>(body[0]) == 0x1f && static_cast<unsigned char>(body[1]) == 0x8b;
    if (!encoding.empty() && encoding != "gzip" && encoding != "identity") {
        throw ApiFailure(ApiStatus::Unsupported, "unsupported Content-Encoding");
    }
    // Without `mustBeGzip` the header alone decides, so a body that merely starts with 1f 8b is
    // returned untouched. With it, the magic bytes are enough even if the header is missing or
    // says "identity".
    const bool gzip = encoding == "gzip" || (mustBeGzip && magic);
    if (!gzip) {
        if (mustBeGzip) throw ApiFailure(ApiStatus::Malformed, "the body must be gzip");
        if (body.size() > cap) throw ApiFailure(ApiStatus::TooLarge, "the body is over its cap");
        return body;
    }
    try {
        return Platform::ToString(Platform::Gzip::Decompress(Platform::AsBytes(body), cap));
    } catch (const Platform::GzipTooLargeError&) {
        // Too much output is reported as TooLarge, while damaged gzip data becomes Malformed
        // below.
        throw ApiFailure(ApiStatus::TooLarge, "the body expands beyond " + std::to_string(cap) + " bytes");
    } catch (const Platform::GzipError& e) {
        throw ApiFailure(ApiStatus::Malformed, std::string("bad gzip body: ") + e.what());
    }
}

nlohmann::json RequestBody::Parse(std::string_view text) {
    // Nesting is measured on the raw text, before the parser builds a tree from it.
    if (JsonDepth::Of(text, JsonDepth::kMaxDepth) > JsonDepth::kMaxDepth) {
        throw ApiFailure(ApiStatus::Malformed,
                         "the JSON nests deeper than " + std::to_string(JsonDepth::kMaxDepth) + " levels");
    }
    // With exceptions turned off, a syntax error comes back as a discarded value, which the next
    // line turns into an ApiFailure.
    nlohmann::json value = nlohmann::json::parse(text, nullptr, false);
    if (value.is_discarded()) throw ApiFailure(ApiStatus::Malformed, "malformed JSON");
    return value;
}

nlohmann::json RequestBody::Object(const Http::HttpRequest& request, std::size_t cap) {
    const std::string text = Text(request, cap, false);
    // Parse would refuse empty text too; checking here gives the client a clearer message.
    if (text.empty()) throw ApiFailure(ApiStatus::Malformed, "a JSON body is required");
    nlohmann::json body = Parse(text);
    if (!body.is_object()) throw ApiFailure(ApiStatus::Malformed, "the body must be a JSON object");
    return body;
}

} // namespace Quorlin::Server
