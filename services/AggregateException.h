#pragma once
// Several failures of one operation (two fetches run together), kept in the order they came.
// The error dialog words the first of them.
#include <exception>
#include <stdexcept>
#include <vector>

namespace Korvo::Game {

class AggregateException : public std::runtime_error {
public:
    explicit AggregateException(std::vector<std::exception_ptr> inner)
        : std::runtime_error("One or more errors occurred."), _inner(std::move(inner)) {}
    const std::vector<std::exception_ptr>& InnerExceptions() const { return _inner; }

private:
    std::vector<std::exception_ptr> _inner;
};

} // namespace Korvo::Game
