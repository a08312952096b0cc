#pragma once
// The calling thread's stack as text lines ("binary(function+offset) [address]"), for crash
// reports. Symbol names need the binary's dynamic symbol table; without it the lines carry
// the binary and the address, which the build id lets a developer resolve.
#include <string>
#include <vector>

namespace Quorlin::Platform {

class StackTrace {
public:
    // At most `maxFrames` frames, leaving out this call and the `skip` frames above it.
    static std::vector<std::string> Capture(int skip = 0, int maxFrames = 48);
};

} // namespace Quorlin::Platform
