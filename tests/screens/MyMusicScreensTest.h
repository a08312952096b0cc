#pragma once
// The screens of My music in-process: a store in the test's data folder that the catalogue
// joins, the add of a dropped file (or a typed path) installed with every outcome kept, the
// "First" scene loaded, English texts; the process-wide adder is left idle for the next test.
#include <filesystem>
#include <string>
#include <vector>

#include "ScreensTestSupport.h"
#include "content/local/MyMusicStore.h"
#include "platform/engine/SceneManager.h"
#include "screens/ErrorTip.h"
#include "screens/MyMusicDrop.h"
#include "screens/SongsManager.h"

namespace Korvo::Game::Testing {

class MyMusicScreensTest : public ScreensTest {
protected:
    void SetUp() override {
        ScreensTest::SetUp();
        UseLanguage(Lang::EN, "en");
        store = _root / "data" / MyMusicStore::FolderName;
        SongsManager::Instance().myMusicRoot = store;
        MyMusicDrop::Install(store, [this](const MyMusicAddOutcome& o) { outcomes.push_back(o); });
        ASSERT_TRUE(P::SceneManager::Instance().LoadScene("First"));
        Frame();
    }
    void TearDown() override {
        MyMusicDrop::Uninstall();
        _backend->RunUntil([] { return !MyMusicAdder::Instance().IsAdding(); }, 600);
        SongsManager::Instance().myMusicRoot.reset();
        SongsManager::Instance().RefreshMainSonglist();
        ScreensTest::TearDown();
    }
    static std::vector<std::string> Toasts() {
        std::vector<std::string> texts;
        for (auto* tip : P::SceneManager::Instance().FindObjectsOfType<ErrorTip>())
            if (auto* t = tip->tipText.Get()) texts.push_back(t->String());
        return texts;
    }
    bool RunUntilEnded(std::size_t count) {
        return _backend->RunUntil([&] { return outcomes.size() >= count; }, 600);
    }

    std::filesystem::path store;
    std::vector<MyMusicAddOutcome> outcomes;
};

} // namespace Korvo::Game::Testing
