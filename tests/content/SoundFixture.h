#pragma once
// The sound manager from a known state: a scratch folder whose "cache" holds the settings store
// and the cache, the headless backend's frames (a worker's decode finishes on the main thread),
// and the manager reset before and after each case.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "content/fetch/CacheManager.h"
#include "content/music/SoundManager.h"
#include "platform/backends/headless/HeadlessBackend.h"
#include "platform/core/FrameLoop.h"
#include "platform/core/SettingsStore.h"
#include "platform/core/Uuid.h"

namespace Korvo::Game::Testing {

class SoundFixture : public ::testing::Test {
protected:
    explicit SoundFixture(std::string prefix) : _prefix(std::move(prefix)) {}

    void SetUp() override {
        namespace P = Quorlin::Platform;
        _root = std::filesystem::temp_directory_path() / (_prefix + P::Uuid::NewString());
        _cache = _root / "cache";
        std::filesystem::create_directories(_cache);
        P::FrameLoop::Instance().Clear();
        _backend = std::make_unique<P::HeadlessBackend>(60.0);
        P::SettingsStore::Instance().Open(_cache);
        CacheManager::SetPersistentDataPath(_cache.string());
        SoundManager::Instance().Reset();
    }
    void TearDown() override {
        SoundManager::Instance().Reset();
        CacheManager::SetPersistentDataPath("");
        _backend.reset();
        Quorlin::Platform::FrameLoop::Instance().Clear();
        std::error_code ec;
        std::filesystem::remove_all(_root, ec);
    }

    std::filesystem::path _root, _cache;
    std::unique_ptr<Quorlin::Platform::HeadlessBackend> _backend;

private:
    std::string _prefix;
};

} // namespace Korvo::Game::Testing
