/*
 * Gives a screen test a private run of the engine. SetUp builds a uniquely named directory tree,
 * drops what earlier tests left in the process-wide singletons and points them at the tree;
 * TearDown undoes this. Virtual time moves when a test calls Frame or Frames. A derived fixture
 * calls this SetUp first, since it needs _root, and this TearDown last.
 */
#pragma once
// A fresh engine on the headless backend (60 fps virtual time) with an assets root made of the
// packaged prefabs and localization tables plus the test scenes of data/, and a settings store
// in a scratch directory.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "platform/backends/headless/HeadlessBackend.h"
#include "platform/core/AssetCatalogue.h"
#include "platform/core/FrameLoop.h"
#include "platform/core/SettingsStore.h"
#include "platform/core/Uuid.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Layout.h"
#include "screens/DialogComponents.h"
#include "screens/LocalizationManager.h"

namespace Korvo::Game::Testing {

namespace P = Quorlin::Platform;

class ScreensTest : public ::testing::Test {
protected:
    void SetUp() override {
        namespace fs = std::filesystem;
        _root = fs::temp_directory_path() / ("quorlin-screens-" + P::Uuid::NewString());
        fs::create_directories(_root / "assets");
        const fs::path assets = QUORLIN_ASSETS_DIR;
        const fs::path data = QUORLIN_TEST_DATA_DIR;
        const auto opts = fs::copy_options::recursive;
        fs::copy(assets / "Prefabs", _root / "assets" / "Prefabs", opts);
        fs::copy(assets / "Localization", _root / "assets" / "Localization", opts);
        fs::copy(data / "Scenes", _root / "assets" / "Scenes", opts);
        // The test prefabs are copied over the packaged ones, so one with the same name replaces
        // it. Without overwrite_existing the copy would throw on the first such name.
        fs::copy(data / "Prefabs", _root / "assets" / "Prefabs", opts | fs::copy_options::overwrite_existing);
        fs::create_directories(_root / "data");

        // The singletons live as long as the process, so old state is cleared before the new roots
        // are set.
        P::FrameLoop::Instance().Clear();
        _backend = std::make_unique<P::HeadlessBackend>(60.0);
        P::Engine::Instance().Reset();
        P::LayoutLoader::ClearCache();
        P::Engine::Instance().SetAssetsRoot(AssetsRoot());
        P::AssetCatalogue::Instance().SetRoot(AssetsRoot());
        P::SettingsStore::Instance().Open(_root / "data");
        P::Engine::Instance().Attach();
        RegisterDialogComponents();
    }

    void TearDown() override {
        P::Engine::Instance().Reset();
        P::LayoutLoader::ClearCache();
        _backend.reset();
        P::FrameLoop::Instance().Clear();
        // With an error_code remove_all does not throw, so a directory that cannot be deleted does
        // not fail the test.
        std::error_code ec;
        std::filesystem::remove_all(_root, ec);
    }

    std::filesystem::path AssetsRoot() const { return _root / "assets"; }

    void Frames(int n) { _backend->RunFrames(n); }
    void Frame() { _backend->RunFrame(); }
    double Now() const { return _backend->VirtualSeconds(); }

    // Loads one table as the current language.
    void UseLanguage(Lang lang, const std::string& table) {
        auto* lm = LocalizationManager::Instance();
        lm->CurrentLang = lang;
        // A failed ASSERT leaves only this helper; the calling test runs on.
        ASSERT_TRUE(lm->LoadLocalizedText(table));
    }

    std::filesystem::path _root;
    std::unique_ptr<P::HeadlessBackend> _backend;
};

} // namespace Korvo::Game::Testing
