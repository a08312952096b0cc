#pragma once
// The packaged assets, by address: "Localization/en", "Prefabs/PlayRoom/SingleHitCell". An
// address is a relative path without extension under the assets root; the file may carry any
// extension (".json", ".txt", ".mp3", ...), the kind asked for decides which one is preferred
// when several files share the address.
//
// Root: SetRoot(dir), else $QUORLIN_ASSETS_DIR, else the source tree's assets/ recorded at build
// time when it exists, else "assets" next to the executable.
//
// Addresses come from data files (layouts, beatmap lists) as well as code, so they are checked:
// an empty or absolute address, a "." or ".." component, a backslash or a NUL is refused, and so
// is a file that resolves (through links) outside the root.
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Quorlin::Platform {

enum class AssetKind { Text, Binary, Audio };

class AssetCatalogue {
public:
    static AssetCatalogue& Instance();

    AssetCatalogue();
    explicit AssetCatalogue(std::filesystem::path root);

    void SetRoot(std::filesystem::path root);
    std::filesystem::path Root() const;

    static bool IsValidAddress(std::string_view address);

    // The file behind an address, or nothing (bad address, no such asset).
    std::optional<std::filesystem::path> Resolve(std::string_view address, AssetKind kind = AssetKind::Binary) const;
    bool Exists(std::string_view address, AssetKind kind = AssetKind::Binary) const;

    std::optional<std::string> LoadText(std::string_view address) const;
    std::optional<std::vector<uint8_t>> LoadBytes(std::string_view address) const;
    // The audio file's path (decoders open files themselves).
    std::optional<std::filesystem::path> AudioPath(std::string_view address) const;

    static std::filesystem::path DefaultRoot();

private:
    mutable std::mutex _mutex;
    std::filesystem::path _root;
};

} // namespace Quorlin::Platform
