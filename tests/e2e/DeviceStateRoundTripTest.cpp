// What a device does to the catalogue travels back through the client: an unlock and a result
// report show up in that device's later lists, and only in its own.
#include "E2eFixture.h"

#include "services/NetSettings.h"
#include "services/ResultIntegrity.h"

namespace QuorlinE2e {
namespace {

using namespace Korvo::Game;
using Json = nlohmann::json;

class DeviceStateRoundTripTest : public E2eFixture {
protected:
    // Asks the server for an id (the device has none yet) and signs every later request with it.
    std::string BecomeDevice() {
        InstallDevice("");
        const auto data = Korvo::Utility::NetworkHelper::DataInResponse<Json>(Get("/common/unique_device_id"));
        EXPECT_TRUE(data && data->contains("unique_device_id"));
        const std::string udid = data ? data->value("unique_device_id", "") : "";
        InstallDevice(udid);
        return udid;
    }
    void InstallDevice(const std::string& udid) {
        auto hooks = Quorlin::App::ServiceSetup::PlatformHooks();
        hooks.udid = [udid] { return udid; };
        Korvo::Utility::ServiceHooks::Install(std::move(hooks));
    }
    const AudioModel& OnlySong(const std::optional<StageListData>& list) {
        static const AudioModel none;
        EXPECT_TRUE(list && list->items && list->items->size() == 1u);
        if (!list || !list->items || list->items->empty()) return none;
        return list->items->front();
    }
};

TEST_F(DeviceStateRoundTripTest, UnlockAndResultReportShowInThatDevicesList) {
    StartLocalServer();
    const std::string device = BecomeDevice();
    ASSERT_EQ(device.size(), 32u);

    auto before = List();
    const AudioModel& locked = OnlySong(before);
    ASSERT_TRUE(locked.restriction);
    EXPECT_EQ(locked.restriction->unlockType, 1);
    EXPECT_FALSE(locked.restriction->unlockStatus);
    ASSERT_TRUE(locked.hard && locked.hard->stage);
    EXPECT_FALSE(locked.hard->achievement);
    const std::string sid = *locked.hard->stage->sid;

    const auto unlocked = Korvo::Utility::NetworkHelper::DataInResponse<Json>(
        Post("/quorlin/stage/unlocking", {{"reason", "ad"}, {"aid", kAid}}));
    ASSERT_TRUE(unlocked);
    EXPECT_EQ(unlocked->value("unlock_status", false), true);

    // Two plays of the hard stage; the list keeps the better one.
    for (const auto& [clientId, progress] : {std::pair{"play-1", 64}, std::pair{"play-2", 37}}) {
        SCOPED_TRACE(clientId);
        const auto reported = Korvo::Utility::NetworkHelper::DataInResponse<Json>(
            Post("/quorlin/result/report",
                 {{"client_id", clientId},
                  {"sid", sid},
                  {"aid", kAid},
                  {"progress", progress},
                  {"score", 120},
                  {"full_score", 300}},
                 OrderedStringMap{{"rjm", Korvo::Netwrok::ResultIntegrity::Rjm(120, 300, device, clientId, sid)}}));
        ASSERT_TRUE(reported);
        EXPECT_EQ(reported->at("achievement").value("top_progress", -1), 64);
    }

    auto after = List();
    const AudioModel& song = OnlySong(after);
    ASSERT_TRUE(song.restriction);
    EXPECT_TRUE(song.restriction->unlockStatus);
    // A report without a replay is kept but cannot be verified: the list counts verified
    // results only (VerifiedResultE2eTest shows one that is).
    ASSERT_TRUE(song.hard);
    EXPECT_FALSE(song.hard->achievement);
    ASSERT_TRUE(song.easy);
    EXPECT_FALSE(song.easy->achievement);

    // Another device sees the catalogue as published.
    const std::string other = BecomeDevice();
    ASSERT_NE(other, device);
    auto stranger = List();
    const AudioModel& untouched = OnlySong(stranger);
    ASSERT_TRUE(untouched.restriction);
    EXPECT_FALSE(untouched.restriction->unlockStatus);
    ASSERT_TRUE(untouched.hard);
    EXPECT_FALSE(untouched.hard->achievement);
}

TEST_F(DeviceStateRoundTripTest, StateSurvivesARestartThroughTheDatabaseInTheDataDirectory) {
    StartLocalServer();
    const std::string device = BecomeDevice();
    Post("/quorlin/stage/unlocking", {{"reason", "ad"}, {"aid", kAid}});
    local.reset();
    EXPECT_TRUE(fs::is_regular_file(dataDir / Quorlin::App::LocalServerBootstrap::kDatabaseFileName));

    StartLocalServer();
    auto list = List();
    const AudioModel& song = OnlySong(list);
    ASSERT_TRUE(song.restriction);
    EXPECT_TRUE(song.restriction->unlockStatus);
}

TEST_F(DeviceStateRoundTripTest, TheServerSharesTheClientsSignatureConstant) {
    auto& store = Quorlin::Platform::SettingsStore::Instance();
    store.SetString(Korvo::Utility::NetSettings::kSignatureConstantKey, "918273645");
    StartLocalServer();
    BecomeDevice();
    ASSERT_TRUE(List());
    // The server took the constant at start; a client that signs with another one is refused,
    // and the refusal reaches the caller as an HTTP error.
    store.SetString(Korvo::Utility::NetSettings::kSignatureConstantKey, "42");
    try {
        Get("/quorlin/stage/list");
        FAIL() << "a wrongly signed request was answered";
    } catch (const Quorlin::Platform::HttpError& e) {
        EXPECT_EQ(e.StatusCode(), 403);
    }
}

} // namespace
} // namespace QuorlinE2e
