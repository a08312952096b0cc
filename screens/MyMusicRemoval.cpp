/*
 * Ask lets through only songs with a My music id and shows a dialog whose confirm button calls
 * Remove. Remove deletes through a MyMusicStore made for that call, then refreshes the list and
 * shows a toast. It returns false for a missing store root, a store error or an unknown id; of
 * these, only the missing root passes without a toast.
 */
#include "screens/MyMusicRemoval.h"

#include <exception>

#include "content/local/MyMusicStore.h"
#include "platform/core/Log.h"
#include "screens/BaseDialog.h"
#include "screens/DialogTool.h"
#include "screens/I18N.h"
#include "screens/ToastManager.h"
#include "screens/main/MyMusicListing.h"
#include "screens/main/SongMarks.h"

namespace Korvo::Game {

namespace P = Quorlin::Platform;

void MyMusicRemoval::Ask(const AudioModelRef& song) {
    if (!song || !song->aid || !MyMusicStore::IsSongId(*song->aid)) return;
    // Copied so that the dialog's callback, which runs later, does not depend on `song` still
    // being there.
    const std::string aid = *song->aid;
    const StageModel* first = SongMarks::FirstStage(*song);
    // The id stands in for the name when there is no first stage or it has no title.
    const std::string title = first && first->stage ? first->stage->title.value_or(aid) : aid;
    BaseDialog* dialog = DialogTool::Instance()->CreateErrorDialog(
        I18N::TextWithArgs("my_music_remove_ask", {title}), I18N::Text("my_music_remove_title"),
        I18N::Text("my_music_remove"),
        [aid](BaseDialog* d) {
            if (d) d->Dismiss();
            Remove(aid);
        },
        I18N::Text("cancel"),
        [](BaseDialog* d) {
            if (d) d->Dismiss();
        });
    if (dialog) dialog->Show();
}

bool MyMusicRemoval::Remove(const std::string& aid) {
    auto& songs = SongsManager::Instance();
    if (!songs.myMusicRoot) return false;
    bool removed = false;
    try {
        removed = MyMusicStore(*songs.myMusicRoot).Remove(aid);
    } catch (const std::exception& e) {
        // The index could not be written: the song stays listed, and the player is told.
        P::Log::Error(std::string("MyMusicRemoval >> ") + aid + ": " + e.what());
        ToastManager::Instance()->Show(I18N::Text("my_music_remove_failed"));
        return false;
    }
    P::Log::Tagged("MyMusicRemoval", (removed ? "removed " : "no such song ") + aid);
    // Also done when the store had no such song, so the list is brought in line with the store
    // either way.
    RelistMyMusic();
    ToastManager::Instance()->Show(I18N::Text(removed ? "my_music_removed" : "my_music_remove_failed"));
    return removed;
}

} // namespace Korvo::Game
