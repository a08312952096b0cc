// Starting the game's own server when no API host is configured.
#include "E2eFixture.h"

#include "server/GameServer.h"
#include "services/NetSettings.h"

namespace QuorlinE2e {
namespace {

using Korvo::Utility::NetSettings;
using Quorlin::App::LocalServerBootstrap;
using Quorlin::App::LocalServerOptions;
using Quorlin::App::ServiceSetup;

class LocalServerBootstrapTest : public E2eFixture {};

// Each part of the start is mirrored by the stop: running flag, base URL, the host NetSettings
// hands out and a live answer to a request.
TEST_F(LocalServerBootstrapTest, StartsOnLoopbackForThisRunOnlyAndWithdrawsTheHostOnStop) {
    ASSERT_EQ(NetSettings::ApiHost(), "");
    StartLocalServer();
    ASSERT_TRUE(local->IsRunning());
    const std::string host = local->BaseUrl();
    // rfind with position 0 is a prefix test. The next check rules out port 0, so the URL has to
    // name the port really bound.
    EXPECT_EQ(host.rfind("http://127.0.0.1:", 0), 0u) << host;
    EXPECT_NE(host, "http://127.0.0.1:0");
    EXPECT_EQ(NetSettings::ApiHost(), host);
    EXPECT_EQ(local->ContentDir(), CatalogueDir());
    ASSERT_TRUE(List());
    // The address changes every run, so it is never written to the stored settings.
    auto& store = Quorlin::Platform::SettingsStore::Instance();
    // HasKey covers the store in memory. Saving and then reading the file covers what the next run
    // would load.
    EXPECT_FALSE(store.HasKey(NetSettings::kApiHostKey));
    ASSERT_TRUE(store.Save());
    EXPECT_EQ(ReadText(store.FilePath()).find("api_host"), std::string::npos);

    local->Stop();
    local->Stop(); // idempotent
    EXPECT_FALSE(local->IsRunning());
    EXPECT_EQ(local->BaseUrl(), "");
    EXPECT_EQ(NetSettings::ApiHost(), "");
    EXPECT_THROW(Get("/quorlin/stage/list"), Quorlin::Platform::HttpError) << "nothing answers any more";
}

TEST_F(LocalServerBootstrapTest, AConfiguredApiHostIsUsedAsItIs) {
    // Nothing has to listen on this address, because the test sends no request. The trailing slash
    // is there on purpose: ApiHost gives the host back without it, so paths can be appended
    // directly.
    Quorlin::Platform::SettingsStore::Instance().SetString(NetSettings::kApiHostKey, "http://127.0.0.1:9/");
    LocalServerBootstrap bootstrap;
    LocalServerOptions options;
    options.contentDir = CatalogueDir();
    options.dataDir = dataDir;
    EXPECT_FALSE(bootstrap.StartIfNeeded(options));
    EXPECT_FALSE(bootstrap.IsRunning());
    EXPECT_EQ(NetSettings::ApiHost(), "http://127.0.0.1:9");
    // The missing database file shows that StartIfNeeded returned before it created any server
    // storage.
    EXPECT_FALSE(fs::exists(dataDir / LocalServerBootstrap::kDatabaseFileName));
}

TEST_F(LocalServerBootstrapTest, TheContentDirectorySettingIsUsedWithoutAnOption) {
    Quorlin::Platform::SettingsStore::Instance().SetString(LocalServerBootstrap::kContentDirKey,
                                                           CatalogueDir().string());
    // options.contentDir stays empty here, which makes the bootstrap fall back to the stored
    // kContentDirKey.
    LocalServerBootstrap bootstrap;
    LocalServerOptions options;
    options.dataDir = dataDir;
    options.requestLog = [](const std::string&) {};
    ASSERT_TRUE(bootstrap.StartIfNeeded(options));
    EXPECT_EQ(bootstrap.ContentDir(), CatalogueDir());
    auto list = List();
    ASSERT_TRUE(list && list->items);
    EXPECT_EQ(list->items->size(), 1u);
}

TEST_F(LocalServerBootstrapTest, AContentDirectoryWithoutACatalogueStopsTheStartAndChangesNothing) {
    const fs::path empty = dataDir / "empty";
    fs::create_directories(empty);
    // Two different failures: a directory that does not exist, and one that exists but holds no
    // catalogue.
    for (const fs::path& dir : {dataDir / "missing", empty}) {
        SCOPED_TRACE(dir.string());
        LocalServerBootstrap bootstrap;
        LocalServerOptions options;
        options.contentDir = dir;
        options.dataDir = dataDir;
        // A bad content directory throws, while a return of false means that a host was already
        // configured. Callers must keep the two apart.
        EXPECT_THROW(bootstrap.StartIfNeeded(options), Quorlin::Server::GameServerError);
        EXPECT_FALSE(bootstrap.IsRunning());
        EXPECT_EQ(NetSettings::ApiHost(), "");
    }
}

TEST_F(LocalServerBootstrapTest, RunSettingsComeBeforeStoredOnesAndAreNeverSaved) {
    auto& store = Quorlin::Platform::SettingsStore::Instance();
    EXPECT_EQ(ServiceSetup::Setting("quorlin.content_host"), std::nullopt);
    store.SetString("quorlin.content_host", "http://127.0.0.1:7");
    EXPECT_EQ(NetSettings::ContentHost(), "http://127.0.0.1:7");
    // The run setting hides the stored one without changing it: ContentHost gives port 8 while the
    // store still holds 7, and clearing the run setting brings 7 back.
    ServiceSetup::SetRunSetting("quorlin.content_host", "http://127.0.0.1:8");
    EXPECT_EQ(NetSettings::ContentHost(), "http://127.0.0.1:8");
    EXPECT_EQ(store.GetString("quorlin.content_host"), "http://127.0.0.1:7");
    ServiceSetup::ClearRunSetting("quorlin.content_host");
    EXPECT_EQ(NetSettings::ContentHost(), "http://127.0.0.1:7");
}

} // namespace
} // namespace QuorlinE2e
