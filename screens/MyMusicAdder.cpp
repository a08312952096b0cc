/*
 * Runs one import at a time as a coroutine: Start marks the adder busy and spawns RunAdd, which
 * imports the file on a worker, then builds the player's message and calls back. The worker shares
 * only an atomic progress value with the adder; its results come back by value in a WorkerOutcome.
 * _adding is a plain bool, set in Start and cleared by the `done` callback after the await, not by
 * the worker.
 */
#include "screens/MyMusicAdder.h"

#include <exception>

#include "content/local/MyMusicStore.h"
#include "content/pack/MyMusicImport.h"
#include "content/pack/PackError.h"
#include "platform/core/Log.h"
#include "platform/core/Task.h"
#include "platform/core/WorkerPool.h"
#include "screens/I18N.h"

namespace Korvo::Game {

namespace P = Quorlin::Platform;

namespace {

struct WorkerOutcome {
    bool added = false;
    std::string aid, title, error;
};

P::Task<void> RunAdd(std::filesystem::path file, std::filesystem::path root,
                     std::shared_ptr<std::atomic<float>> progress, MyMusicAdder::Finished finished,
                     std::function<void()> done) {
    // Captures copies of the paths and a share of the progress value, so the worker does not
    // depend on the coroutine's own variables; `file` is still needed below for the refusal
    // message.
    auto work = [file, root, progress]() {
        WorkerOutcome out;
        try {
            MyMusicStore store(root);
            const MyMusicSong song = Quorlin::Pack::ImportToMyMusic(
                file, store, {}, [progress](double f) { progress->store(static_cast<float>(f)); });
            out.added = true;
            out.aid = song.aid;
            out.title = song.title;
        } catch (const Quorlin::Pack::PackError& e) {
            out.error = e.what();
        } catch (const MyMusicError& e) {
            out.error = e.what();
        } catch (const std::exception& e) {
            // Not one of the refusals above: a fault of ours or of the machine, logged in full.
            P::Log::Error(std::string("MyMusicAdder >> ") + e.what());
            out.error = "the song could not be added";
        }
        // Each catch above falls through to here, so the bar ends full for a refused file too.
        progress->store(1.0f);
        return out;
    };
    WorkerOutcome out;
    // Handles a failure of the hand-off to the worker; import errors have already become out.error
    // inside the lambda.
    try {
        auto running = P::RunOnWorker(std::move(work));
        out = co_await running;
    } catch (const std::exception& e) {
        P::Log::Error(std::string("MyMusicAdder >> ") + e.what());
        out.error = "the song could not be added";
    }
    MyMusicAddOutcome outcome;
    outcome.added = out.added;
    outcome.aid = out.aid;
    outcome.title = out.title;
    if (out.added) {
        outcome.message = I18N::Text("my_music_added", "Added to My music") + ": " + out.title;
    } else {
        outcome.message =
            I18N::Text("my_music_refused", "Cannot add") + " " + file.filename().string() + ": " + out.error;
    }
    P::Log::Tagged("MyMusicAdder", outcome.message);
    // Clears _adding before `finished` runs, so that callback can start the next add.
    done();
    if (finished) finished(outcome);
}

} // namespace

bool MyMusicAdder::Start(std::filesystem::path file, std::filesystem::path storeRoot, Finished finished) {
    if (_adding) return false;
    _adding = true;
    // Taken before `file` is moved into RunAdd; "song.mp3" gives "song".
    _name = file.stem().string();
    // A fresh value per add: a worker of an earlier add can never move this one's bar.
    auto progress = std::make_shared<std::atomic<float>>(0.0f);
    _progress = progress;
    P::Spawn(RunAdd(std::move(file), std::move(storeRoot), progress, std::move(finished), [this] { _adding = false; }));
    return true;
}

float MyMusicAdder::Progress() const {
    // The value is kept after an add ends, so this reads 0 only before the first add or at the
    // start of one.
    return _progress ? _progress->load() : 0.0f;
}

} // namespace Korvo::Game
