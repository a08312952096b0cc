#pragma once
// The running program's build id: the GNU build-id note the linker writes into the executable,
// as lower-case hex. It names the exact binary a crash report's addresses belong to.
#include <string>

namespace Quorlin::Platform {

class BuildId {
public:
    // The executable's build id; "unknown" when the binary carries none. Read once and kept.
    static const std::string& Current();
};

} // namespace Quorlin::Platform
