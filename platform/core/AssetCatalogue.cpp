/*
 * Maps an address to a real file under the assets root and reads it. Resolve does the central
 * work: it checks the address, gathers files with a matching name, ranks them by kind and returns
 * the first whose canonical path lies inside the root. The loaders and Exists go through it and
 * report failure as an empty result. The mutex guards only the root, which Resolve copies at the
 * start, so a lookup under way keeps its root when SetRoot is called.
 */
#include "platform/core/AssetCatalogue.h"

#include "platform/core/Log.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <fstream>
#include <system_error>

namespace Quorlin::Platform {
namespace fs = std::filesystem;
namespace {

// Packaged assets are small; anything larger is not one of ours and is not read into memory.
constexpr uintmax_t kMaxAssetBytes = 256ull * 1024 * 1024;

// Order matters: a position in this list is the rank Resolve sorts by, and an extension not listed
// comes after all of these.
std::vector<std::string_view> PreferredExtensions(AssetKind kind) {
    switch (kind) {
    case AssetKind::Text:
        return {".json", ".txt", ".bytes", ".xml", ".csv"};
    case AssetKind::Audio:
        return {".mp3", ".wav", ".ogg"};
    case AssetKind::Binary:
        break;
    }
    return {".bytes", ".bin", ".json", ".txt", ".png", ".mp3"};
}

// Compares whole path components, not characters, so "/a/assets" does not contain "/a/assets2/x".
// Both paths must already be canonical, or links and ".." would defeat the comparison.
bool Inside(const fs::path& root, const fs::path& file) {
    auto r = root.begin();
    auto f = file.begin();
    for (; r != root.end(); ++r, ++f) {
        if (r->empty() && std::next(r) == root.end()) break; // trailing separator
        if (f == file.end() || *r != *f) return false;
    }
    return true;
}

std::optional<std::vector<uint8_t>> ReadFile(const fs::path& path) {
    std::error_code ec;
    // The size is checked before the buffer is allocated. An empty file gives an empty vector,
    // which callers can tell from the nullopt of a failure.
    const uintmax_t size = fs::file_size(path, ec);
    if (ec) return std::nullopt;
    if (size > kMaxAssetBytes) {
        Log::Error("AssetCatalogue >> asset too large: " + path.string());
        return std::nullopt;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    if (size > 0 && !in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size))) {
        return std::nullopt;
    }
    return bytes;
}

} // namespace

AssetCatalogue& AssetCatalogue::Instance() {
    static AssetCatalogue catalogue;
    return catalogue;
}

AssetCatalogue::AssetCatalogue() : _root(DefaultRoot()) {}
AssetCatalogue::AssetCatalogue(fs::path root) : _root(std::move(root)) {}

void AssetCatalogue::SetRoot(fs::path root) {
    std::lock_guard lock(_mutex);
    _root = std::move(root);
}

// Returns a copy, so the caller can use it after the lock is released.
fs::path AssetCatalogue::Root() const {
    std::lock_guard lock(_mutex);
    return _root;
}

fs::path AssetCatalogue::DefaultRoot() {
    if (const char* env = std::getenv("QUORLIN_ASSETS_DIR"); env && *env) return fs::path(env);
    std::error_code ec;
#ifdef QUORLIN_ASSETS_DIR
    // The built-in path is used only if it exists on this machine; the environment variable above
    // is taken unchecked.
    if (fs::is_directory(QUORLIN_ASSETS_DIR, ec)) return fs::path(QUORLIN_ASSETS_DIR);
#endif
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) return exe.parent_path() / "assets";
    return fs::path("assets");
}

bool AssetCatalogue::IsValidAddress(std::string_view address) {
    if (address.empty() || address.front() == '/') return false;
    if (address.find('\\') != std::string_view::npos || address.find('\0') != std::string_view::npos) return false;
    size_t start = 0;
    // The bound is inclusive so that a trailing slash yields one last empty part: for "a/", start
    // reaches 2, the size, and the address is refused. For "a/b" the parts start at 0 and 2, then
    // start becomes 4 and the loop ends.
    while (start <= address.size()) {
        size_t end = address.find('/', start);
        if (end == std::string_view::npos) end = address.size();
        std::string_view part = address.substr(start, end - start);
        if (part.empty() || part == "." || part == "..") return false;
        start = end + 1;
    }
    return true;
}

std::optional<fs::path> AssetCatalogue::Resolve(std::string_view address, AssetKind kind) const {
    if (!IsValidAddress(address)) {
        Log::Warning("AssetCatalogue >> refused address \"" + std::string(address) + "\"");
        return std::nullopt;
    }
    const fs::path root = Root();
    std::error_code ec;
    // Candidates are canonicalised below, so the root must be too, or a root reached through a
    // link would seem not to contain its own files.
    const fs::path canonicalRoot = fs::weakly_canonical(root, ec);
    if (ec) return std::nullopt;
    const fs::path base = root / fs::path(std::string(address));
    const fs::path dir = base.parent_path();
    const std::string stem = base.filename().string();

    // Candidates: the exact name, then every "<stem>.<ext>" in the directory.
    std::vector<fs::path> candidates;
    if (fs::is_regular_file(base, ec)) candidates.push_back(base);
    if (fs::is_directory(dir, ec)) {
        for (const auto& entry : fs::directory_iterator(dir, ec)) {
            const fs::path& p = entry.path();
            // Only the last extension is cut off: "en" matches "en.json" but not "en.old.json".
            if (p.stem().string() == stem && p.has_extension() && entry.is_regular_file(ec)) candidates.push_back(p);
        }
    }
    if (candidates.empty()) return std::nullopt;
    const auto prefs = PreferredExtensions(kind);
    auto rank = [&](const fs::path& p) {
        // The exact name beats every extension. For Text, "en.json" ranks 0, "en.txt" 1 and
        // "en.png" 5, the size of the list.
        if (p == base) return -1;
        auto it = std::find(prefs.begin(), prefs.end(), p.extension().string());
        return it == prefs.end() ? static_cast<int>(prefs.size()) : static_cast<int>(it - prefs.begin());
    };
    std::sort(candidates.begin(), candidates.end(), [&](const fs::path& a, const fs::path& b) {
        const int ra = rank(a), rb = rank(b);
        // Directory order is unspecified, so equal ranks are settled by path to keep the choice
        // repeatable.
        return ra != rb ? ra < rb : a < b;
    });
    for (const auto& c : candidates) {
        // Links are followed here, before the containment check. A candidate that fails is skipped
        // and the next one gets its turn.
        const fs::path real = fs::weakly_canonical(c, ec);
        if (ec) continue;
        if (!Inside(canonicalRoot, real)) {
            Log::Warning("AssetCatalogue >> \"" + std::string(address) + "\" leads outside the assets root");
            continue;
        }
        return real;
    }
    return std::nullopt;
}

bool AssetCatalogue::Exists(std::string_view address, AssetKind kind) const { return Resolve(address, kind).has_value(); }

std::optional<std::string> AssetCatalogue::LoadText(std::string_view address) const {
    auto path = Resolve(address, AssetKind::Text);
    if (!path) return std::nullopt;
    auto bytes = ReadFile(*path);
    if (!bytes) return std::nullopt;
    return std::string(bytes->begin(), bytes->end());
}

std::optional<std::vector<uint8_t>> AssetCatalogue::LoadBytes(std::string_view address) const {
    auto path = Resolve(address, AssetKind::Binary);
    if (!path) return std::nullopt;
    return ReadFile(*path);
}

std::optional<fs::path> AssetCatalogue::AudioPath(std::string_view address) const {
    return Resolve(address, AssetKind::Audio);
}

} // namespace Quorlin::Platform
