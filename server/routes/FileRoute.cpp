/*
 * Answers a content file request in a fixed order: resolve the path, set the validators, try for a
 * 304, open the file, then choose between the whole file, one part and a 416. The body is not read
 * here; the response receives the open descriptor with an offset and a length.
 */
#include "server/routes/FileRoute.h"

#include "server/HttpDate.h"
#include "server/QueryString.h"
#include "server/http/ByteRange.h"
#include "server/routes/ApiRoute.h"
#include "server/routes/ServerContext.h"

#include <fcntl.h>
#include <sys/stat.h>

namespace Quorlin::Server {

namespace {
constexpr const char* kCacheControl = "public, max-age=86400";
} // namespace

// Splits the list at commas, trims blanks and drops a leading W/ from a tag before comparing. For
// the etag "b", the header W/"a", W/"b" fails on the first tag and matches on the second. The etag
// argument itself is not stripped, so it must come quoted and without W/. An empty header matches
// nothing.
bool FileRoute::ETagMatches(const std::string& header, const std::string& etag) {
    std::string_view list = header;
    const std::string_view bare = std::string_view(etag);
    while (!list.empty()) {
        const std::size_t comma = list.find(',');
        std::string_view one = list.substr(0, comma);
        list = comma == std::string_view::npos ? std::string_view{} : list.substr(comma + 1);
        while (!one.empty() && (one.front() == ' ' || one.front() == '\t'))
            one.remove_prefix(1);
        while (!one.empty() && (one.back() == ' ' || one.back() == '\t'))
            one.remove_suffix(1);
        if (one == "*") return true;
        if (one.substr(0, 2) == "W/") one.remove_prefix(2);
        if (one == bare) return true;
    }
    return false;
}

void FileRoute::Serve(const Http::HttpRequest& req, Http::HttpResponse& res) {
    // The raw target, decoded here segment by segment, so an escaped "/" or "\" can only ever be
    // part of one name (and is then refused), never a separator.
    auto segments = QueryString::PathSegments(req.Path());
    if (!segments || segments->empty() || segments->front() != "files") {
        return ApiRoute::Fail(res, ApiStatus::Malformed, "malformed path");
    }
    segments->erase(segments->begin());
    const auto file = _context.store.ResolveFile(*segments);
    if (!file) return ApiRoute::Fail(res, ApiStatus::NotFound, "no such file");

    // Set before the 304 returns below, so a revalidating cache gets the validators and max-age
    // with that answer too.
    res.SetHeader("ETag", file->etag);
    res.SetHeader("Last-Modified", HttpDate::Format(file->modifiedSeconds));
    res.SetHeader("Cache-Control", kCacheControl);
    res.SetHeader("Accept-Ranges", "bytes");
    // If-None-Match wins over If-Modified-Since when both are sent.
    if (req.HasHeader("If-None-Match")) {
        if (ETagMatches(req.Header("If-None-Match"), file->etag)) {
            res.status = 304;
            return;
        }
    } else if (req.HasHeader("If-Modified-Since")) {
        const auto since = HttpDate::Parse(req.Header("If-Modified-Since"));
        if (since && file->modifiedSeconds <= *since) {
            res.status = 304;
            return;
        }
    }
    const int fd = ::open(file->path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return ApiRoute::Fail(res, ApiStatus::NotFound, "no such file");
    auto handle = std::make_shared<Http::FileDescriptor>(fd);
    struct stat info {};
    // Opening a directory for reading can succeed, so the file type has to be tested. The size
    // comes from the open descriptor, so it belongs to the file being sent even if the path is
    // replaced meanwhile.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
        return ApiRoute::Fail(res, ApiStatus::NotFound, "no such file");
    const auto size = static_cast<uint64_t>(info.st_size);

    // A range applies only while the file is still the one the client has part of.
    bool rangeApplies = req.HasHeader("Range");
    if (rangeApplies && req.HasHeader("If-Range")) {
        const std::string ifRange = req.Header("If-Range");
        // Compared whole, so a tag marked W/ does not equal a strong etag. Text without a quote is
        // tried as a date, which must match to the second; otherwise Range is ignored and the
        // whole file is sent.
        rangeApplies = ifRange == file->etag;
        if (!rangeApplies && ifRange.find('"') == std::string::npos) {
            const auto date = HttpDate::Parse(ifRange);
            rangeApplies = date && *date == file->modifiedSeconds;
        }
    }
    const Http::ByteRange range = rangeApplies ? Http::ByteRange::Parse(req.Header("Range"), size) : Http::ByteRange{};
    res.SetHeader("Content-Type", file->contentType);
    if (range.kind == Http::ByteRange::Kind::Unsatisfiable) {
        res.status = 416;
        res.SetHeader("Content-Range", "bytes */" + std::to_string(size));
        res.SetContent("", file->contentType);
        return;
    }
    res.file = std::move(handle);
    if (range.kind == Http::ByteRange::Kind::Part) {
        res.status = 206;
        res.fileOffset = range.first;
        res.fileLength = range.length;
        // The last position is inclusive: first 200 and length 100 of 1000 bytes give "bytes
        // 200-299/1000".
        res.SetHeader("Content-Range", "bytes " + std::to_string(range.first) + "-" +
                                           std::to_string(range.first + range.length - 1) + "/" + std::to_string(size));
    } else {
        res.status = 200;
        res.fileOffset = 0;
        res.fileLength = size;
    }
}

} // namespace Quorlin::Server
