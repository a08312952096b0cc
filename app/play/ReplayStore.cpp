#include "app/play/ReplayStore.h"

#include <algorithm>
#include <cstdio>

#include "playroom/replay/ReplayFile.h"

namespace Quorlin::Play {

namespace fs = std::filesystem;

ReplayStore::ReplayStore(fs::path dir, size_t maxReplays)
    : _dir(std::move(dir)), _max(std::max<size_t>(1, maxReplays)) {}

std::vector<fs::path> ReplayStore::List() const {
    std::vector<fs::path> files;
    std::error_code ec;
    for (fs::directory_iterator it(_dir, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_regular_file(ec) && it->path().extension() == kExtension) files.push_back(it->path());
    // Names start with the zero-padded time: their order is the order they were kept in.
    std::sort(files.begin(), files.end());
    return files;
}

fs::path ReplayStore::Keep(const Korvo::Replay::Replay& replay, int64_t nowMs) {
    std::error_code ec;
    fs::create_directories(_dir, ec);
    if (ec) throw Korvo::Replay::ReplayError("cannot make the replay folder " + _dir.string() + ": " + ec.message());
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%015lld", static_cast<long long>(std::max<int64_t>(0, nowMs)));
    fs::path file;
    // Two plays kept in the same millisecond get a counter rather than one overwriting the other.
    for (int n = 0;; ++n) {
        file = _dir / (std::string(stamp) + "-" + std::to_string(n) + kExtension);
        if (!fs::exists(file, ec)) break;
    }
    Korvo::Replay::ReplayFile::Write(file.string(), replay);
    auto files = List();
    for (size_t i = 0; i + _max < files.size(); ++i)
        fs::remove(files[i], ec);
    return file;
}

} // namespace Quorlin::Play
