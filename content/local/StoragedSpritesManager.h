#pragma once
// Covers of songs on images. A cover comes from the web cache (memory, disk, then the server)
// and shows the default cover until it arrives. Each image holds its cover through the lease
// TryLoadImage hands out: dropping the lease (the next cover for the image, or the screen going
// away) cancels a load still in flight, releases the cached image for the memory cache's
// budget, and forgets the song's sprite once no image shows it any more.
#include <map>
#include <memory>
#include <string>

#include "content/records/StageMetaModel.h"
#include "platform/engine/Graphic.h"
#include "platform/engine/Sprite.h"
#include "services/Singletons.h"

namespace Korvo::WebCache {
class Texture2DRequest;
}

namespace Korvo::Game {

class StoragedSpritesManager : public Korvo::Utility::Singleton<StoragedSpritesManager> {
public:
    using SpritePtr = std::shared_ptr<const Quorlin::Platform::Sprite>;

    // One image's hold on one song's cover. Released by destroying it (on the main thread).
    class CoverLease {
    public:
        CoverLease(StoragedSpritesManager& owner, std::string aid);
        ~CoverLease();
        CoverLease(const CoverLease&) = delete;
        CoverLease& operator=(const CoverLease&) = delete;

        const std::string& Aid() const { return _aid; }
        // The web cache request, when the cover had to be loaded.
        const std::shared_ptr<Korvo::WebCache::Texture2DRequest>& Request() const { return _request; }

    private:
        friend class StoragedSpritesManager;
        StoragedSpritesManager& _owner;
        std::string _aid;
        std::shared_ptr<Korvo::WebCache::Texture2DRequest> _request;
        bool _referenced = false;
    };
    using Texture2DRequest = std::shared_ptr<CoverLease>;

    static constexpr const char* kDefaultCoverName = "PlayRoom/cover_default";
    static constexpr int kTimeoutSeconds = 30;

    // Covers known by song id, while some image shows them.
    std::map<std::string, SpritePtr> SongsSpritesAidDic;

    const SpritePtr& SongDefaultCoverSprite();

    // The song's known cover at once, else LoadImage with `defaultSprite` (the default cover
    // when none is given). `previous` is the image's earlier lease, released here.
    Texture2DRequest TryLoadImage(Texture2DRequest previous, Quorlin::Platform::Image* image,
                                  const StageMetaModel* stage, SpritePtr defaultSprite);
    // Shows `defaultSprite` and loads the stage's cover through the web cache. Null when the
    // stage has no cover address (nothing is requested).
    Texture2DRequest LoadImage(Texture2DRequest previous, Quorlin::Platform::Image* image, const StageMetaModel* stage,
                               SpritePtr defaultSprite);

    // Images holding a lease on the song's cover.
    int Users(const std::string& aid) const;

private:
    void Hold(const std::string& aid);
    void Release(const std::string& aid);

    SpritePtr _songDefaultCoverSprite;
    std::map<std::string, int> _users;
};

} // namespace Korvo::Game
