/*
 * Holds the index in memory as a list, which is what gets saved, and a map by key for lookups;
 * both share the same entry objects. Add and Remove change the two together, while code that
 * assigns `files` directly has to call Rebuild before the next Find. FromJson builds a fresh index
 * through Add, checking one entry at a time so that a bad one costs only itself, and ToJson writes
 * the list back in its order.
 */
#include "webcache/DiskCacheInfo.h"

#include <limits>

#include "platform/core/JsonDepth.h"
#include "platform/core/Log.h"
#include "webcache/CacheKey.h"

namespace Korvo::WebCache {

namespace {

using Json = nlohmann::ordered_json;

void Drop(size_t index, const std::string& why) {
    Quorlin::Platform::Log::Warning("DiskCacher >> dropped index entry " + std::to_string(index) + ": " + why);
}

// Reads an integer only if it fits T, and leaves `out` untouched otherwise, so a caller may ignore
// the result and keep its default. For an int32_t, 2147483647 is taken and 2147483648 is refused.
template <class T> bool IntegerIn(const Json& v, T& out) {
    if (!v.is_number_integer()) return false;
    // Unsigned values are tested first: read as int64_t, 18446744073709551615 would turn into -1
    // and pass the range check.
    if (v.is_number_unsigned()) {
        const auto u = v.get<uint64_t>();
        if (u > static_cast<uint64_t>(std::numeric_limits<T>::max())) return false;
        out = static_cast<T>(u);
        return true;
    }
    const auto s = v.get<int64_t>();
    if (s < static_cast<int64_t>(std::numeric_limits<T>::min()) ||
        s > static_cast<int64_t>(std::numeric_limits<T>::max()))
        return false;
    out = static_cast<T>(s);
    return true;
}

} // namespace

std::shared_ptr<DiskCacheFileInfo> DiskCacheInfo::Find(const std::string& key) const {
    const auto it = _files.find(key);
    return it == _files.end() ? nullptr : it->second;
}

// If two entries share a key, the later one in the list wins the map slot.
void DiskCacheInfo::Rebuild() {
    _files.clear();
    for (const auto& f : files)
        _files[f->key] = f;
}

// Does not look for an existing entry: a second one under the same key would replace the first in
// the map but leave both in the list. Callers use Find first.
void DiskCacheInfo::Add(std::shared_ptr<DiskCacheFileInfo> entry) {
    _files[entry->key] = entry;
    files.push_back(std::move(entry));
}

void DiskCacheInfo::Remove(const std::string& key) {
    _files.erase(key);
    std::erase_if(files, [&](const auto& f) { return f->key == key; });
}

// The dump is compact, and a saved lock is written as it stands; FromJson clears it on the way in.
std::string DiskCacheInfo::ToJson() const {
    Json list = Json::array();
    for (const auto& f : files) {
        list.push_back(Json{{"key", f->key},
                            {"utime", f->utime},
                            {"size", f->size},
                            {"cacheinfo",
                             {{"locked", f->cacheinfo.locked},
                              {"expires", f->cacheinfo.expires},
                              {"etag", f->cacheinfo.etag},
                              {"lastmodified", f->cacheinfo.lastmodified}}}});
    }
    // Validators come from answer headers and may hold any bytes: invalid UTF-8 is replaced
    // rather than failing the save (a changed validator only costs one full answer).
    return Json{{"files", std::move(list)}}.dump(-1, ' ', false, Json::error_handler_t::replace);
}

DiskCacheInfo DiskCacheInfo::FromJson(const std::string& text) {
    DiskCacheInfo info;
    const Json doc = Quorlin::Platform::JsonDepth::Parse<Json>(text);
    if (doc.is_discarded() || !doc.is_object()) {
        Quorlin::Platform::Log::Warning("DiskCacher >> the index is not readable; starting with an empty one");
        return info;
    }
    const auto files = doc.find("files");
    if (files == doc.end() || !files->is_array()) {
        Quorlin::Platform::Log::Warning("DiskCacher >> the index has no file list; starting with an empty one");
        return info;
    }
    for (size_t i = 0; i < files->size(); ++i) {
        const Json& e = (*files)[i];
        if (!e.is_object()) {
            Drop(i, "not an object");
            continue;
        }
        auto entry = std::make_shared<DiskCacheFileInfo>();
        const auto key = e.find("key");
        // The key later becomes a file name, so its form is checked before the entry is used for
        // anything else.
        if (key == e.end() || !key->is_string() || !CacheKey::IsCacheKey(key->get<std::string>())) {
            Drop(i, "key is not a cache key");
            continue;
        }
        entry->key = key->get<std::string>();
        // The first entry with a key stays and later ones are dropped, which keeps the list and
        // the map the same length.
        if (info.Find(entry->key)) {
            Drop(i, "duplicate key " + entry->key);
            continue;
        }
        const auto utime = e.find("utime");
        const auto size = e.find("size");
        // A negative size would lower the total that the disk budget is compared with.
        if (utime == e.end() || !IntegerIn(*utime, entry->utime) || size == e.end() || !IntegerIn(*size, entry->size) ||
            entry->size < 0) {
            Drop(i, "bad utime or size");
            continue;
        }
        const auto ci = e.find("cacheinfo");
        if (ci != e.end() && ci->is_object()) {
            // No revalidation survives the process: a lock saved by a run that ended mid-way is void.
            entry->cacheinfo.locked = false;
            // The expiry and validators are optional: a missing or mistyped one keeps its default
            // and the entry still counts.
            if (const auto v = ci->find("expires"); v != ci->end()) IntegerIn(*v, entry->cacheinfo.expires);
            if (const auto v = ci->find("etag"); v != ci->end() && v->is_string())
                entry->cacheinfo.etag = v->get<std::string>();
            if (const auto v = ci->find("lastmodified"); v != ci->end() && v->is_string())
                entry->cacheinfo.lastmodified = v->get<std::string>();
        }
        info.Add(std::move(entry));
    }
    return info;
}

} // namespace Korvo::WebCache
