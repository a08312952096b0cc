/*
 * Checks a relative name as text only, first for forbidden characters and then step by step
 * between slashes.
 */
#include "platform/engine/AssetPath.h"

namespace Quorlin::Platform {

bool IsSafeAssetName(std::string_view name) {
    if (name.empty() || name.size() > 512 || name.front() == '/') return false;
    for (char c : name) {
        if (c == '\\' || c == '\0' || c == ':') return false;
    }
    size_t start = 0;
    // `<=` also examines what follows a trailing slash: for "a/" start becomes 2, the size, and
    // the empty step is refused.
    while (start <= name.size()) {
        const size_t slash = name.find('/', start);
        const std::string_view step = name.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
        if (step.empty() || step == "." || step == "..") return false;
        if (slash == std::string_view::npos) break;
        start = slash + 1;
    }
    return true;
}

} // namespace Quorlin::Platform
