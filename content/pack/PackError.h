#pragma once
// Failures of the content tool. A PackError is bad input or a file problem (exit status 1), a
// UsageError a wrong command line (exit status 2).
#include <stdexcept>
#include <string>

namespace Quorlin::Pack {

class PackError : public std::runtime_error {
public:
    explicit PackError(const std::string& what) : std::runtime_error(what) {}
};

class UsageError : public std::runtime_error {
public:
    explicit UsageError(const std::string& what) : std::runtime_error(what) {}
};

} // namespace Quorlin::Pack
