/*
 * Keeps ready-made JSON text for the catalogue and splices it into answers. Build must run before
 * List or Item, and again whenever the store's items or filters change, because position i in
 * _songText stands for position i in store.Items(). A song the device has unlocked or played goes
 * through Personalize and Dump instead of the cached text.
 */
#include "server/routes/CatalogueText.h"

#include "content/records/Achievement.h"

namespace Quorlin::Server {

using Json = nlohmann::json;
using Korvo::Game::AudioModel;

// Compact output without ASCII escaping. The default error handler of nlohmann would throw on a
// broken UTF-8 byte; here it becomes U+FFFD.
std::string CatalogueText::Dump(const Json& value) {
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

void CatalogueText::Build(const ContentStore& store) {
    _songText.clear();
    for (const AudioModel& song : store.Items())
        _songText.push_back(Dump(Json(song)));
    Json filters = Json::array();
    for (const auto& filter : store.Filters())
        filters.push_back(filter);
    _filtersText = Dump(filters);
}

// Works on its own copy of the song, so the store's stays as it was. A stage with a best progress
// but no entry in bestScore gets score 0.
Json CatalogueText::Personalize(AudioModel song, const ServerDatabase::DeviceState& state) {
    if (song.restriction && song.aid && state.unlocked.count(*song.aid) > 0) song.restriction->unlockStatus = true;
    for (auto* stage : {&song.easy, &song.normal, &song.hard}) {
        if (!*stage || !(*stage)->stage || !(*stage)->stage->sid) continue;
        auto it = state.best.find(*(*stage)->stage->sid);
        if (it == state.best.end()) continue;
        const auto score = state.bestScore.find(it->first);
        (*stage)->achievement =
            Korvo::Game::Achievement{it->second, score != state.bestScore.end() ? score->second : 0};
    }
    return song;
}

// Must test the same conditions as Personalize: a change made there but not detected here would be
// lost, since the cached text is sent instead.
bool CatalogueText::HasDeviceState(const AudioModel& song, const ServerDatabase::DeviceState& state) {
    if (song.restriction && song.aid && state.unlocked.count(*song.aid) > 0) return true;
    for (const auto* stage : {&song.easy, &song.normal, &song.hard}) {
        if (*stage && (*stage)->stage && (*stage)->stage->sid && state.best.count(*(*stage)->stage->sid) > 0) {
            return true;
        }
    }
    return false;
}

std::string CatalogueText::Item(const ContentStore& store, std::size_t index,
                                const ServerDatabase::DeviceState& state) const {
    const AudioModel& song = store.Items().at(index);
    const std::string& text = HasDeviceState(song, state) ? Dump(Personalize(song, state)) : _songText.at(index);
    return R"({"item":)" + text + "}";
}

std::string CatalogueText::List(const ContentStore& store, const ServerDatabase::DeviceState& state) const {
    const auto& songs = store.Items();
    // The 32 spare bytes cover the 23 of fixed JSON around the two lists; personalised songs may
    // still make the string grow.
    std::size_t size = _filtersText.size() + 32;
    for (const std::string& text : _songText)
        size += text.size() + 1;
    std::string out;
    out.reserve(size);
    out += R"({"filters":)";
    out += _filtersText;
    out += R"(,"items":[)";
    const bool personal = !state.unlocked.empty() || !state.best.empty();
    for (std::size_t i = 0; i < songs.size(); ++i) {
        if (i > 0) out += ',';
        if (personal && HasDeviceState(songs[i], state)) {
            out += Dump(Personalize(songs[i], state));
        } else {
            out += _songText[i];
        }
    }
    out += "]}";
    return out;
}

} // namespace Quorlin::Server
