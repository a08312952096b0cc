#pragma once
// Whole-file reads and crash-safe writes for the content tool.
#include "platform/crypto/Bytes.h"

#include <filesystem>
#include <string>

namespace Quorlin::Pack {

// The whole content of a regular file. Throws PackError naming the file and the reason.
Platform::Bytes ReadWholeFile(const std::filesystem::path& path);

// Writes to a temporary file beside `path`, syncs it and renames it over `path`, so a crash or a
// full disk never leaves a half-written file under the final name. Throws PackError.
void WriteFileAtomically(const std::filesystem::path& path, Platform::ByteView data);

// A song folder's music and beatmaps, "song.mp3", "easy.json", "normal.json" and "hard.json",
// each written atomically; the folder is created when missing. Throws PackError.
void WriteSongFiles(const std::filesystem::path& outDir, Platform::ByteView mp3, const std::string& easy,
                    const std::string& normal, const std::string& hard);

} // namespace Quorlin::Pack
