#pragma once
// The catalogue as the list answers it: every song serialised once at start, so a list request
// re-serialises only the songs the asking device has unlocked or played, and the songs
// personalised for one device.
#include "content/records/AudioModel.h"
#include "server/ContentStore.h"
#include "server/ServerDatabase.h"

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace Quorlin::Server {

class CatalogueText {
public:
    void Build(const ContentStore& store);

    // {"filters": [...], "items": [...]} for this device's state.
    std::string List(const ContentStore& store, const ServerDatabase::DeviceState& state) const;

    // {"item": song} for this device's state; `index` is the song's place in the catalogue.
    std::string Item(const ContentStore& store, std::size_t index, const ServerDatabase::DeviceState& state) const;

    // The song with this device's unlock and best progress per stage.
    static nlohmann::json Personalize(Korvo::Game::AudioModel song, const ServerDatabase::DeviceState& state);

    // JSON text, invalid UTF-8 replaced rather than failing the answer.
    static std::string Dump(const nlohmann::json& value);

private:
    static bool HasDeviceState(const Korvo::Game::AudioModel& song, const ServerDatabase::DeviceState& state);

    std::vector<std::string> _songText;
    std::string _filtersText;
};

} // namespace Quorlin::Server
