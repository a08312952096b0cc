#include "screens/main/MyMusicListing.h"

#include "screens/SongsManager.h"
#include "screens/main/MainViewController.h"

namespace Korvo::Game {

void RelistMyMusic() {
    SongsManager::Instance().RefreshMainSonglist();
    MainViewController* screen = MainViewController::Current();
    if (!screen) return;
    // The bar starts again on its first category: the list shows the whole main list, not the
    // songs of the category it showed before (which may be the one that just went).
    screen->SetShownSongs(nullptr);
    screen->LoadUIData();
}

} // namespace Korvo::Game
