/*
 * Converts a song to and from JSON and gives access to its optional stages. GetAllDifficulties
 * hands out copies, while ChooseStageModelFor points into the song itself, so changes made through
 * it reach the song. ReadMap builds a keyed set of songs by way of from_json.
 */
#include "content/records/AudioModel.h"

#include "content/records/JsonFields.h"
#include "platform/core/Log.h"

#include <utility>

namespace Korvo::Game {

std::vector<StageModel> AudioModel::GetAllDifficulties() const {
    std::vector<StageModel> all;
    for (const auto* stage : {&easy, &normal, &hard}) {
        if (*stage) all.push_back(**stage);
    }
    return all;
}

const StageModel* AudioModel::ChooseStageModelFor(BeatmapDifficulty difficulty) const {
    const std::optional<StageModel>* chosen = nullptr;
    switch (difficulty) {
    case BeatmapDifficulty::Easy:
        chosen = &easy;
        break;
    case BeatmapDifficulty::Normal:
        chosen = &normal;
        break;
    case BeatmapDifficulty::Hard:
        chosen = &hard;
        break;
    default:
        Quorlin::Platform::Log::Warning("warning 这里可能有新的BeatmapDifficulty值");
        return nullptr;
    }
    // The pointer refers to storage inside this model, so it must not outlive the model or a reset
    // of that stage.
    return *chosen ? &**chosen : nullptr;
}

StageModel* AudioModel::ChooseStageModelFor(BeatmapDifficulty difficulty) {
    // as_const selects the const overload; without it this method would call itself endlessly.
    // Casting const away is valid because the object is non-const here.
    return const_cast<StageModel*>(std::as_const(*this).ChooseStageModelFor(difficulty));
}

std::map<std::string, AudioModel> AudioModel::ReadMap(const nlohmann::json& j) {
    std::map<std::string, AudioModel> out;
    if (!j.is_object()) return out;
    for (const auto& [key, value] : j.items()) {
        // An object entry goes through from_json below, so an empty object still yields a song.
        if (value.is_object()) out.emplace(key, value.get<AudioModel>());
    }
    return out;
}

void to_json(nlohmann::json& j, const AudioModel& m) {
    using namespace JsonFields;
    j = Json::object();
    Write(j, "aid", m.aid);
    Write(j, "easy", m.easy);
    Write(j, "normal", m.normal);
    Write(j, "hard", m.hard);
    Write(j, "restriction", m.restriction);
    Write(j, "sub_mark", m.subMark);
    Write(j, "genre", m.genre);
    Write(j, "keywords", m.keywords);
}

void from_json(const nlohmann::json& j, AudioModel& m) {
    using namespace JsonFields;
    RequireObject(j, "AudioModel");
    m = AudioModel{};
    Read(j, "aid", m.aid);
    Read(j, "easy", m.easy);
    Read(j, "normal", m.normal);
    Read(j, "hard", m.hard);
    Read(j, "restriction", m.restriction);
    Read(j, "sub_mark", m.subMark);
    Read(j, "genre", m.genre);
    Read(j, "keywords", m.keywords);
}

} // namespace Korvo::Game
