// The client's signature as the in-process server checks it: every request signed for its own
// method, path and body, once.
#include "E2eFixture.h"

#include "platform/crypto/Bytes.h"
#include "platform/crypto/Gzip.h"
#include "platform/net/HttpClient.h"

namespace QuorlinE2e {
namespace {

using Json = nlohmann::json;

// Requests from NetworkHelper arrive here already signed. The tests send them unchanged, altered
// or twice, and read the server's verdict from the status: 200 for accepted, 403 for refused.
class SignedRequestTest : public E2eFixture {
protected:
    // The answer's HTTP status, a transport or HTTP failure included.
    int StatusOf(const Quorlin::Platform::HttpRequest& request) {
        // The request is copied into the task, so the caller can send the same one again, and it
        // runs on a worker while Finish waits for it.
        auto task = Quorlin::Platform::RunOnWorker(
            [request] { return Quorlin::Platform::HttpClient::Perform(request).statusCode; });
        EXPECT_TRUE(Finish(task));
        return static_cast<int>(task.Result());
    }
};

TEST_F(SignedRequestTest, AGzipUploadIsSignedOverItsBytesAndAcceptedOnce) {
    StartLocalServer();
    const std::string doc =
        Json({{"data", {{{"log_id", "e2e-1"}, {"event", "start"}}}}, {"header", Json::object()}}).dump();
    const std::string gz =
        Quorlin::Platform::ToString(Quorlin::Platform::Gzip::Compress(Quorlin::Platform::AsBytes(doc)));
    auto upload =
        Korvo::Utility::NetworkHelper::RawPOSTRequest("/service/log/event", std::nullopt, gz, "application/json");
    upload.SetHeader("Content-Encoding", "gzip");

    // The copy keeps the signature made for the first body. The new body is valid gzip too, so the
    // refusal does not come from a broken upload.
    auto altered = upload;
    altered.body = Quorlin::Platform::ToString(
        Quorlin::Platform::Gzip::Compress(Quorlin::Platform::AsBytes(R"({"data":[{"log_id":"forged"}]})")));
    EXPECT_EQ(StatusOf(altered), 403) << "another body under the same signature";
    // Accepted after the altered copy was refused, so a refusal does not use up the signature.
    EXPECT_EQ(StatusOf(upload), 200);
    EXPECT_EQ(StatusOf(upload), 403) << "the same request again is a replay";
    // Built again, it is a new request with a new signature.
    auto again =
        Korvo::Utility::NetworkHelper::RawPOSTRequest("/service/log/event", std::nullopt, gz, "application/json");
    again.SetHeader("Content-Encoding", "gzip");
    EXPECT_EQ(StatusOf(again), 200);
}

TEST_F(SignedRequestTest, ASignatureDoesNotCarryOverToAnotherPathOrMethod) {
    StartLocalServer();
    auto list = Korvo::Utility::NetworkHelper::GetRequest("/quorlin/stage/list", std::nullopt);
    auto moved = list;
    // 19 is the length of "/quorlin/stage/list", so only the path changes and the signature stays
    // as it was.
    moved.url.replace(moved.url.find("/quorlin/stage/list"), 19, "/app_config/advertise");
    EXPECT_EQ(StatusOf(moved), 403);
    auto posted = list;
    posted.method = Quorlin::Platform::HttpMethod::Post;
    posted.url.replace(posted.url.find("/quorlin/stage/list"), 19, "/quorlin/stage/unlocking");
    posted.body = R"({"aid":"loop-back","reason":"ad"})";
    EXPECT_EQ(StatusOf(posted), 403);
    // Sent last, the untouched request shows that the refusals came from the changes and not from
    // a bad signature.
    EXPECT_EQ(StatusOf(list), 200);
}

} // namespace
} // namespace QuorlinE2e
