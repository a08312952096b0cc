/*
 * Gives a single play that asks for advertisements a local server to fetch them from. Wanted looks
 * for the option; Start then parses the play options, picks a content folder, starts the server
 * with matching ad settings and finally makes sure a device id is stored. That last step comes
 * after the others because it may have to ask the server for the id. The services are installed
 * before any of this, as the request is built through them.
 */
#include "app/commands/PlayServer.h"

#include <cstdio>

#include <nlohmann/json.hpp>

#include "app/bootstrap/ServiceSetup.h"
#include "app/commands/CommandSupport.h"
#include "app/commands/HouseAdServing.h"
#include "app/play/HouseAds.h"
#include "app/play/PlayOptions.h"
#include "content/pack/PackFiles.h"
#include "content/pack/PackHouseAds.h"
#include "platform/core/AppPaths.h"
#include "platform/core/SettingsStore.h"
#include "platform/crypto/Bytes.h"
#include "platform/net/HttpClient.h"
#include "services/NetworkHelper.h"
#include "services/UDIDManager.h"

namespace Quorlin::App {

namespace {

// The ids the server issues, kept as start-up keeps them, so the ad requests are a device's.
bool EnsureDeviceId() {
    using Korvo::Game::UDIDManager;
    // An id that is already stored is kept, and no request is made.
    if (!UDIDManager::UDID().empty()) return true;
    auto request = Korvo::Utility::NetworkHelper::GetRequest(UDIDManager::kPath, std::nullopt);
    const auto response = Platform::HttpClient::Perform(request);
    const auto data = response.Succeeded()
                          ? Korvo::Utility::NetworkHelper::DataInResponse<nlohmann::json>(response.body)
                          : std::nullopt;
    // Yields an empty string when the reply failed, is not an object, lacks the key or holds
    // something other than text. One test for empty below then covers all of these.
    const auto text = [&](const char* key) {
        return data && data->is_object() && data->contains(key) && (*data)[key].is_string()
                   ? (*data)[key].get<std::string>()
                   : std::string();
    };
    const std::string udid = text("unique_device_id"), auid = text("auid");
    // Both ids are required before either is stored, so a partial reply changes nothing.
    if (udid.empty() || auid.empty()) {
        // Prefers the transport's error text and otherwise shows the status, so a good reply
        // without ids reads "HTTP 200". The temporary string behind c_str() lives until the whole
        // call has finished.
        std::fprintf(stderr, "quorlin: the game server gave no device id (%s)\n",
                     response.errorText.empty() ? ("HTTP " + std::to_string(response.statusCode)).c_str()
                                                : response.errorText.c_str());
        return false;
    }
    auto& store = Platform::SettingsStore::Instance();
    store.SetString(UDIDManager::kAuidKey, auid);
    store.SetString(UDIDManager::kUniqueDeviceIdKey, udid);
    store.Save();
    // The id was read as empty at the top of this function, so the cache is dropped to let the
    // next read find the stored one.
    UDIDManager::ForgetCache();
    return true;
}

} // namespace

namespace {

// The demo catalogue when it has the house-ad cards, else (a build without it) a folder in the
// data directory with the cards alone: a play needs no songs from the server.
bool ChooseContent(std::filesystem::path& content) {
    namespace fs = std::filesystem;
    // With an error_code the check below answers false for a missing folder instead of throwing.
    std::error_code ec;
    content = LocalServerBootstrap::BuiltInCatalogueDir();
    if (fs::is_regular_file(content / "house_ads.json", ec)) return true;
    content = Platform::AppPaths::DataDir() / "house-ads";
    try {
        fs::create_directories(content);
        const std::string empty = "{\"items\": [], \"filters\": []}\n";
        Quorlin::Pack::WriteFileAtomically(content / "catalogue.json", Platform::AsBytes(empty));
        Quorlin::Pack::WriteHouseAds(content);
        return true;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "quorlin: cannot write the house advertisements to %s: %s\n", content.c_str(), e.what());
        return false;
    }
}

} // namespace

// Recognises "--ads" alone and "--ads=fill"; rfind with position 0 matches only at the start of
// the argument, and "--adsx" is not taken.
bool PlayServer::Wanted(const std::vector<std::string>& args) {
    for (const auto& a : args)
        if (a == "--ads" || a.rfind("--ads=", 0) == 0) return true;
    return false;
}

bool PlayServer::Start(const std::vector<std::string>& args) {
    std::string error;
    const auto options = Quorlin::Play::ParsePlayOptions(args, error);
    if (!options) return true; // the play command says what is wrong with them
    ServiceSetup::Install();
    Server::HouseAdSettings serving = HouseAdServingFor(*options);
    // A headless run keeps the countdown set by HouseAdServingFor; a window has its own.
    if (!options->headless)
        serving.countdownMs = static_cast<int64_t>(Quorlin::Play::HouseAds::kWindowCountdownSeconds * 1000.0);
    std::filesystem::path content;
    if (!ChooseContent(content)) return false;
    // The server is held in a member, so it goes on running after Start returns and the play can
    // use it.
    if (!StartLocalServer(_local, content.string(), serving)) return false;
    return EnsureDeviceId();
}

} // namespace Quorlin::App
