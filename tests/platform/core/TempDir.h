/*
 * Gives a test its own directory on disk. The random name keeps tests that run at the same time
 * apart, and Write creates missing parent directories before it writes a file.
 */
#pragma once
#include "platform/core/Uuid.h"

#include <filesystem>
#include <fstream>
#include <string>

namespace Quorlin::Platform::Testing {

// A fresh directory under the system's temporary directory, removed with the object.
class TempDir {
public:
    TempDir() : _path(std::filesystem::temp_directory_path() / ("quorlin-test-" + Uuid::NewString())) {
        std::filesystem::create_directories(_path);
    }
    ~TempDir() {
        // With an error_code a failed removal is not thrown, which in a destructor would end the
        // process.
        std::error_code ec;
        std::filesystem::remove_all(_path, ec);
    }
    // A copy would remove the directory while the other object still uses it.
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& Path() const { return _path; }

    void Write(const std::filesystem::path& relative, const std::string& content) const {
        std::filesystem::create_directories((_path / relative).parent_path());
        std::ofstream(_path / relative, std::ios::binary) << content;
    }

private:
    std::filesystem::path _path;
};

} // namespace Quorlin::Platform::Testing
