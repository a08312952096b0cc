/*
 * Carries a song tapped in a push view through to the play room. A free song goes straight to its
 * first difficulty; a locked one shows an advertisement, reports the reward to the server and
 * starts only after a confirmed answer. Both routes end in ShowPlayRoom, which refuses a stage
 * without data. The reward step runs as a spawned coroutine, so DealADRewarded returns before the
 * outcome is known.
 */
#include "screens/push/PushSongChoice.h"

#include <nlohmann/json.hpp>

#include "ads/ADHelper.h"
#include "content/hub/SceneHelper.h"
#include "platform/core/Log.h"
#include "screens/I18N.h"
#include "screens/ToastManager.h"
#include "screens/UISound.h"
#include "screens/push/PushSongLookup.h"
#include "services/ExceptionHelper.h"
#include "services/HttpAwaiter.h"
#include "services/NetworkHelper.h"
#include "services/Tracker.h"

namespace Korvo::Game {

namespace P = Quorlin::Platform;
using Korvo::Ads::ADHelper;
using Korvo::Ads::ADPlacement;
using Handler = ExceptionHelper;

namespace {

void FailureToast() {
    ToastManager::Instance()->Show(I18N::Text("loading_fail_retry_later"));
}

Tracker::Extra AidExtra(const std::string& aid) {
    Tracker::Extra extra = Tracker::Extra::object();
    extra["aid"] = aid;
    return extra;
}

void StartFirstDifficulty(const std::shared_ptr<AudioModel>& song) {
    auto stage = PushSongLookup::FirstStage(song);
    if (!stage) P::Log::Tagged("PushHandler", "the song has no difficulty to play");
    // A null stage is passed on deliberately: ShowPlayRoom answers it with the failure toast.
    PushSongChoice::ShowPlayRoom(std::move(stage));
}

} // namespace

bool PushSongChoice::IsLocked(const AudioModel& song) {
    return song.restriction && !song.restriction->unlockStatus && song.restriction->unlockType == 1;
}

const char* PushSongChoice::DifficultyName(int difficulty) {
    switch (difficulty) {
    case 2:
        return "normal";
    case 3:
        return "hard";
    default:
        return "easy";
    }
}

void PushSongChoice::DealCellSelected(std::shared_ptr<AudioModel> song) {
    if (!song) return;
    const std::string aid = song->aid.value_or("");
    if (!IsLocked(*song)) {
        Tracker::Send("home", "song_list", "click_play", std::nullopt, std::nullopt, AidExtra(aid));
        StartFirstDifficulty(song);
        return;
    }
    Tracker::Send("home", "song_list", "click_unlock_play", std::nullopt, std::nullopt, AidExtra(aid));
    ADPlacement placement = ADPlacement::manual;
    // The fast placement stands in only on the first visit of the main list in this run.
    if (SceneHelper::GetSceneShownCount(SceneHelper::kMainRoom) == 1) {
        Tracker::Send("fast_ad", "main", "check_ad");
        if (!ADHelper::IsReady(ADPlacement::manual)) {
            Tracker::Send("fast_ad", "main", "fast_on");
            // Fast is chosen whenever manual is not ready, even if fast is not ready either. With
            // neither ready the events are check_ad, fast_on, fast_not_ready, and TryShow is still
            // called with fast.
            placement = ADPlacement::fast;
        }
        if (!ADHelper::IsReady(ADPlacement::fast)) Tracker::Send("fast_ad", "main", "fast_not_ready");
    }
    // The callback holds its own shared_ptr, which keeps the song alive until the advertisement
    // reports back. Without a reward nothing further happens.
    ADHelper::TryShow(placement, [song](bool rewarded) {
        if (rewarded) DealADRewarded(song);
    });
}

void PushSongChoice::ShowPlayRoom(std::shared_ptr<StageModel> stage) {
    // A song whose record carries no stage would open a play room with nothing to load.
    if (!stage || !stage->stage) {
        FailureToast();
        return;
    }
    // This reference points into the stage, so it is read in full before the stage is moved into
    // SceneHelper below.
    const StageMetaModel& meta = *stage->stage;
    Tracker::Extra extra = Tracker::Extra::object();
    extra["aid"] = meta.aid.value_or("");
    extra["sid"] = meta.sid.value_or("");
    Tracker::Send("home", "difficulty_select", std::string("click_play_") + DifficultyName(meta.difficulty),
                  std::nullopt, std::nullopt, extra);
    UISound::Play(SoundType::Play);
    SceneHelper::ShowPlayRoom(std::move(stage), "home");
}

void PushSongChoice::DealADRewarded(std::shared_ptr<AudioModel> song) {
    // The song is a parameter and not a capture: parameters are stored in the coroutine frame,
    // while captures live in the temporary lambda, which is gone after this statement even if the
    // coroutine is still suspended.
    P::Spawn([](std::shared_ptr<AudioModel> s) -> P::Task<void> {
        bool confirmed = false;
        try {
            confirmed = co_await ReportADRewarded(s);
        } catch (const std::exception& e) {
            Handler::Handle(e, Handler::UploadMode::UPLOAD_IF_NEED);
        }
        // A refused report and a raised exception both leave confirmed false, so they share one
        // toast.
        if (!confirmed) {
            FailureToast();
            co_return;
        }
        StartFirstDifficulty(s);
    }(std::move(song)));
}

P::Task<bool> PushSongChoice::ReportADRewarded(std::shared_ptr<AudioModel> song) {
    if (!song || !song->aid) co_return false;
    const std::string aid = *song->aid;
    // The nested braces become a JSON object because each inner pair begins with a string.
    P::HttpRequest request =
        Korvo::Utility::NetworkHelper::POSTRequest(kUnlockPath, std::nullopt, {{"reason", "ad"}, {"aid", aid}});
    P::HttpResponse response = co_await HttpAwaiter(std::move(request));
    if (response.HasTransportError() || response.statusCode != 200) co_return false;
    const auto data = Korvo::Utility::NetworkHelper::DataInResponse<nlohmann::json>(response.body);
    if (!data || !data->is_object()) co_return false;
    const auto a = data->find("aid");
    const auto u = data->find("unlock_status");
    if (a == data->end() || u == data->end() || a->is_null() || u->is_null()) co_return false;
    // Accepts the boolean true or the integer 1; 2 or the text "true" does not count.
    const bool status = u->is_boolean() ? u->get<bool>() : (u->is_number_integer() && u->get<int64_t>() == 1);
    // A numeric id is compared by its JSON text, so 42 matches "42". A string is taken directly
    // because dump would add quotes around it.
    const std::string answeredAid = a->is_string() ? a->get<std::string>() : a->dump();
    if (!status || answeredAid != aid) co_return false;
    if (!song->restriction) {
        // A song without a restriction gets one of type 1 so that the status has a place to live.
        // The change is made on the shared song object, so IsLocked returns false for every holder
        // of it afterwards.
        song->restriction = RestrictionModel{};
        song->restriction->unlockType = 1;
    }
    song->restriction->unlockStatus = true;
    co_return true;
}

} // namespace Korvo::Game
