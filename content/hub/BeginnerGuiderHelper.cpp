/*
 * Supplies what the tutorial play needs: its stage, its beatmap and its music, the latter two read
 * from packaged assets on a worker thread. The interface language picks the asset names and the
 * stage's texts, through a callback that another layer installs and that is kept behind a mutex.
 * The beatmap calls meet in LoadBeatmapAsync, which fetches text and hands it to the JSON parser,
 * while music goes through GetDefBytesAsync as raw bytes. The shown flag lives in the settings
 * store.
 */
#include "content/hub/BeginnerGuiderHelper.h"

#include "content/records/Achievement.h"
#include "content/records/StageMetaModel.h"
#include "platform/core/AssetCatalogue.h"
#include "platform/core/Log.h"
#include "platform/core/SettingsStore.h"
#include "platform/core/WorkerPool.h"
#include "playroom/rules/StageJsonParser.h"

#include <mutex>

namespace Korvo::Game {
namespace {

using Quorlin::Platform::AssetCatalogue;
using Quorlin::Platform::RunOnWorker;
using Quorlin::Platform::SettingsStore;
using Quorlin::Platform::Task;

std::mutex& QueryLock() {
    static std::mutex lock;
    return lock;
}

// A function-local static is built on first use, so SetJapaneseQuery may be called from another
// file's static initializer. Use it only while QueryLock is held.
BeginnerGuiderHelper::JapaneseQuery& Query() {
    static BeginnerGuiderHelper::JapaneseQuery query;
    return query;
}

} // namespace

void BeginnerGuiderHelper::SetJapaneseQuery(JapaneseQuery query) {
    std::lock_guard lock(QueryLock());
    Query() = std::move(query);
}

bool BeginnerGuiderHelper::IsJapanese() {
    JapaneseQuery query;
    {
        // The query is copied under the lock and called after its release, so a callback that
        // itself calls SetJapaneseQuery or IsJapanese does not deadlock.
        std::lock_guard lock(QueryLock());
        query = Query();
    }
    return query ? query() : false;
}

bool BeginnerGuiderHelper::Showed() {
    const auto& store = SettingsStore::Instance();
    return store.HasKey(SHOWED_KEY) && store.GetInt(SHOWED_KEY) != 0;
}

void BeginnerGuiderHelper::SetShowed() {
    auto& store = SettingsStore::Instance();
    store.SetInt(SHOWED_KEY, 1);
    store.Save();
}

StageModel BeginnerGuiderHelper::BeginnerModel() {
    return BeginnerModel(IsJapanese());
}

StageModel BeginnerGuiderHelper::BeginnerModel(bool japanese) {
    StageMetaModel meta;
    meta.sid = SID;
    meta.aid = AID;
    meta.hp = 10;
    meta.difficulty = 0;
    meta.title = japanese ? "はじまりのうた" : "First Steps";
    meta.artist = japanese ? "クオーリン" : "Quorlin";
    StageModel model;
    model.stage = std::move(meta);
    model.achievement = Achievement{};
    return model;
}

// The address is taken by value because the coroutine frame must own it: the warning still uses it
// after the suspension.
Task<std::optional<BeatmapModel>> BeginnerGuiderHelper::LoadBeatmapAsync(std::string address) {
    // Named locals, not temporaries: g++ 12 may destroy a temporary inside co_await twice.
    auto load = [address] { return AssetCatalogue::Instance().LoadText(address); };
    auto loading = RunOnWorker(std::move(load));
    auto text = co_await loading;
    if (!text) {
        Quorlin::Platform::Log::Warning("built-in beatmap " + address + " is missing");
        co_return std::nullopt;
    }
    co_return StageJsonParser::ParseFromJsonString(*text);
}

Task<std::optional<BeatmapModel>> BeginnerGuiderHelper::GetBPMAsync() {
    // This is no coroutine, so the language is read at the moment of the call, and a later
    // language change does not affect the task returned.
    return LoadBeatmapAsync(IsJapanese() ? kBeatmapAddress : kBeatmapAddressEn);
}

Task<std::optional<BeatmapModel>> BeginnerGuiderHelper::GetPreloadBPMAsync() {
    return LoadBeatmapAsync(kPreloadBeatmapAddress);
}

Task<std::optional<std::vector<uint8_t>>> BeginnerGuiderHelper::GetBPMDAsync() {
    return GetDefBytesAsync(IsJapanese() ? kMusicAddress : kMusicAddressEn);
}

Task<std::optional<std::vector<uint8_t>>> BeginnerGuiderHelper::GetDefBytesAsync(std::string name) {
    auto load = [name] { return AssetCatalogue::Instance().LoadBytes(name); };
    auto loading = RunOnWorker(std::move(load));
    co_return co_await loading;
}

} // namespace Korvo::Game
