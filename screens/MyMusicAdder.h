#pragma once
// Adds a song to My music in the game: the file is read, analysed, charted and stored on a
// worker while the main thread goes on; the share done is a value the progress panel reads
// every frame. One song at a time. The outcome comes back on the main thread as a message for
// the player: the song added, or why the file was refused (nothing of it is then kept).
#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "services/Singletons.h"

namespace Korvo::Game {

struct MyMusicAddOutcome {
    bool added = false;
    std::string aid, title; // of the song added
    std::string message;    // for the toast
};

class MyMusicAdder : public Korvo::Utility::Singleton<MyMusicAdder> {
public:
    using Finished = std::function<void(const MyMusicAddOutcome&)>;

    // Starts adding `file` to the store under `storeRoot`; `finished` is called on the main
    // thread when it has ended. False (nothing started) while another song is being added.
    bool Start(std::filesystem::path file, std::filesystem::path storeRoot, Finished finished);

    bool IsAdding() const { return _adding; }
    // 0…1 of the running add (the analysis is most of it); 1 once it has ended.
    float Progress() const;
    // The name the song is shown by while it is added (the file's name without extension).
    const std::string& SongName() const { return _name; }

private:
    std::shared_ptr<std::atomic<float>> _progress;
    std::string _name;
    bool _adding = false;
};

} // namespace Korvo::Game
