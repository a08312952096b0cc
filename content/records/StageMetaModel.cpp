/*
 * Converts one stage between its struct and its JSON object, and maps the numeric difficulty to
 * the enumeration. Reading clears the record and then fills it by key, while the nested records go
 * through converters of their own.
 */
#include "content/records/StageMetaModel.h"

#include "content/records/JsonFields.h"
#include "platform/core/Log.h"

namespace Korvo::Game {

BeatmapDifficulty StageMetaModel::CurrentDifficulty() const {
    switch (difficulty) {
    case 1:
        return BeatmapDifficulty::Easy;
    case 2:
        return BeatmapDifficulty::Normal;
    case 3:
        return BeatmapDifficulty::Hard;
    // Also reached by 0, which a stage keeps when its difficulty was missing or malformed. The
    // field itself is not changed, so a 4 counts as Easy here and is still written back as 4.
    default:
        Quorlin::Platform::Log::Warning("warning  warning 这里可能有其他的值");
        return BeatmapDifficulty::Easy;
    }
}

void to_json(nlohmann::json& j, const StageMetaModel& m) {
    using namespace JsonFields;
    j = Json::object();
    Write(j, "sid", m.sid);
    Write(j, "yid", m.yid);
    Write(j, "artist", m.artist);
    // hp, duration, difficulty and genre are not optional and so are written even when 0.
    Write(j, "hp", m.hp);
    Write(j, "title", m.title);
    Write(j, "duration", m.duration);
    Write(j, "difficulty", m.difficulty);
    Write(j, "genre", m.genre);
    Write(j, "aid", m.aid);
    Write(j, "cover", m.cover);
    Write(j, "audition", m.audition);
    Write(j, "beatmap", m.beatmap);
    Write(j, "beatmap_data", m.beatmapData);
    Write(j, "keywords", m.keywords);
}

void from_json(const nlohmann::json& j, StageMetaModel& m) {
    using namespace JsonFields;
    RequireObject(j, "StageMetaModel");
    m = StageMetaModel{};
    Read(j, "sid", m.sid);
    Read(j, "yid", m.yid);
    Read(j, "artist", m.artist);
    Read(j, "hp", m.hp);
    Read(j, "title", m.title);
    Read(j, "duration", m.duration);
    Read(j, "difficulty", m.difficulty);
    Read(j, "genre", m.genre);
    Read(j, "aid", m.aid);
    Read(j, "cover", m.cover);
    Read(j, "audition", m.audition);
    Read(j, "beatmap", m.beatmap);
    Read(j, "beatmap_data", m.beatmapData);
    Read(j, "keywords", m.keywords);
}

} // namespace Korvo::Game
