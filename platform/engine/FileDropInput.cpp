/*
 * Passes a dropped file's path to the Dropped listeners through one shared instance, logging it
 * first and ignoring empty paths.
 */
#include "platform/engine/FileDropInput.h"

#include "platform/core/Log.h"

namespace Quorlin::Platform {

FileDropInput& FileDropInput::Instance() {
    static FileDropInput instance;
    return instance;
}

void FileDropInput::Drop(const std::string& path) {
    if (path.empty()) return;
    Log::Tagged("FileDropInput", "dropped " + path);
    Dropped.Invoke(path);
}

} // namespace Quorlin::Platform
