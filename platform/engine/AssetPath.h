#pragma once
// Asset names come from layout files and game data; they must stay inside the assets folder.
#include <string_view>

namespace Quorlin::Platform {

// True for a relative name of plain steps ("Prefabs/PlayRoom/SingleHitCell"): not empty, no
// leading '/', no backslash, no NUL, no "." or ".." step, no drive-like ':'.
bool IsSafeAssetName(std::string_view name);

} // namespace Quorlin::Platform
