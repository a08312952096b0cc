/*
 * Keeps header names unique without regard to case, so setting one again replaces its value.
 */
#include "platform/net/HttpRequest.h"

#include <algorithm>
#include <cctype>

namespace Quorlin::Platform {

namespace {
bool SameName(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               // std::tolower needs a value in unsigned char range, hence the casts.
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}
} // namespace

void HttpRequest::SetHeader(std::string name, std::string value) {
    for (auto& h : headers) {
        if (SameName(h.first, name)) {
            // The spelling first stored stays; only the value changes.
            h.second = std::move(value);
            return;
        }
    }
    headers.emplace_back(std::move(name), std::move(value));
}

} // namespace Quorlin::Platform
