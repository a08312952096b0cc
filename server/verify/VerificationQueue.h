#pragma once
// The results waiting for their verification and the workers that verify them: at most
// `workers` at once, at most `capacity` waiting. A result offered to a full queue is not lost:
// it stays pending in the database, and the queue takes pending results from there itself (a
// sweep) when it starts and whenever a worker is done, so everything pending is verified in the
// end, also what a crash or a restart left behind.
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace Quorlin::Server {

class VerificationQueue {
public:
    // Verifies one result; `stop` is raised when the queue stops. Returns false when the result
    // could not be verified for a reason of this server (it stays pending and is not taken
    // again by this process).
    using Work = std::function<bool(int64_t resultId, const std::atomic<bool>& stop)>;
    // Up to `limit` pending results, oldest first, none of `skip`.
    using Sweep = std::function<std::vector<int64_t>(std::size_t limit, const std::vector<int64_t>& skip)>;

    VerificationQueue(std::size_t workers, std::size_t capacity, Work work, Sweep sweep);
    ~VerificationQueue();
    VerificationQueue(const VerificationQueue&) = delete;
    VerificationQueue& operator=(const VerificationQueue&) = delete;

    // Starts the workers and the first sweep.
    void Start();
    // False when the queue is full or stopped: the result stays pending until a sweep.
    bool Offer(int64_t resultId);
    // Until nothing waits, nothing runs and a sweep finds nothing more to take.
    void WaitIdle();
    // Stops the workers: running verifications are ended, what waits stays pending. Idempotent.
    void Stop();

    std::size_t Waiting() const;

private:
    void WorkerLoop();
    void Refill();
    // Under _mutex: ids waiting, running or given up on.
    std::vector<int64_t> KnownLocked() const;

    const std::size_t _workers;
    const std::size_t _capacity;
    Work _work;
    Sweep _sweep;
    mutable std::mutex _mutex;
    std::condition_variable _changed;
    std::deque<int64_t> _waiting;
    std::set<int64_t> _running;
    std::set<int64_t> _givenUp;
    std::size_t _sweeping = 0;
    std::atomic<bool> _stop{false};
    bool _started = false;
    std::vector<std::thread> _threads;
};

} // namespace Quorlin::Server
