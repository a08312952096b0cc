/*
 * Keeps one JSON object of achievements by stage id under a single settings key. Record reads the
 * whole object, raises one entry, trims and writes it back; Of and RaiseAll only read it. Nothing
 * is cached, so every call parses the stored text anew.
 */
#include "content/local/DeviceBests.h"

#include <algorithm>
#include <vector>

#include <nlohmann/json.hpp>

#include "content/records/NewRecord.h"
#include "platform/core/SettingsStore.h"

namespace Korvo::Game {

namespace {

using Store = Quorlin::Platform::SettingsStore;

// A damaged or foreign value reads as nothing kept: the server's record still shows.
nlohmann::json Read() {
    const std::string text = Store::Instance().GetString(DeviceBests::kKey);
    if (text.empty()) return nlohmann::json::object();
    auto j = nlohmann::json::parse(text, nullptr, false);
    return j.is_object() ? j : nlohmann::json::object();
}

std::optional<Achievement> Entry(const nlohmann::json& all, const std::string& sid) {
    const auto it = all.find(sid);
    if (it == all.end() || !it->is_object()) return std::nullopt;
    // Converting an entry with missing or wrongly typed fields may throw; such an entry counts as
    // absent, and the others stay usable.
    try {
        return it->get<Achievement>();
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

void Trim(nlohmann::json& all) {
    if (all.size() <= DeviceBests::kMaxStages) return;
    std::vector<std::pair<int64_t, std::string>> ranked;
    for (auto it = all.begin(); it != all.end(); ++it) {
        const auto a = Entry(all, it.key());
        // Score decides and progress breaks ties while it stays below 1000: score 500 with
        // progress 80 ranks as 500080, under score 501 with progress 0 at 501000. Unreadable
        // entries get -1 and so go before any entry of rank 0 or more.
        ranked.emplace_back(a ? int64_t{a->topScore} * 1000 + a->topProgress : -1, it.key());
    }
    std::sort(ranked.begin(), ranked.end());
    for (std::size_t i = 0; i < ranked.size() - DeviceBests::kMaxStages; ++i)
        all.erase(ranked[i].second);
}

} // namespace

void DeviceBests::Record(const std::string& sid, const Achievement& best) {
    if (sid.empty()) return;
    nlohmann::json all = Read();
    std::optional<Achievement> kept = Entry(all, sid);
    NewRecord::Raise(kept, std::optional<Achievement>(best));
    // A play that raised nothing ends here, which spares a write and save of the whole object.
    if (kept == Entry(all, sid)) return;
    all[sid] = *kept;
    Trim(all);
    auto& store = Store::Instance();
    store.SetString(kKey, all.dump());
    store.Save();
}

std::optional<Achievement> DeviceBests::Of(const std::string& sid) {
    return Entry(Read(), sid);
}

void DeviceBests::RaiseAll(const std::vector<std::shared_ptr<AudioModel>>& songs) {
    // Parsed once for the whole list, unlike calling Of for each stage. The achievements are
    // raised in the caller's song objects, and the store is not written.
    const nlohmann::json all = Read();
    if (all.empty()) return;
    for (const auto& song : songs) {
        if (!song) continue;
        for (std::optional<StageModel>* stage : {&song->easy, &song->normal, &song->hard})
            if (*stage && (*stage)->stage && (*stage)->stage->sid)
                NewRecord::Raise((*stage)->achievement, Entry(all, *(*stage)->stage->sid));
    }
}

} // namespace Korvo::Game
