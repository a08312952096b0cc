/*
 * Decides by the number of stages how a playable song starts, and records an unlock in the song
 * object. Offer does no lock check of its own, so callers settle that first.
 */
#include "screens/main/SongPlayChoice.h"

#include "platform/core/Log.h"
#include "screens/I18N.h"
#include "screens/ToastManager.h"
#include "screens/UISound.h"
#include "screens/main/ChoiceLevelItem.h"

namespace Korvo::Game {

void SongPlayChoice::Offer(const AudioModelRef& song, const PlayStage& play) {
    if (!song) return;
    const auto stages = SongsManager::SharedStages(song);
    if (stages.empty()) {
        // Listed, but nothing to play: say so rather than start a load that cannot succeed.
        Quorlin::Platform::Log::Tagged("SongPlayChoice", "the song " + song->aid.value_or("") + " has no difficulty");
        ToastManager::Instance()->Show(I18N::Text("main_no_difficulty"));
        return;
    }
    if (stages.size() == 1) {
        play(stages.front());
        return;
    }
    UISound::Play(SoundType::Next);
    ChoiceLevelItem* chooser = ChoiceLevelItem::Create();
    if (!chooser) {
        ToastManager::Instance()->Show(I18N::Text("loading_fail_retry_later"));
        return;
    }
    // The chooser gets its song before the callback that will receive the chosen stage.
    chooser->Refresh(song);
    chooser->SetChooseDifficultyHandler(play);
}

void SongPlayChoice::MarkUnlocked(AudioModel& song) {
    if (song.restriction) {
        song.restriction->unlockStatus = true;
    } else {
        // Type 1 with a true status reads as unlocked in SongMarks::IsLocked. An existing
        // restriction keeps its type and only changes status.
        song.restriction = RestrictionModel{1, true};
    }
}

} // namespace Korvo::Game
