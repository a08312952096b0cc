#pragma once
// A script's `screenshot FILE`: the scenes as the phone-sized canvas shows them, drawn off-screen.
#include <string>

namespace Quorlin::App {

class ScreenCapture {
public:
    static bool Save(const std::string& file, std::string& error);
};

} // namespace Quorlin::App
