/*
 * Reads the network settings through the settings hook and brings them into the form that requests
 * need. Nothing is cached, and a missing hook looks the same as an unset value: empty text.
 */
#include "services/NetSettings.h"

#include "platform/core/Log.h"
#include "services/ServiceHooks.h"

#include <charconv>

namespace Korvo::Utility {
namespace {

std::string Read(const char* key) {
    const auto& hook = ServiceHooks::Current().setting;
    if (!hook) return {};
    return hook(key).value_or("");
}

std::string Host(const char* key) {
    std::string host = Read(key);
    // Trailing slashes go, however many, so that ContentUrl can join with exactly one.
    while (!host.empty() && host.back() == '/')
        host.pop_back();
    return host;
}

} // namespace

std::string NetSettings::ApiHost() {
    return Host(kApiHostKey);
}

std::string NetSettings::ContentHost() {
    return Host(kContentHostKey);
}

std::string NetSettings::ContentUrl(const std::string& url) {
    if (url.empty() || url.find("://") != std::string::npos) return url;
    std::string base = ContentHost();
    if (base.empty()) base = ApiHost();
    if (base.empty()) return url;
    size_t start = 0;
    // Leading slashes are skipped for the same reason: "files/a.bpm" and "//files/a.bpm" give the
    // same address.
    while (start < url.size() && url[start] == '/')
        ++start;
    return base + "/" + url.substr(start);
}

int64_t NetSettings::SignatureConstant() {
    const std::string text = Read(kSignatureConstantKey);
    if (text.empty()) return kDefaultSignatureConstant;
    int64_t value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The text must be a number to its last character: "12x" parses as 12 but is refused.
    if (ec != std::errc() || end != text.data() + text.size()) {
        Quorlin::Platform::Log::Warning("NetSettings >> malformed " + std::string(kSignatureConstantKey) +
                                        ", using the default");
        return kDefaultSignatureConstant;
    }
    return value;
}

} // namespace Korvo::Utility
