/*
 * Damages a content directory in one way at a time and checks whether ContentStore::Load refuses
 * it or gives up only the bad value. Faults that leave a song or stage without a unique id, and
 * files that are missing or have the wrong shape, throw ContentStoreError. A wrong-typed genre or
 * a stray list entry is tolerated. The cases overwrite the same catalogue.json, so each step
 * starts from what the one before it left.
 */
#include "ServerFixture.h"

#include "server/ContentStore.h"

using namespace ServerTest;
using Quorlin::Server::ContentStore;
using Quorlin::Server::ContentStoreError;

TEST_F(ServerFixture, ContentDirectoriesThatCannotBeServedAreRefusedClearly) {
    Json noAid = DefaultCatalogue();
    noAid["items"][1].erase("aid");
    Json dupAid = DefaultCatalogue();
    dupAid["items"][1]["aid"] = "a1";
    Json dupSid = DefaultCatalogue();
    // s1e already belongs to song a1, so a sid must be unique across the whole catalogue and not
    // just within its song.
    dupSid["items"][1]["normal"]["stage"]["sid"] = "s1e";
    Json noSid = DefaultCatalogue();
    noSid["items"][1]["normal"]["stage"].erase("sid");
    const std::pair<const char*, std::string> cases[] = {
        {"not JSON", "{"},
        {"top level a list", "[]"},
        {"no items", R"({"filters": []})"},
        {"song without aid", noAid.dump()},
        {"duplicate aid", dupAid.dump()},
        {"duplicate sid", dupSid.dump()},
        {"stage without sid", noSid.dump()},
    };
    for (const auto& [name, text] : cases) {
        WriteText(content / "catalogue.json", text);
        EXPECT_THROW(ContentStore::Load(content), ContentStoreError) << name;
    }
    fs::remove(content / "catalogue.json");
    EXPECT_THROW(ContentStore::Load(content), ContentStoreError) << "missing";
    EXPECT_THROW(ContentStore::Load(root / "absent"), ContentStoreError) << "no directory";

    // A good catalogue goes back first. Otherwise the missing one would throw and the app config
    // would never be tested.
    WriteText(content / "catalogue.json", DefaultCatalogue().dump());
    WriteText(content / "app_config.json", "[1]");
    EXPECT_THROW(ContentStore::Load(content), ContentStoreError) << "app config not an object";

    // The server does not start on such a directory.
    Quorlin::Server::GameServer refused;
    EXPECT_THROW(refused.Start(Config()), Quorlin::Server::GameServerError);
}

TEST_F(ServerFixture, WrongTypedMembersOfACatalogueSongCostOnlyThatValue) {
    Json odd = DefaultCatalogue();
    odd["items"][1]["genre"] = "four";
    odd["items"].push_back(5);
    WriteText(content / "catalogue.json", odd.dump());
    const ContentStore store = ContentStore::Load(content);
    // Three entries went in. The bare number is dropped and the song with the unreadable genre
    // stays, with genre 0.
    ASSERT_EQ(store.Items().size(), 2u);
    EXPECT_EQ(store.Items()[1].genre, 0);
    ASSERT_NE(store.FindSongOfStage("s1h"), nullptr);
    EXPECT_EQ(*store.FindSongOfStage("s1h")->aid, "a1");
}
