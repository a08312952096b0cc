/*
 * Puts song covers on images and counts, per song id, how many leases hold each cover.
 * TryLoadImage answers from the sprites already known and otherwise falls through to LoadImage,
 * which shows a default and starts a web cache request whose callback swaps in the picture and
 * records it for the next image. The lease ties these together: making one raises the song's
 * count, and destroying it undoes the request and lowers the count.
 */
#include "content/local/StoragedSpritesManager.h"

#include <exception>

#include "platform/core/Log.h"
#include "platform/engine/Node.h"
#include "services/ExceptionHelper.h"
#include "webcache/Texture2DRequest.h"

namespace Korvo::Game {

using Korvo::WebCache::Request;
using Quorlin::Platform::ComponentRef;
using Quorlin::Platform::Image;
using Quorlin::Platform::Log;
using Quorlin::Platform::SpriteCache;

StoragedSpritesManager::CoverLease::CoverLease(StoragedSpritesManager& owner, std::string aid)
    : _owner(owner), _aid(std::move(aid)) {
    _owner.Hold(_aid);
}

StoragedSpritesManager::CoverLease::~CoverLease() {
    // UnRef happens only if the callback took its reference, so the two stay paired. A callback
    // that still runs because of Cancel finds its weak pointer expired and touches nothing here.
    if (_request) {
        if (_referenced && _request->Data) _request->Data->UnRef();
        if (_request->Loading()) _request->Cancel();
    }
    _owner.Release(_aid);
}

void StoragedSpritesManager::Hold(const std::string& aid) {
    ++_users[aid];
}

void StoragedSpritesManager::Release(const std::string& aid) {
    const auto it = _users.find(aid);
    if (it == _users.end()) return;
    // With two images on one song the count goes from 2 to 1 and the sprite stays known; the next
    // release reaches 0 and drops both entries.
    if (--it->second > 0) return;
    _users.erase(it);
    // No image shows it now; the web cache keeps the picture as long as its budget allows.
    SongsSpritesAidDic.erase(aid);
}

int StoragedSpritesManager::Users(const std::string& aid) const {
    const auto it = _users.find(aid);
    return it == _users.end() ? 0 : it->second;
}

const StoragedSpritesManager::SpritePtr& StoragedSpritesManager::SongDefaultCoverSprite() {
    if (!_songDefaultCoverSprite) _songDefaultCoverSprite = SpriteCache::Instance().Get(kDefaultCoverName);
    return _songDefaultCoverSprite;
}

StoragedSpritesManager::Texture2DRequest StoragedSpritesManager::TryLoadImage(Texture2DRequest previous, Image* image,
                                                                              const StageMetaModel* stage,
                                                                              SpritePtr defaultSprite) {
    if (stage != nullptr && stage->aid) {
        const auto it = SongsSpritesAidDic.find(*stage->aid);
        if (it != SongsSpritesAidDic.end() && it->second) {
            if (image != nullptr) image->SetSprite(it->second);
            auto lease = std::make_shared<CoverLease>(*this, *stage->aid);
            previous.reset(); // after the new hold, so a cover shown again is not forgotten in between
            return lease;
        }
    }
    return LoadImage(std::move(previous), image, stage,
                     defaultSprite ? std::move(defaultSprite) : SongDefaultCoverSprite());
}

StoragedSpritesManager::Texture2DRequest StoragedSpritesManager::LoadImage(Texture2DRequest previous, Image* image,
                                                                           const StageMetaModel* stage,
                                                                           SpritePtr defaultSprite) {
    if (image != nullptr) image->SetSprite(defaultSprite);
    const std::optional<std::string> url = stage != nullptr && stage->cover ? stage->cover->URL() : std::nullopt;
    // Without an address the image keeps the default sprite, and its earlier lease is dropped so
    // that an old load cannot replace it.
    if (!url || url->empty()) {
        previous.reset();
        return nullptr;
    }
    const std::string aid = stage->aid.value_or("");
    auto lease = std::make_shared<CoverLease>(*this, aid);
    try {
        auto request = std::make_shared<Korvo::WebCache::Texture2DRequest>(*url, aid, "GET", false);
        lease->_request = request;
        // The lease owns the request and the request owns this callback, so a strong pointer here
        // would form a cycle and the lease would never be destroyed.
        std::weak_ptr<CoverLease> weak = lease;
        ComponentRef<Image> target = image;
        request->SetCallback([this, weak, target, aid](Request& r, bool success, int64_t, const std::string& error) {
            auto held = weak.lock();
            if (!held) return; // the image let go of it meanwhile
            if (!success) {
                if (error != Request::ERR_CANCELED) Log::Tagged("StoragedSpritesManager", "cover failed: " + error);
                return;
            }
            if (r.Tag() != aid || !r.Data) return;
            // At most one reference is taken per lease, however often the callback runs, because
            // the destructor gives back just one.
            if (!held->_referenced) {
                r.Data->Ref();
                held->_referenced = true;
            }
            const SpritePtr texture = static_cast<Korvo::WebCache::Texture2DRequest&>(r).Texture();
            Image* shown = target.Get();
            if (shown == nullptr || !texture) return;
            shown->SetSprite(texture);
            if (Quorlin::Platform::Node* node = shown->GetNode()) node->SetActive(true);
            // Recorded while the lease is locked, so the song's count is at least 1 and a later
            // Release will erase the entry. A stage without an id has an empty tag and is not
            // recorded.
            if (!r.Tag().empty()) SongsSpritesAidDic[r.Tag()] = texture;
        });
        request->Load(true, true, kTimeoutSeconds, true);
    } catch (const std::exception& e) {
        ExceptionHelper::Handle(e, ExceptionHelper::UploadMode::UPLOAD_IF_NEED);
    }
    // Released only after the new lease exists: for the same song the count goes 1, 2, 1 and the
    // known sprite survives.
    previous.reset();
    return lease;
}

} // namespace Korvo::Game
