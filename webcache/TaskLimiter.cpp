#include "webcache/TaskLimiter.h"

namespace Korvo::WebCache {

std::shared_ptr<Task> TaskLimiter::Push(std::shared_ptr<Request> source, Task::Progress progress, Task::Done done) {
    auto task = std::make_shared<Task>(std::move(source), std::move(progress), std::move(done));
    _tasks.push_back(task);
    return task;
}

void TaskLimiter::Update() {
    while (!_tasks.empty() && static_cast<int64_t>(_working.size()) < _capacity) {
        auto task = _tasks.front();
        _tasks.pop_front();
        const uint64_t id = _next++;
        _working.emplace(id, task);
        std::weak_ptr<bool> alive = _alive;
        // Called once; a second call (or one after the limiter is gone) changes nothing.
        _task(task, [this, id, alive] {
            if (alive.lock()) _working.erase(id);
        });
    }
}

} // namespace Korvo::WebCache
