#pragma once
// The command-line options of the server's own ad network (quorlin-server --help lists them).
#include "server/HouseAdSettings.h"

#include <string>

namespace Quorlin::Server {

class HouseAdOptions {
public:
    static bool Knows(const std::string& name);
    // Applies one option; false with the reason in `error` when the value is wrong.
    static bool Apply(const std::string& name, const std::string& value, HouseAdSettings& settings, std::string& error);
    static const char* Usage();
};

} // namespace Quorlin::Server
