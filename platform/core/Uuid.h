#pragma once
#include <string>

namespace Quorlin::Platform {

class Uuid {
public:
    // A random (version 4, variant 1) UUID in its 36-character form, lower-case hex with
    // hyphens: "xxxxxxxx-xxxx-4xxx-yxxx-xxxxxxxxxxxx". Drawn from the OS entropy source, not from
    // Random, so ids stay unique even when a headless run seeds Random.
    static std::string NewString();
};

} // namespace Quorlin::Platform
