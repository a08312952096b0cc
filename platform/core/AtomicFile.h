#pragma once
// Replaces a file so that a crash or a kill at any moment leaves either the old file or the new
// one, whole: the bytes go to "<file>.tmp", which is synced, renamed over the file, and then the
// directory entry is synced too. The directory is made if missing.
#include <filesystem>
#include <string>
#include <string_view>

namespace Quorlin::Platform {

// False on failure, with `error` naming the step and the system's reason ("fsync: No space left
// on device"); the temporary file is removed and the old file is left as it was.
bool WriteFileAtomically(const std::filesystem::path& file, std::string_view bytes, std::string& error,
                         int mode = 0644);

} // namespace Quorlin::Platform
