/*
 * Feeds result ids from a bounded waiting list to a fixed number of worker threads. Ids come in
 * through Offer or through a sweep in Refill; a worker moves one from waiting to running, calls
 * the work without the lock, and then forgets it or notes it as given up. One mutex guards these
 * collections and one condition variable announces their changes. Offer accepts nothing before
 * Start or after Stop, and a stopped queue cannot be started again.
 */
#include "server/verify/VerificationQueue.h"

#include "platform/core/Log.h"

#include <algorithm>

namespace Quorlin::Server {

// Zero workers become one, since otherwise nothing would ever leave the waiting list.
VerificationQueue::VerificationQueue(std::size_t workers, std::size_t capacity, Work work, Sweep sweep)
    : _workers(std::max<std::size_t>(workers, 1)), _capacity(capacity), _work(std::move(work)),
      _sweep(std::move(sweep)) {}

VerificationQueue::~VerificationQueue() {
    Stop();
}

void VerificationQueue::Start() {
    {
        std::lock_guard lock(_mutex);
        if (_started) return;
        _started = true;
    }
    for (std::size_t i = 0; i < _workers; ++i)
        _threads.emplace_back([this] { WorkerLoop(); });
    Refill();
}

bool VerificationQueue::Offer(int64_t resultId) {
    {
        std::lock_guard lock(_mutex);
        if (_stop.load() || !_started) return false;
        // A result already waiting or running counts as accepted, so offering it twice does not
        // verify it twice at once.
        if (_running.contains(resultId) || std::find(_waiting.begin(), _waiting.end(), resultId) != _waiting.end())
            return true;
        if (_waiting.size() >= _capacity) return false;
        _waiting.push_back(resultId);
    }
    _changed.notify_all();
    return true;
}

// Takes no lock itself: the caller already holds _mutex, and locking it a second time on the same
// thread is not allowed.
std::vector<int64_t> VerificationQueue::KnownLocked() const {
    std::vector<int64_t> known(_waiting.begin(), _waiting.end());
    known.insert(known.end(), _running.begin(), _running.end());
    known.insert(known.end(), _givenUp.begin(), _givenUp.end());
    return known;
}

void VerificationQueue::Refill() {
    std::size_t room = 0;
    std::vector<int64_t> known;
    {
        std::lock_guard lock(_mutex);
        if (_stop.load() || _waiting.size() >= _capacity) return;
        room = _capacity - _waiting.size();
        known = KnownLocked();
        // Counted while the lock is released for the sweep, so that WaitIdle does not take empty
        // lists for idleness while ids are on their way.
        ++_sweeping;
    }
    std::vector<int64_t> found;
    try {
        // Runs without the lock, so offers and other workers go on meanwhile. If it throws,
        // `found` stays empty and the count below is still taken back.
        found = _sweep(room, known);
    } catch (const std::exception& e) {
        Platform::Log::Warning(std::string("VerificationQueue >> cannot look for pending results: ") + e.what());
    }
    {
        std::lock_guard lock(_mutex);
        --_sweeping;
        for (const int64_t id : found) {
            // Room and known ids may have changed during the sweep, so both are checked again.
            // With room for 3 at the start and 2 offers since, only 1 more is taken.
            if (_waiting.size() >= _capacity) break;
            if (_running.contains(id) || _givenUp.contains(id) ||
                std::find(_waiting.begin(), _waiting.end(), id) != _waiting.end())
                continue;
            _waiting.push_back(id);
        }
    }
    _changed.notify_all();
}

void VerificationQueue::WorkerLoop() {
    for (;;) {
        int64_t id = 0;
        {
            std::unique_lock lock(_mutex);
            _changed.wait(lock, [this] { return _stop.load() || !_waiting.empty(); });
            if (_stop.load()) return;
            id = _waiting.front();
            _waiting.pop_front();
            // Done under the same lock as the pop, so no other thread sees the id in neither
            // collection.
            _running.insert(id);
        }
        bool done = false;
        try {
            done = _work(id, _stop);
        } catch (const std::exception& e) {
            Platform::Log::Warning("VerificationQueue >> result " + std::to_string(id) + ": " + e.what());
        }
        {
            std::lock_guard lock(_mutex);
            _running.erase(id);
            // Work cut short by a stop is not given up on. Otherwise the id is remembered, or the
            // next sweep would bring it back again and again.
            if (!done && !_stop.load()) _givenUp.insert(id);
        }
        // A slot is free: what a full queue turned away is taken now.
        Refill();
        _changed.notify_all();
    }
}

void VerificationQueue::WaitIdle() {
    for (;;) {
        {
            std::unique_lock lock(_mutex);
            _changed.wait(lock, [this] {
                return _stop.load() || (_waiting.empty() && _running.empty() && _sweeping == 0);
            });
            if (_stop.load()) return;
        }
        // Idle as far as the queue knows; a last sweep finds what was turned away meanwhile.
        Refill();
        // If the sweep brought something, the loop waits for that too.
        std::lock_guard lock(_mutex);
        if (_waiting.empty() && _running.empty() && _sweeping == 0) return;
    }
}

void VerificationQueue::Stop() {
    {
        std::lock_guard lock(_mutex);
        // The flag is raised under the lock so that a worker about to wait cannot miss the
        // wake-up. The lock is released before the joins, because the workers need it to finish.
        if (_stop.exchange(true)) return;
    }
    _changed.notify_all();
    for (auto& t : _threads)
        if (t.joinable()) t.join();
    _threads.clear();
}

std::size_t VerificationQueue::Waiting() const {
    std::lock_guard lock(_mutex);
    return _waiting.size();
}

} // namespace Quorlin::Server
