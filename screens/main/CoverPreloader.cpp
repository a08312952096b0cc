#include "screens/main/CoverPreloader.h"

#include "content/records/CoverModel.h"
#include "webcache/Texture2DRequest.h"

namespace Korvo::Game {

void CoverPreloader::Start(std::vector<LoadURLInfos> infos) {
    Stop();
    _started.clear();
    if (infos.size() <= kFirstPreloaded) return;
    _infos = std::move(infos);
    _next = kFirstPreloaded;
}

void CoverPreloader::Stop() {
    _current.reset();
    _infos.clear();
    _next = 0;
    _waited = false;
}

void CoverPreloader::Step() {
    if (_current) {
        const auto& request = _current->Request();
        if (request && request->Loading()) return;
        // Done (or failed: the next entry goes on): the picture stays in the web cache's memory
        // and disk as far as their budgets allow.
        _current.reset();
    }
    if (_next >= _infos.size()) return;
    if (!_waited) {
        _waited = true;
        return;
    }
    _waited = false;
    const LoadURLInfos& info = _infos[_next++];
    StageMetaModel stage;
    stage.aid = info.Aid;
    CoverModel cover;
    cover.urls = std::vector<std::string>{info.URL};
    stage.cover = cover;
    _started.push_back(info.Aid);
    _current = StoragedSpritesManager::Instance().LoadImage(nullptr, nullptr, &stage, nullptr);
}

} // namespace Korvo::Game
