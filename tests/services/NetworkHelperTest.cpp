/*
 * Sends real requests over loopback to a scripted server and checks what arrives there and what
 * comes back. The fixture points the API host setting at that server, the request builders add the
 * signed common parameters, and the routes verify the signature before they answer with an
 * envelope. Transport failures and error statuses surface as HttpError from Send, while a refusal
 * inside a good HTTP answer surfaces as an empty optional from DataInResponse. The DataInResponse
 * tests feed it text directly and need no server.
 */
#include "services/NetworkHelper.h"

#include "platform/core/Log.h"
#include "platform/net/HttpError.h"
#include "services/RequestSignature.h"
#include "services/NetSettings.h"
#include "tests/services/ServiceFixture.h"
#include "tests/support/TestHttpServer.h"

#include <gtest/gtest.h>

using namespace Korvo::Utility;
using Quorlin::Platform::HttpError;
using Quorlin::Platform::HttpErrorKind;
using Quorlin::Platform::HttpMethod;
using Quorlin::Platform::LogCapture;
using Korvo::Netwrok::RequestSignature;
using Quorlin::Testing::TestHttpServer;

namespace {

// A missing parameter and one sent empty look the same to the routes.
std::string Param(const httplib::Request& req, const char* key) {
    return req.has_param(key) ? req.get_param_value(key) : std::string();
}

// A stand-in for the game server: checks "jms" the way the real one does and answers with the
// envelope.
void ApiRoutes(httplib::Server& s, TestHttpServer&) {
    // The handlers run after ApiRoutes has returned, so they capture this lambda by copy; a
    // reference to it would dangle.
    auto answer = [](const httplib::Request& req, httplib::Response& res, nlohmann::json data) {
        // The check uses the default constant, not the client's setting, so a client configured
        // with another one is refused. The "ts" parameter must be numeric, since stoll throws on
        // the empty string that Param gives for a missing one.
        const bool signedOk = RequestSignature::Verify(
            Param(req, "jms"), Param(req, "unique_device_id"), std::stoll(Param(req, "ts")),
            NetSettings::kDefaultSignatureConstant, Korvo::Netwrok::SignedRequest{req.method, req.path, req.body});
        // A refusal still travels with HTTP status 200, so the client can see it in the envelope
        // alone.
        nlohmann::json envelope = signedOk ? nlohmann::json{{"status", 1}, {"data", data}, {"err_msg", ""}}
                                           : nlohmann::json{{"status", 0}, {"err_msg", "bad signature"}};
        res.set_content(envelope.dump(), "application/json");
    };
    s.Get("/quorlin/stage/list", [answer](const httplib::Request& req, httplib::Response& res) {
        answer(req, res, {{"items", nlohmann::json::array({{{"aid", "1"}}})}, {"model", Param(req, "model")}});
    });
    // Echoes the body and content type, letting the test compare what really went over the wire.
    s.Post("/quorlin/stage/unlocking", [answer](const httplib::Request& req, httplib::Response& res) {
        answer(req, res, {{"body", req.body}, {"type", req.get_header_value("Content-Type")}});
    });
}

class NetworkHelperTest : public QuorlinTest::ServiceFixture {
protected:
    // The server is a member, built before SetUp runs, so its address is known here. If it did not
    // start, the fatal assertion keeps the test body from running.
    void SetUp() override {
        ServiceFixture::SetUp();
        ASSERT_TRUE(server.Started());
        settings[NetSettings::kApiHostKey] = server.BaseUrl();
    }

    TestHttpServer server{ApiRoutes};
};

TEST_F(NetworkHelperTest, GetCarriesSignedCommonParametersToTheServer) {
    // Unescaped, this value would end at the "&" and its tail would become a parameter of its own.
    model = "Brand X=1 & Co";
    udid = "device-123";
    auto request = NetworkHelper::GetRequest("/quorlin/stage/list", std::nullopt);
    EXPECT_EQ(request.method, HttpMethod::Get);
    EXPECT_EQ(request.timeoutMs, 10000);
    auto response = NetworkHelper::Send(request);
    ASSERT_TRUE(response.Succeeded());
    auto data = NetworkHelper::DataInResponse<nlohmann::json>(response.body);
    ASSERT_TRUE(data.has_value()) << response.body;
    EXPECT_EQ((*data)["items"][0]["aid"], "1");
    EXPECT_EQ((*data)["model"], model); // arrived whole, "&" and "=" included

    auto seen = server.Requests().back();
    EXPECT_EQ(seen.params.find("unique_device_id")->second, udid);
    // Checks that the flag is sent exactly once, whatever its value.
    EXPECT_EQ(seen.params.count("ab_flag"), 1u);
    EXPECT_EQ(seen.params.find("fast_ad_disable")->second, "False");
}

TEST_F(NetworkHelperTest, AWrongSignatureConstantGetsAFailedEnvelope) {
    // The client now signs with 42 while the route verifies with the default constant. Send does
    // not throw, because the HTTP status is 200; the envelope's status 0 is what empties the
    // result.
    settings[NetSettings::kSignatureConstantKey] = "42";
    auto response = NetworkHelper::Send(NetworkHelper::GetRequest("/quorlin/stage/list", std::nullopt));
    EXPECT_EQ(response.statusCode, 200);
    EXPECT_FALSE(NetworkHelper::DataInResponse<nlohmann::json>(response.body).has_value());
}

TEST_F(NetworkHelperTest, PostSendsJsonBodyOrNothingForAnEmptyMap) {
    auto request =
        NetworkHelper::POSTRequest("/quorlin/stage/unlocking", std::nullopt, {{"reason", "ad"}, {"aid", "42"}});
    EXPECT_EQ(request.method, HttpMethod::Post);
    EXPECT_EQ(request.timeoutMs, 15000);
    auto data = NetworkHelper::DataInResponse<nlohmann::json>(NetworkHelper::Send(request).body);
    ASSERT_TRUE(data.has_value());
    // Both sides are compared as parsed JSON, so key order and spacing in the sent text do not
    // matter.
    EXPECT_EQ(nlohmann::json::parse((*data)["body"].get<std::string>()),
              (nlohmann::json{{"reason", "ad"}, {"aid", "42"}}));
    EXPECT_EQ((*data)["type"], "application/json");

    // An empty object is sent as no body at all, not as "{}". The route signs off on the request
    // only if the client signed that same empty body.
    auto empty = NetworkHelper::POSTRequest("/quorlin/stage/unlocking", std::nullopt, nlohmann::json::object());
    EXPECT_EQ(empty.body, "");
    data = NetworkHelper::DataInResponse<nlohmann::json>(NetworkHelper::Send(empty).body);
    ASSERT_TRUE(data.has_value());
    EXPECT_EQ((*data)["body"], "");
}

TEST_F(NetworkHelperTest, TransportFailuresAndErrorStatusesRaise) {
    struct Case {
        std::string path;
        int64_t timeoutMs;
        HttpErrorKind kind;
        long status;
    };
    // The status column is compared just for rows of kind None, so the 0 and 200 in the first two
    // rows have no effect.
    const Case cases[] = {
        {"/hang", 300, HttpErrorKind::Timeout, 0},
        {"/drop", 10000, HttpErrorKind::Connection, 200},
        {"/status/404", 10000, HttpErrorKind::None, 404},
        {"/status/500", 10000, HttpErrorKind::None, 500},
    };
    for (const auto& c : cases) {
        auto request = NetworkHelper::GetRequest(c.path, std::nullopt);
        // Replaces the 10-second default, so the hanging route costs about 300 ms.
        request.timeoutMs = c.timeoutMs;
        try {
            NetworkHelper::Send(request);
            // Reached when Send returns normally. The failure is recorded without leaving the
            // loop, so the remaining rows still run.
            ADD_FAILURE() << c.path << " did not raise";
        } catch (const HttpError& e) {
            EXPECT_EQ(e.Kind(), c.kind) << c.path << ": " << e.what();
            if (c.kind == HttpErrorKind::None) {
                EXPECT_EQ(e.StatusCode(), c.status) << c.path;
            }
        }
    }
}

TEST(DataInResponse, UnwrapsOnlySuccessfulWellFormedEnvelopes) {
    struct Case {
        std::string text;
        bool hasData;
        bool warns;
    };
    // Two kinds of empty result are told apart. A readable envelope with another numeric status or
    // no data is dropped quietly, whereas broken JSON, a non-object, or a missing or non-numeric
    // status also logs a warning. The number 1.0 counts as 1, but "1" and true do not.
    const Case cases[] = {
        {R"({"status":1,"data":{"a":1},"err_msg":""})", true, false},
        {R"({"status":1.0,"data":{"a":1}})", true, false},
        {R"({"status":0,"data":{"a":1},"err_msg":"no"})", false, false},
        {R"({"status":2,"data":{"a":1}})", false, false},
        {R"({"status":1})", false, false},
        {R"({"status":1,"data":null})", false, false},
        {R"({"status":"1","data":{"a":1}})", false, true},
        {R"({"status":true,"data":{"a":1}})", false, true},
        {R"({"data":{"a":1}})", false, true},
        {R"([1,2])", false, true},
        {R"({"status":1,"data":)", false, true},
        {"", false, true},
        {"<html>502 Bad Gateway</html>", false, true},
        // Deeper than the recursive parser could take without overflowing the stack.
        {R"({"status":1,"data":)" + std::string(100000, '[') + std::string(100000, ']') + "}", false, true},
    };
    for (const auto& c : cases) {
        // A fresh capture per row keeps an earlier row's warning from satisfying this one.
        LogCapture log;
        auto data = Korvo::Utility::NetworkHelper::DataInResponse<nlohmann::json>(c.text);
        // Cutting the text to 60 characters keeps the 200,000 brackets of the last row out of a
        // failure message.
        EXPECT_EQ(data.has_value(), c.hasData) << c.text.substr(0, 60);
        EXPECT_EQ(log.Contains("DataInResponse catch Exception:"), c.warns) << c.text.substr(0, 60);
    }
}

TEST(DataInResponse, TypedPayloadsRejectTheWrongShape) {
    using TimeMap = std::map<std::string, int64_t>;
    // The value does not fit in 32 bits, so a narrower conversion on the way would show up here.
    auto ok = Korvo::Utility::NetworkHelper::DataInResponse<TimeMap>(R"({"status":1,"data":{"st":1700000000000}})");
    ASSERT_TRUE(ok.has_value());
    EXPECT_EQ(ok->at("st"), 1700000000000);

    LogCapture log;
    // The envelope itself is good; turning "soon" into an int64_t is what fails, and that ends in
    // an empty result and a warning, not an exception.
    EXPECT_FALSE(Korvo::Utility::NetworkHelper::DataInResponse<TimeMap>(R"({"status":1,"data":{"st":"soon"}})"));
    EXPECT_TRUE(log.Contains("DataInResponse catch Exception:"));
}

} // namespace
