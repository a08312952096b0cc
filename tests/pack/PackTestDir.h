/*
 * Gives each test its own directory under the system's temporary folder and small helpers that
 * take names relative to it. SetUp must have run before any helper is used, because it sets the
 * path they share.
 */
#pragma once
// A fresh scratch directory per test, removed afterwards.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "platform/crypto/Bytes.h"

class PackTestDir : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // Process id, suite and test name together keep tests that run in parallel processes
        // apart.
        dir = std::filesystem::temp_directory_path() /
              ("quorlin-pack-" + std::to_string(::getpid()) + "-" + info->test_suite_name() + "-" + info->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    std::filesystem::path Path(const std::string& name) const { return dir / name; }

    void WriteFile(const std::string& name, const Quorlin::Platform::Bytes& data) const {
        std::ofstream out(Path(name), std::ios::binary);
        out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
    }
    Quorlin::Platform::Bytes ReadFile(const std::string& name) const {
        std::ifstream in(Path(name), std::ios::binary);
        // A file that cannot be opened reads as empty, so tests that need content must check for
        // it.
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    std::vector<std::string> Entries() const {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(dir))
            names.push_back(e.path().filename().string());
        // Directory iteration has no fixed order, so names are sorted to compare with a literal
        // list.
        std::sort(names.begin(), names.end());
        return names;
    }

    std::filesystem::path dir;
};
