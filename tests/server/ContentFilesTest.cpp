// The content store: encrypted files with validators for revalidating caches.
#include "ServerFixture.h"

#include "server/HttpDate.h"

using namespace ServerTest;

namespace {

// A missing header reads as an empty string. Two missing headers would therefore compare equal,
// which is why the tests below check that the ETag is not empty before relying on it.
std::string Header(const httplib::Headers& headers, const std::string& name) {
    auto it = headers.find(name);
    return it == headers.end() ? std::string{} : it->second;
}

} // namespace

TEST_F(ServerFixture, ListedBeatmapDownloadsAndDecryptsWithItsName) {
    StartServer();
    const Json list = Data(Get(Signed("/quorlin/stage/list")));
    const std::string url = (*Song(list, "a1"))["easy"]["stage"]["beatmap"]["url"];
    // The listed address is absolute while Get takes a path, so the server's own base is cut off
    // by length. This holds only while no publicUrl is configured, as that would put another
    // prefix in its place.
    const std::string path = url.substr(server->BaseUrl().size());
    const Answer a = Get(path);
    ASSERT_EQ(a.http, 200);
    EXPECT_EQ(Header(a.headers, "Content-Type"), "application/octet-stream");
    // The decryptor is given the bare file name, without the /files/ part of the address.
    const auto plain = Korvo::Game::DecryptorUtils::DecryptorToString("song1.bpm", Quorlin::Platform::AsBytes(a.body));
    EXPECT_EQ(plain, kBeatmapPlain);
    // Large files stream whole.
    EXPECT_EQ(Get("/files/song1.bpmd").body, std::string(200000, 'm'));
}

TEST_F(ServerFixture, FilesCarryValidatorsAndRevalidateWith304) {
    StartServer();
    const Answer first = Get("/files/song1.bpmd");
    ASSERT_EQ(first.http, 200);
    const std::string etag = Header(first.headers, "ETag");
    const std::string lastModified = Header(first.headers, "Last-Modified");
    ASSERT_FALSE(etag.empty());
    // Checked with ASSERT because the parsed value is dereferenced just below.
    ASSERT_TRUE(Quorlin::Server::HttpDate::Parse(lastModified)) << lastModified;
    EXPECT_EQ(Header(first.headers, "Cache-Control"), "public, max-age=86400");

    const std::string older = Quorlin::Server::HttpDate::Format(*Quorlin::Server::HttpDate::Parse(lastModified) - 60);
    struct Case {
        const char* name;
        httplib::Headers headers;
        int status;
    };
    // In the second row the tag stands in a list and behind W/, and still matches, because
    // If-None-Match compares weakly. A date that cannot be read counts as no condition, so the
    // file is sent whole.
    const Case cases[] = {
        {"same etag", {{"If-None-Match", etag}}, 304},
        {"etag among others", {{"If-None-Match", "\"nope\", W/" + etag}}, 304},
        {"any", {{"If-None-Match", "*"}}, 304},
        {"other etag", {{"If-None-Match", "\"nope\""}}, 200},
        {"not modified since", {{"If-Modified-Since", lastModified}}, 304},
        {"modified since", {{"If-Modified-Since", older}}, 200},
        {"unreadable date", {{"If-Modified-Since", "yesterday"}}, 200},
        // If-None-Match decides when both are sent.
        {"etag differs, date matches", {{"If-None-Match", "\"nope\""}, {"If-Modified-Since", lastModified}}, 200},
    };
    for (const auto& c : cases) {
        const Answer a = Get("/files/song1.bpmd", c.headers);
        EXPECT_EQ(a.http, c.status) << c.name;
        // A 304 has no body but still names the ETag, so a cache can tell which copy it may keep.
        EXPECT_EQ(Header(a.headers, "ETag"), etag) << c.name;
        EXPECT_EQ(a.body.size(), c.status == 304 ? 0u : 200000u) << c.name;
    }
}

TEST_F(ServerFixture, ChangedFileGetsANewEtag) {
    StartServer();
    const std::string before = Header(Get("/files/song1.bpmd").headers, "ETag");
    // Length and bytes both change, so a tag made from either one differs even if both versions
    // were written within the same second. The server is running meanwhile and has to notice the
    // change without a restart.
    WriteText(content / "files" / "song1.bpmd", std::string(200001, 'n'));
    const Answer after = Get("/files/song1.bpmd", {{"If-None-Match", before}});
    EXPECT_EQ(after.http, 200);
    EXPECT_NE(Header(after.headers, "ETag"), before);
    EXPECT_EQ(after.body.size(), 200001u);
}

TEST_F(ServerFixture, UnknownFileIsNotFound) {
    StartServer();
    // Files are fetched without a signature, so an unknown name answers 404 and not 403.
    ExpectFailure(Get("/files/none.bpm"), 404);
    ExpectFailure(Get("/nothing/here"), 404);
}
