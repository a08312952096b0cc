#pragma once
// Thrown by the crypto helpers for input they cannot process (wrong key size, bad length,
// bad padding) and for library failures. Callers treat it like any malformed input.
#include <stdexcept>
#include <string>

namespace Quorlin::Platform {

class CryptoError : public std::runtime_error {
public:
    explicit CryptoError(const std::string& what) : std::runtime_error(what) {}
};

} // namespace Quorlin::Platform
