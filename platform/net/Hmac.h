#pragma once
// HMAC-SHA256, hex-encoded (lower case, 64 digits). Used to sign API requests.
#include <string>
#include <string_view>

namespace Quorlin::Platform {

std::string HmacSha256Hex(std::string_view key, std::string_view message);

} // namespace Quorlin::Platform
