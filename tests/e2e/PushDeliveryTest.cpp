// A push from the game's own server to the game: the device reports its token, a push queued on
// the server for that token arrives through the long poll, is confirmed, and comes only once.
#include "E2eFixture.h"

#include "server/GameServer.h"
#include "server/ServerDatabase.h"
#include "server/storage/PushQueue.h"
#include "services/DesktopPushManager.h"
#include "services/ServerPushClient.h"
#include "services/UDIDManager.h"

namespace QuorlinE2e {
namespace {

using namespace Korvo::Game;
using Json = nlohmann::json;

class PushDeliveryTest : public E2eFixture {
protected:
    std::string BecomeDevice() {
        const auto data = Korvo::Utility::NetworkHelper::DataInResponse<Json>(Get("/common/unique_device_id"));
        const std::string udid = data ? data->value("unique_device_id", "") : "";
        Quorlin::Platform::SettingsStore::Instance().SetString(UDIDManager::kUniqueDeviceIdKey, udid);
        UDIDManager::ForgetCache();
        auto hooks = Quorlin::App::ServiceSetup::PlatformHooks();
        hooks.udid = [udid] { return udid; };
        Korvo::Utility::ServiceHooks::Install(std::move(hooks));
        return udid;
    }
    void TearDown() override {
        DesktopPushManager::Instance().Reset();
        DesktopPushManager::Instance().SetClient(nullptr);
        UDIDManager::ForgetCache();
        E2eFixture::TearDown();
    }
};

TEST_F(PushDeliveryTest, AQueuedPushReachesTheRunningGameOnce) {
    StartLocalServer();
    const std::string udid = BecomeDevice();
    ASSERT_FALSE(udid.empty());

    auto client = std::make_shared<ServerPushClient>();
    DesktopPushManager::Instance().SetClient(client);
    auto fetch = DesktopPushManager::Instance().TryGetAndroidReportToken();
    ASSERT_TRUE(Finish(fetch));
    auto& db = local->GameServer()->Database();
    ASSERT_TRUE(backend.RunUntil([&] { return db.PushToken(udid).has_value(); }, 20'000'000));
    EXPECT_EQ(db.PushToken(udid)->first, "desktop-" + udid);

    // Queued before the first poll, so the first answer carries it.
    local->GameServer()->Pushes().Enqueue("desktop-" + udid, "Quorlin", "A new song",
                                          {{"open_url", "local:push?sid=s1&aid=loop-back"}}, 0);
    std::vector<PushMessage> received;
    std::vector<PushMessage> notified;
    client->SetMessageReceived([&](const std::optional<PushMessage>& m) {
        if (m) received.push_back(*m);
    });
    client->SetNotify([&](const PushMessage& m) { notified.push_back(m); });
    client->Start();
    ASSERT_TRUE(backend.RunUntil([&] { return !received.empty(); }, 20'000'000));
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].data.at("open_url"), "local:push?sid=s1&aid=loop-back");
    EXPECT_EQ(received[0].body, "A new song");
    ASSERT_EQ(notified.size(), 1u);
    EXPECT_EQ(notified[0].title, "Quorlin");

    // The next poll confirms it: the server forgets it and nothing comes twice.
    ASSERT_TRUE(
        backend.RunUntil([&] { return local->GameServer()->Pushes().Queued("desktop-" + udid) == 0; }, 20'000'000));
    client->Stop();
    local->Stop(); // wakes the parked poll
    ASSERT_TRUE(backend.RunUntil([&] { return !client->IsRunning(); }, 20'000'000));
    EXPECT_EQ(received.size(), 1u);
}

} // namespace
} // namespace QuorlinE2e
