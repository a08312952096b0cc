/*
 * Turns the house-ad catalogue text into a checked list of creatives, or throws at the first
 * fault, so a caller gets the whole list or none of it. Load deals with the file itself and passes
 * its text to Parse, which runs each field through the small validators before the creative is
 * stored. OfFormat then selects from the finished list without copying.
 */
#include "server/HouseAdCreatives.h"

#include "platform/core/JsonDepth.h"
#include "server/ContentStore.h"

#include <fstream>
#include <iterator>
#include <set>

namespace Quorlin::Server {

namespace fs = std::filesystem;
using Json = nlohmann::json;

namespace {

bool ValidId(const std::string& id) {
    if (id.empty() || id.size() > 64) return false;
    for (char c : id) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
        if (!ok) return false;
    }
    return true;
}

// The bytes are read as unsigned because UTF-8 bytes from 0x80 up would be negative in a signed
// char and fail the control-character test. The limit counts bytes, so 140 two-byte characters
// fill it.
bool ValidText(const std::string& text) {
    for (unsigned char c : text)
        if (c < 0x20 || c == 0x7f) return false;
    return !text.empty() && text.size() <= HouseAdCreatives::kMaxTextBytes;
}

// A relative address below files/ (what the content store serves) or an absolute http(s) URL.
bool ValidImage(const std::string& image) {
    // rfind with position 0 can match only at the start, so this is a prefix test.
    if (image.rfind("http://", 0) == 0 || image.rfind("https://", 0) == 0) return image.size() <= 2048;
    if (image.rfind("files/", 0) != 0 || image.size() > 512) return false;
    // Two dots are refused anywhere, not only as a path step, so "files/a..b.png" fails as well.
    if (image.find("..") != std::string::npos || image.find('\\') != std::string::npos) return false;
    // "?" and "#" would end the path part of the address, and the 0x20 bound includes the space.
    for (unsigned char c : image)
        if (c <= 0x20 || c == 0x7f || c == '?' || c == '#') return false;
    return true;
}

} // namespace

HouseAdCreatives HouseAdCreatives::Load(const fs::path& contentDir) {
    const fs::path file = contentDir / kFileName;
    std::error_code ec;
    if (!fs::exists(file, ec)) return {};
    // On an error file_size returns the largest value of its type, so a size that cannot be read
    // is refused by the same comparison.
    if (!fs::is_regular_file(file, ec) || fs::file_size(file, ec) > kMaxFileBytes)
        throw ContentStoreError(file.string() + ": not a regular file of at most 256 KiB");
    std::ifstream in(file, std::ios::binary);
    if (!in) throw ContentStoreError(file.string() + ": cannot be read");
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    return Parse(text, file.string());
}

HouseAdCreatives HouseAdCreatives::Parse(std::string_view text, const std::string& fileName) {
    // Builds the exception but leaves the throw to the caller; the file name leads every message.
    auto fail = [&](const std::string& why) -> ContentStoreError { return ContentStoreError(fileName + ": " + why); };
    const Json doc = Platform::JsonDepth::Parse(text);
    if (doc.is_discarded() || !doc.is_object()) throw fail("not a JSON object");
    const auto list = doc.find("creatives");
    if (list == doc.end() || !list->is_array()) throw fail("\"creatives\" must be a list");
    if (list->size() > kMaxCreatives) throw fail("more than 256 creatives");
    HouseAdCreatives out;
    std::set<std::string> ids;
    for (const Json& item : *list) {
        if (!item.is_object()) throw fail("every creative must be an object");
        HouseAdCreative c;
        const auto str = [&](const char* key) {
            const auto it = item.find(key);
            if (it == item.end() || !it->is_string()) throw fail(std::string("\"") + key + "\" must be a string");
            return it->get<std::string>();
        };
        const auto side = [&](const char* key) {
            const auto it = item.find(key);
            // A value such as 640.0 is not an integer to the JSON library and is refused. An
            // unsigned value too large for int64_t turns negative, for example
            // 18446744073709551615 becomes -1, and fails the lower bound.
            if (it == item.end() || !it->is_number_integer() || it->get<int64_t>() < 1 || it->get<int64_t>() > kMaxSide)
                throw fail(std::string("\"") + key + "\" must be a whole number from 1 to 2048");
            return static_cast<int>(it->get<int64_t>());
        };
        c.id = str("id");
        if (!ValidId(c.id)) throw fail("creative id '" + c.id + "' must be 1-64 of a-z 0-9 - _");
        // insert reports false in second when the id is already in the set.
        if (!ids.insert(c.id).second) throw fail("creative id '" + c.id + "' is used twice");
        c.image = str("image");
        if (!ValidImage(c.image)) throw fail("creative '" + c.id + "': \"image\" must be files/... or an http(s) URL");
        c.text = str("text");
        if (!ValidText(c.text))
            throw fail("creative '" + c.id + "': \"text\" must be 1-280 bytes without control characters");
        c.width = side("width");
        c.height = side("height");
        const auto formats = item.find("formats");
        if (formats == item.end() || !formats->is_array() || formats->empty())
            throw fail("creative '" + c.id + "': \"formats\" must be a non-empty list");
        // One creative may serve both formats, and a repeated name just sets its flag again. An
        // entry that is not a string equals neither name and ends in the throw.
        for (const Json& f : *formats) {
            if (f == "rewarded")
                c.rewarded = true;
            else if (f == "interstitial")
                c.interstitial = true;
            else
                throw fail("creative '" + c.id + "': a format is \"rewarded\" or \"interstitial\"");
        }
        out._creatives.push_back(std::move(c));
    }
    return out;
}

// The pointers lead into this object's own list, so they must not outlive it. A creative with both
// formats is returned for either argument.
std::vector<const HouseAdCreative*> HouseAdCreatives::OfFormat(bool rewarded) const {
    std::vector<const HouseAdCreative*> out;
    for (const auto& c : _creatives)
        if (rewarded ? c.rewarded : c.interstitial) out.push_back(&c);
    return out;
}

} // namespace Quorlin::Server
