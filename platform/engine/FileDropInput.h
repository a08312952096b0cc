#pragma once
// Files dropped on the window (a desktop's drag and drop), handed to whoever listens, on the
// main thread. The path is outside input: a listener decides what the file is and whether it
// wants it. The window backend raises it; tests and developer options may drop a file too.
#include <string>

#include "platform/engine/Event.h"

namespace Quorlin::Platform {

class FileDropInput {
public:
    static FileDropInput& Instance();

    // Raised once per dropped file with its path as the system gave it.
    Event<const std::string&> Dropped;

    // Main thread. An empty path is no file and raises nothing.
    void Drop(const std::string& path);
};

} // namespace Quorlin::Platform
