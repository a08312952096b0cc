#pragma once
// The demo catalogue's stages as plain beatmaps: each encrypted ".bpm" of its files folder is
// decrypted into `work` as "<sid>.json" and handed on with its stage id. The demo catalogue
// exists only in release builds; the tests that go through it skip without its folder.
#include <filesystem>
#include <functional>
#include <string>

#include "E2eFixture.h"
#include "content/fetch/DecryptorUtils.h"
#include "platform/crypto/Bytes.h"

namespace QuorlinE2e {

inline fs::path DemoStageFiles() {
    return fs::path(QUORLIN_DEMO_CATALOGUE_DIR) / "files";
}

// Calls `each(beatmap, sid)` for every stage of `files`; returns how many there were.
inline int ForEachDemoStage(const fs::path& files, const fs::path& work,
                            const std::function<void(const fs::path& beatmap, const std::string& sid)>& each) {
    int stages = 0;
    for (const auto& entry : fs::directory_iterator(files)) {
        if (entry.path().extension() != ".bpm") continue;
        const std::string name = entry.path().filename().string();
        const std::string plain =
            Korvo::Game::DecryptorUtils::DecryptorToString(name, Quorlin::Platform::AsBytes(ReadText(entry.path())));
        const std::string sid = entry.path().stem().string();
        const fs::path beatmap = work / (sid + ".json");
        WriteText(beatmap, plain);
        each(beatmap, sid);
        ++stages;
    }
    return stages;
}

} // namespace QuorlinE2e
