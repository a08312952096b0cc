#pragma once
// Queued jobs of the web cache (disk reads, origin transfers) and the limiter that runs at most
// `Capacity` of them at a time. A slot is free again only when the job calls its "done" action,
// whatever the job's outcome.
#include <any>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "webcache/CacheInfo.h"

namespace Korvo::WebCache {

class Request;
class Transfer;

struct TaskResult {
    bool Success = false;
    std::string RawData;
    std::shared_ptr<Transfer> Tag;
    Korvo::WebCache::CacheInfo CacheInfo;
};

class Task {
public:
    using Progress = std::function<void(Request&, float)>;
    using Done = std::function<void(Request&, const TaskResult&)>;

    Task(std::shared_ptr<Request> source, Progress progress, Done done)
        : Source(std::move(source)), _progress(std::move(progress)), _done(std::move(done)) {}

    std::shared_ptr<Request> Source;
    std::any Tag;

    void OnProgress(Request& data, float progress) const {
        if (_progress) _progress(data, progress);
    }
    void OnDone(Request& data, const TaskResult& result) const {
        if (_done) _done(data, result);
    }

private:
    Progress _progress;
    Done _done;
};

class TaskLimiter {
public:
    using DoneAction = std::function<void()>;
    using StartHandler = std::function<void(std::shared_ptr<Task>, DoneAction)>;

    explicit TaskLimiter(StartHandler start) : _task(std::move(start)) {}

    int32_t Capacity() const { return _capacity; }
    void SetCapacity(int32_t capacity) { _capacity = capacity; }
    std::shared_ptr<Task> Push(std::shared_ptr<Request> source, Task::Progress progress, Task::Done done);
    // Once per frame: starts queued tasks while slots are free.
    void Update();

    size_t Waiting() const { return _tasks.size(); }
    size_t Working() const { return _working.size(); }

private:
    int32_t _capacity = 10;
    std::deque<std::shared_ptr<Task>> _tasks;
    // Running tasks by a number of their own: the same request may be queued again (a failed
    // disk read goes to the origin) while its first task is still winding down.
    std::map<uint64_t, std::shared_ptr<Task>> _working;
    uint64_t _next = 1;
    StartHandler _task;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

} // namespace Korvo::WebCache
