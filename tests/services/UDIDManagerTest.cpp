// The device-id fetch against a loopback server: what is stored, when it tries again, what it
// raises.
#include "ManagerFixture.h"

#include "platform/net/HttpError.h"

namespace QuorlinTest {
namespace {

using Korvo::Game::DeviceIdUnavailable;
using Korvo::Game::UDIDManager;
using Quorlin::Platform::HttpError;
using Quorlin::Platform::HttpErrorKind;
using Quorlin::Platform::SettingsStore;

constexpr const char* kPath = "/common/unique_device_id";

// GoogleTest builds a new fixture for each test, so each test gets its own manager. The ids and
// the sh flag are reached through the class instead and do not belong to one object.
class UDIDManagerTest : public ManagerFixture {
protected:
    // Runs TryFetchAsync to its end; the error it raised, if any.
    std::exception_ptr Fetch(UDIDManager& m) {
        auto task = m.TryFetchAsync(0);
        EXPECT_TRUE(Finish(task));
        // Hands the error back as a pointer instead of throwing it, so a test can tell a quiet end
        // (nullptr) from a raised error.
        return task.Exception();
    }
    UDIDManager manager;
};

TEST_F(UDIDManagerTest, AnswerWithBothIdsStoresThemAndIsSaved) {
    Script(kPath, {{200, Envelope(R"({"unique_device_id":"dev-1","auid":"au-1","shms":true})")}});
    EXPECT_EQ(Fetch(manager), nullptr);
    EXPECT_TRUE(manager.IsReady());
    EXPECT_EQ(UDIDManager::UDID(), "dev-1");
    EXPECT_EQ(UDIDManager::AUID(), "au-1");
    EXPECT_TRUE(UDIDManager::sh);
    EXPECT_EQ(RequestsTo(kPath), 1);

    // On disk, so a restart (a fresh store and cache) knows the device.
    SettingsStore reopened;
    // Opening a second store on the same folder reads what reached the disk; asking the shared
    // instance would prove only what it holds in memory.
    ASSERT_TRUE(reopened.Open(dir));
    EXPECT_EQ(reopened.GetString(UDIDManager::kUniqueDeviceIdKey), "dev-1");
    EXPECT_EQ(reopened.GetString(UDIDManager::kAuidKey), "au-1");

    // Ready: nothing more is asked.
    EXPECT_EQ(Fetch(manager), nullptr);
    // The total is still 1 after two fetches, so the second one sent nothing.
    EXPECT_EQ(RequestsTo(kPath), 1);
}

// One reply body that arrives with status 200 but gives no usable pair of ids; the name only
// labels a failure.
struct UnusableCase {
    const char* name;
    std::string body;
};

TEST_F(UDIDManagerTest, AnswerWithoutUsableIdsStoresNothingAndDoesNotRetryButFailsTheRequiredFetch) {
    const UnusableCase cases[] = {
        {"ids as numbers", Envelope(R"({"unique_device_id":12345,"auid":678,"shms":true})")},
        {"udid a number", Envelope(R"({"unique_device_id":12345,"auid":"au-1"})")},
        {"auid missing", Envelope(R"({"unique_device_id":"dev-1"})")},
        {"auid empty", Envelope(R"({"unique_device_id":"dev-1","auid":""})")},
        {"data a list", Envelope(R"(["dev-1","au-1"])")},
        {"data empty", Envelope("{}")},
        {"failure envelope", R"({"status":0,"data":{"unique_device_id":"dev-1","auid":"au-1"}})"},
        {"malformed JSON", R"({"status":1,"data":{"unique_device_id":)"},
    };
    // The cases share one manager, which works only because none of them stores ids: once a pair
    // is stored the manager is ready, and the next fetch would send no request.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Script(kPath, {{200, c.body}});
        // Requests add up across cases, and the required fetch below may add more, so each case is
        // judged by the difference.
        const int before = RequestsTo(kPath);
        Quorlin::Platform::LogCapture log;
        EXPECT_EQ(Fetch(manager), nullptr) << "not an error";
        EXPECT_EQ(RequestsTo(kPath) - before, 1) << "no second attempt";
        EXPECT_FALSE(manager.IsReady());
        EXPECT_FALSE(SettingsStore::Instance().HasKey(UDIDManager::kUniqueDeviceIdKey));
        EXPECT_FALSE(log.Lines().empty()) << "says why";

        // The same unusable reply is still scripted. TryFetchAsync ends quietly on it, while here
        // the missing id becomes an exception that surfaces when Result() is called.
        auto required = manager.FetchRequiredAsync();
        ASSERT_TRUE(Finish(required));
        EXPECT_THROW(required.Result(), DeviceIdUnavailable);
    }
    EXPECT_EQ(CrashReports(), 0u) << "a bad answer is not a crash";
}

TEST_F(UDIDManagerTest, ShmsIsTrueOnlyForTheJsonBooleanTrue) {
    const std::pair<const char*, bool> cases[] = {
        {R"("shms":true)", true}, {R"("shms":false)", false}, {R"("shms":"true")", false},
        {R"("shms":1)", false},   {R"("other":0)", false},
    };
    for (const auto& [member, expected] : cases) {
        SCOPED_TRACE(member);
        // Starting from the opposite value makes a fetch that leaves the flag alone fail the case.
        // Without "shms" the flag starts true and must end false.
        UDIDManager::sh = !expected;
        // No auid: nothing is stored, so every case asks again.
        Script(kPath, {{200, Envelope(std::string(R"({"unique_device_id":"dev-1",)") + member + "}")}});
        EXPECT_EQ(Fetch(manager), nullptr);
        EXPECT_EQ(UDIDManager::sh, expected);
    }
}

TEST_F(UDIDManagerTest, TransportErrorsAndServerErrorsTryThreeTimesThenRaise) {
    Script(kPath, {{500, "status 500"}});
    const auto error = Fetch(manager);
    // Must stop the test here, because rethrowing a null exception_ptr is undefined behaviour.
    ASSERT_NE(error, nullptr);
    try {
        std::rethrow_exception(error);
    } catch (const HttpError& e) {
        // The raised error carries the status the server answered with. An exception of another
        // type would pass this handler and fail the test.
        EXPECT_EQ(e.StatusCode(), 500);
    }
    EXPECT_EQ(RequestsTo(kPath), 3);
    EXPECT_FALSE(manager.IsReady());
}

TEST_F(UDIDManagerTest, ASecondAttemptThatAnswersStoresTheIds) {
    // The replies are used in order, 503 for the first attempt and 200 for the second; a count of
    // 2 shows that success ends the attempts.
    Script(kPath, {{503, "busy"}, {200, Envelope(R"({"unique_device_id":"dev-2","auid":"au-2"})")}});
    EXPECT_EQ(Fetch(manager), nullptr);
    EXPECT_EQ(RequestsTo(kPath), 2);
    EXPECT_EQ(UDIDManager::UDID(), "dev-2");
}

TEST_F(UDIDManagerTest, AServerThatHangsTimesOutEachOfTheThreeAttempts) {
    // The argument is the attempt's index from zero, and only the third attempt gets the longer
    // limit.
    EXPECT_EQ(UDIDManager::AttemptTimeoutSeconds(0), 10);
    EXPECT_EQ(UDIDManager::AttemptTimeoutSeconds(1), 10);
    EXPECT_EQ(UDIDManager::AttemptTimeoutSeconds(2), 11);
    manager.timeoutUnitMs = 20; // 200, 200, 220 ms of real time
    Script(kPath, {{200, "", true}});
    const auto error = Fetch(manager);
    ASSERT_NE(error, nullptr);
    try {
        std::rethrow_exception(error);
    } catch (const HttpError& e) {
        // No status ever arrives from a server that hangs, so the error is told apart by its kind.
        EXPECT_EQ(e.Kind(), HttpErrorKind::Timeout);
    }
    EXPECT_EQ(RequestsTo(kPath), 3);
    server->Release();
}

TEST_F(UDIDManagerTest, StoredIdsAreServedWithoutAsking) {
    // Both ids are in the store before the manager is first asked, so it is ready without any
    // reply from the server.
    SettingsStore::Instance().SetString(UDIDManager::kUniqueDeviceIdKey, "kept");
    SettingsStore::Instance().SetString(UDIDManager::kAuidKey, "kept-au");
    EXPECT_TRUE(manager.IsReady());
    EXPECT_EQ(Fetch(manager), nullptr);
    EXPECT_EQ(RequestsTo(kPath), 0);
    // The udid is cached; the auid is read every time.
    SettingsStore::Instance().SetString(UDIDManager::kUniqueDeviceIdKey, "changed");
    SettingsStore::Instance().SetString(UDIDManager::kAuidKey, "changed-au");
    EXPECT_EQ(UDIDManager::UDID(), "kept");
    EXPECT_EQ(UDIDManager::AUID(), "changed-au");
}

} // namespace
} // namespace QuorlinTest
