#pragma once
// The loading scene on the headless backend: the packaged Loading scene, stub "PlayRoom" and
// "MainRoom" scenes, a cache directory, captured tracker events, every progress value shown,
// and a content store plus the stage-info route on the loopback test server:
//   GET /content/<name>       the file published under <name>, else 404
//   GET /fault/404/<name>     404
//   GET /fault/hang/<name>    held until the server is released (a download to leave behind)
//   GET /quorlin/stage/info   `stageInfoStatus` with `stageInfoBody`
#include "ScreensTestSupport.h"

#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "content/fetch/BeatmapResourceManager.h"
#include "content/fetch/CacheManager.h"
#include "content/fetch/DecryptorUtils.h"
#include "content/hub/PlayRoomCenter.h"
#include "content/hub/SceneHelper.h"
#include "content/hub/TutorialStage.h"
#include "platform/core/DiskSpace.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/crypto/Bytes.h"
#include "platform/engine/SceneManager.h"
#include "screens/BaseDialog.h"
#include "screens/I18N.h"
#include "screens/LoadingPresenter.h"
#include "services/ServiceHooks.h"
#include "services/Tracker.h"
#include "tests/support/ContentFileStore.h"
#include "tests/support/TestHttpServer.h"

namespace Korvo::Game::Testing {

class LoadingTest : public ScreensTest {
protected:
    void SetUp() override {
        ScreensTest::SetUp();
        namespace fs = std::filesystem;
        fs::copy_file(fs::path(QUORLIN_ASSETS_DIR) / "Scenes" / "Loading.json",
                      AssetsRoot() / "Scenes" / "Loading.json", fs::copy_options::overwrite_existing);
        LoadingPresenter::Register();
        UseLanguage(Lang::EN, "en");
        CacheManager::SetPersistentDataPath((_root / "data").string());
        BeatmapResourceManager::Instance().persistentDataPath = (_root / "data").string();
        P::DiskSpace::SetQuery([](const fs::path&) { return int64_t{4096}; });
        Tracker::SetEventLogSink([this](const LogEvent& e) { events.push_back(e); });
        LoadingPresenter::SetProgressListener([this](float v) { shown.push_back(v); });
        server = std::make_unique<Quorlin::Testing::TestHttpServer>(
            [this](httplib::Server& s, Quorlin::Testing::TestHttpServer& self) { AddRoutes(s, self); });
        ASSERT_TRUE(server->Started());
        Korvo::Utility::ServiceHooks hooks;
        hooks.udid = [] { return std::string("udid-1"); };
        hooks.setting = [this](std::string_view key) -> std::optional<std::string> {
            if (key == "quorlin.api_host") return server->BaseUrl();
            return std::nullopt;
        };
        Korvo::Utility::ServiceHooks::Install(std::move(hooks));
        PlayRoomCenter::Instance().TryDestroyRoom();
        SceneHelper::Reset();
        LoadingPresenter::loadingStageModel.reset();
    }

    void TearDown() override {
        BeatmapResourceManager::Instance().Cancel();
        server.reset();
        LoadingPresenter::SetProgressListener({});
        LoadingPresenter::SetGuideContent({});
        PlayRoomCenter::Instance().TryDestroyRoom();
        LoadingPresenter::loadingStageModel.reset();
        SceneHelper::Reset();
        P::DiskSpace::SetQuery({});
        Tracker::ResetSinks();
        Korvo::Utility::ServiceHooks::Reset();
        ScreensTest::TearDown();
    }

    // Publishes `plain` encrypted with the key of `name`.
    void Publish(const std::string& name, P::ByteView plain) {
        SetFile(name, P::ToString(DecryptorUtils::Encryptor(name, plain)));
    }
    void Publish(const std::string& name, std::string_view plain) { Publish(name, P::AsBytes(plain)); }
    void Publish(const std::string& name, const std::vector<uint8_t>& plain) {
        Publish(name, P::ByteView(plain.data(), plain.size()));
    }
    // Puts bytes on the store as they are.
    void SetFile(const std::string& name, std::string body) {
        _files.Set(name, std::move(body));
    }

    // A stage whose beatmap and music are the store's `bpmRoute` and `bpmdRoute` (or, given
    // with a scheme, those addresses).
    std::shared_ptr<StageModel> Stage(const std::string& bpmRoute, const std::string& bpmdRoute,
                                      const std::string& sid = "s-7") {
        auto m = std::make_shared<StageModel>();
        m->stage.emplace();
        m->stage->sid = sid;
        m->stage->aid = "a-3";
        m->stage->hp = 5;
        m->stage->beatmap.emplace();
        m->stage->beatmap->url = Address(bpmRoute);
        m->stage->beatmap->md5 = "0123456789abcdef0123456789abcdef";
        m->stage->beatmapData.emplace();
        m->stage->beatmapData->url = Address(bpmdRoute);
        m->stage->beatmapData->md5 = "fedcba9876543210fedcba9876543210";
        return m;
    }

    std::string Address(const std::string& route) const {
        return route.rfind("http", 0) == 0 ? route : server->BaseUrl() + route;
    }

    std::string ActiveScene() { return P::SceneManager::Instance().ActiveScene()->Name(); }

    // Runs frames until the scene `name` is active (transfers run on their own threads, so the
    // count of frames is not fixed; the bound only stops a broken test).
    bool RunUntilScene(const std::string& name) {
        P::LogCapture log;
        const bool reached = _backend->RunUntil([&] { return ActiveScene() == name; }, 2'000'000);
        if (!reached) {
            std::string lines;
            for (const auto& l : log.Lines()) lines += l + "\n";
            ADD_FAILURE() << "still in " << ActiveScene() << "; log:\n" << lines;
        }
        return reached;
    }

    // The dialog kept over the main list, or null.
    BaseDialog* RetryDialog() {
        for (BaseDialog* d : P::SceneManager::Instance().FindObjectsOfType<BaseDialog>())
            if (!d->IsDismissed()) return d;
        return nullptr;
    }

    std::string DialogText(BaseDialog* dialog, const std::string& path) {
        P::Node* n = dialog->GetNode()->FindPath(path);
        if (!n) return "<missing " + path + ">";
        auto* t = n->GetComponent<P::Text>();
        return t ? t->String() : "<no text>";
    }

    void ClickDialog(BaseDialog* dialog, const std::string& button) {
        P::Node* n = dialog->GetNode()->FindPath("Panel/Buttons/" + button);
        ASSERT_NE(n, nullptr) << button;
        auto* b = n->GetComponent<P::Button>();
        ASSERT_NE(b, nullptr) << button;
        b->Click();
    }

    int RequestsTo(const std::string& path) {
        int n = 0;
        for (const auto& r : server->Requests())
            if (r.path == path) ++n;
        return n;
    }

    std::vector<std::string> Labels() const {
        std::vector<std::string> labels;
        for (const auto& e : events)
            labels.push_back(e.label);
        return labels;
    }

    // The whole percents shown, each run of equal values once.
    std::vector<int> Percents() const {
        std::vector<int> out;
        for (float v : shown) {
            const int p = static_cast<int>(v * 100.0f);
            if (out.empty() || out.back() != p) out.push_back(p);
        }
        return out;
    }

    std::unique_ptr<Quorlin::Testing::TestHttpServer> server;
    std::vector<LogEvent> events;
    std::vector<float> shown;
    std::string stageInfoBody = R"({"status":1,"data":{}})";
    int stageInfoStatus = 200;

private:
    void AddRoutes(httplib::Server& s, Quorlin::Testing::TestHttpServer& self) {
        _files.Serve(s);
        s.Get(R"(/fault/404/([^/]+))", [](const httplib::Request&, httplib::Response& res) {
            res.status = 404;
            res.set_content("no", "text/plain");
        });
        s.Get(R"(/fault/hang/([^/]+))", [&self](const httplib::Request&, httplib::Response& res) {
            self.PostEvent("hang");
            self.HoldUntilReleased();
            res.set_content("late", "text/plain");
        });
        s.Get("/quorlin/stage/info", [this](const httplib::Request&, httplib::Response& res) {
            res.status = stageInfoStatus;
            res.set_content(stageInfoBody, "application/json");
        });
    }

    Quorlin::Testing::ContentFileStore _files;
};

} // namespace Korvo::Game::Testing
