#pragma once
// encrypt / decrypt of single content files with their name-derived keys.
#include <filesystem>
#include <optional>
#include <string>

namespace Quorlin::Pack {

struct PackCryptResult {
    std::string keyName; // the name the key came from
    std::size_t inputBytes = 0;
    std::size_t outputBytes = 0;
};

// The name the game derives the key from: the file name with its extension. The game takes it
// from the unescaped last segment of the file's URL, so a file must be served under this name.
std::string KeyNameOf(const std::filesystem::path& path);

// Encrypts `in` into `out`; the key comes from `keyName`, by default out's file name.
PackCryptResult EncryptFile(const std::filesystem::path& in, const std::filesystem::path& out,
                            const std::optional<std::string>& keyName = std::nullopt);

// Decrypts `in` into `out`; the key comes from `keyName`, by default in's file name. Nothing is
// written when the data do not decrypt. Throws PackError.
PackCryptResult DecryptFile(const std::filesystem::path& in, const std::filesystem::path& out,
                            const std::optional<std::string>& keyName = std::nullopt);

} // namespace Quorlin::Pack
