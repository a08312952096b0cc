/*
 * Converts a Replay to and from its binary file. The layout is a fixed head, a body of that stated
 * length and an MD5 over both. Encode builds the body first and wraps it; Decode checks the
 * wrapping before it parses the body, then checks the values. Writer and Reader hold the matching
 * primitive encodings, so a field added, moved or resized on one side must change on the other,
 * together with the format version. Read and Write add the disk access, and failures are reported
 * as ReplayError.
 */
#include "playroom/replay/ReplayFile.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>

#include "platform/core/AtomicFile.h"
#include "platform/crypto/Md5.h"
#include "playroom/rules/RulesVersion.h"

namespace Korvo::Replay {

using Quorlin::Platform::Bytes;
using Quorlin::Platform::ByteView;

namespace {

constexpr char kMagic[4] = {'Q', 'R', 'P', 'L'};
// Magic, format version, rules version and body length: 12 bytes.
constexpr size_t kHeadBytes = 4 + 2 + 2 + 4;
constexpr size_t kDigestBytes = 16;

// Appends values to a growing buffer, low byte first whatever the machine's own order.
class Writer {
public:
    void U8(uint8_t v) { _out.push_back(v); }
    void U16(uint16_t v) {
        U8(static_cast<uint8_t>(v));
        U8(static_cast<uint8_t>(v >> 8));
    }
    void U32(uint32_t v) {
        for (int i = 0; i < 4; ++i)
            U8(static_cast<uint8_t>(v >> (8 * i)));
    }
    void U64(uint64_t v) {
        for (int i = 0; i < 8; ++i)
            U8(static_cast<uint8_t>(v >> (8 * i)));
    }
    // The cast keeps the bit pattern, so -1 is stored as FF FF FF FF and I32 in Reader restores
    // it.
    void I32(int32_t v) { U32(static_cast<uint32_t>(v)); }
    void F32(float v) { U32(std::bit_cast<uint32_t>(v)); }
    void F64(double v) { U64(std::bit_cast<uint64_t>(v)); }
    // Unsigned LEB128: frame numbers and finger ids are small and most events are a few bytes.
    void Var(uint32_t v) {
        // Seven bits a byte, low group first, the top bit meaning that more follows: 300 becomes
        // AC 02.
        while (v >= 0x80) {
            U8(static_cast<uint8_t>(v | 0x80));
            v >>= 7;
        }
        U8(static_cast<uint8_t>(v));
    }
    void Text(const std::string& s, const char* what) {
        // The same limit as in Reader::Text, so a text written here can be read back. It counts
        // bytes, not characters.
        if (s.size() > ReplayFile::kMaxText) throw ReplayError(std::string("the replay's ") + what + " is too long");
        Var(static_cast<uint32_t>(s.size()));
        _out.insert(_out.end(), s.begin(), s.end());
    }
    void Raw(const uint8_t* p, size_t n) { _out.insert(_out.end(), p, p + n); }
    Bytes& Out() { return _out; }

private:
    Bytes _out;
};

// Takes values off the front of a view it does not own, so the bytes must outlive it. Each read
// passes through Need, which turns running out of bytes into a ReplayError.
class Reader {
public:
    explicit Reader(ByteView bytes) : _bytes(bytes) {}
    size_t Left() const { return _bytes.size() - _pos; }
    uint8_t U8() {
        Need(1);
        return _bytes[_pos++];
    }
    uint16_t U16() {
        // Read in a statement of its own: within one expression the order of the two U8 calls
        // would be unspecified and the bytes could swap.
        const uint16_t lo = U8();
        return static_cast<uint16_t>(lo | (uint16_t{U8()} << 8));
    }
    uint32_t U32() {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i)
            v |= uint32_t{U8()} << (8 * i);
        return v;
    }
    uint64_t U64() {
        uint64_t v = 0;
        for (int i = 0; i < 8; ++i)
            v |= uint64_t{U8()} << (8 * i);
        return v;
    }
    int32_t I32() { return static_cast<int32_t>(U32()); }
    float F32() { return std::bit_cast<float>(U32()); }
    double F64() { return std::bit_cast<double>(U64()); }
    uint32_t Var() {
        uint32_t v = 0;
        for (int shift = 0; shift < 35; shift += 7) {
            const uint8_t b = U8();
            // Four groups fill 28 bits, so the fifth byte has room for four more. The mask also
            // covers the continuation bit, so a sixth byte is refused as well.
            if (shift == 28 && (b & 0xF0) != 0)
                throw ReplayError("the replay file is damaged (a number is out of range)");
            v |= uint32_t{static_cast<uint8_t>(b & 0x7F)} << shift;
            if ((b & 0x80) == 0) return v;
        }
        throw ReplayError("the replay file is damaged (a number is out of range)");
    }
    std::string Text(const char* what) {
        const uint32_t n = Var();
        if (n > ReplayFile::kMaxText) throw ReplayError(std::string("the replay's ") + what + " is too long");
        // Must come before the string is built, which reads the view directly rather than through
        // U8.
        Need(n);
        std::string s(reinterpret_cast<const char*>(_bytes.data() + _pos), n);
        _pos += n;
        return s;
    }
    bool Flag() {
        const uint8_t v = U8();
        if (v > 1) throw ReplayError("the replay file is damaged (a flag is neither 0 nor 1)");
        return v == 1;
    }

private:
    // Since _pos moves only after this check, it never passes the end and Left cannot wrap below
    // zero.
    void Need(size_t n) const {
        if (Left() < n) throw ReplayError("the replay file is truncated");
    }
    ByteView _bytes;
    size_t _pos = 0;
};

// The order of this list is the file format; ReadSummary must list the same fields in the same
// order.
void WriteSummary(Writer& w, const Korvo::Game::ResultSummary& s) {
    w.Text(s.sid, "summary stage id");
    w.Text(s.aid, "summary album id");
    for (int32_t v : {s.perfect, s.great, s.good, s.miss, s.blood, s.score, s.maxCombo, s.nodeCount, s.maxScore,
                      s.topStar, s.progress})
        w.I32(v);
    w.U8(s.allCombo ? 1 : 0);
}

Korvo::Game::ResultSummary ReadSummary(Reader& r) {
    Korvo::Game::ResultSummary s;
    s.sid = r.Text("summary stage id");
    s.aid = r.Text("summary album id");
    for (int32_t* v : {&s.perfect, &s.great, &s.good, &s.miss, &s.blood, &s.score, &s.maxCombo, &s.nodeCount,
                       &s.maxScore, &s.topStar, &s.progress})
        *v = r.I32();
    s.allCombo = r.Flag();
    return s;
}

} // namespace

Bytes ReplayFile::Encode(const Replay& replay) {
    if (replay.events.size() > kMaxEvents) throw ReplayError("the replay has too many finger events");
    // Built separately because the head, which comes first in the file, states the body's length.
    Writer body;
    body.Text(replay.sid, "stage id");
    body.Text(replay.aid, "album id");
    body.Raw(replay.beatmapDigest.data(), replay.beatmapDigest.size());
    body.Text(replay.beatmapPath, "beatmap path");
    body.Text(replay.musicPath, "music path");
    body.U8(replay.tutorial ? 1 : 0);
    body.I32(replay.hp);
    body.F64(replay.fps);
    body.I32(replay.inputOffsetMs);
    body.U8(replay.reviveAccepted ? 1 : 0);
    body.U8(replay.adsFilled ? 1 : 0);
    body.F32(replay.screenWidth);
    body.F32(replay.screenHeight);
    body.U32(replay.frames);
    // The count goes before the events; Decode relies on it to know where they stop and the
    // summary begins.
    body.Var(static_cast<uint32_t>(replay.events.size()));
    for (const auto& e : replay.events) {
        body.Var(e.frame);
        body.U8(static_cast<uint8_t>(e.kind));
        body.Var(e.finger);
        body.F32(e.x);
        body.F32(e.y);
    }
    WriteSummary(body, replay.summary);
    body.Text(replay.ending, "ending");

    Writer file;
    file.Raw(reinterpret_cast<const uint8_t*>(kMagic), sizeof kMagic);
    file.U16(kFormatVersion);
    // Taken from the replay, not from the build. Decode accepts only the build's own rules
    // version, so whoever fills in the Replay has to set it.
    file.U16(replay.rulesVersion);
    file.U32(static_cast<uint32_t>(body.Out().size()));
    file.Raw(body.Out().data(), body.Out().size());
    // Covers everything written so far, head included, so a changed version or length is noticed
    // too.
    const auto digest = Quorlin::Platform::Md5::Compute(file.Out());
    file.Raw(digest.data(), digest.size());
    if (file.Out().size() > kMaxFileBytes) throw ReplayError("the replay is larger than a replay file may be");
    // Out returns a reference, so without the move the whole buffer would be copied.
    return std::move(file.Out());
}

// The order of the checks decides which message a bad file gets: size, magic, format version,
// lengths and checksum come first, then the rules version, then the body's contents.
Replay ReplayFile::Decode(ByteView bytes) {
    if (bytes.size() > kMaxFileBytes) throw ReplayError("the replay file is larger than a replay file may be");
    // Under four bytes is "not a replay file"; with the right magic but under 12 bytes it is
    // "truncated".
    if (bytes.size() < sizeof kMagic || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0)
        throw ReplayError("not a replay file");
    if (bytes.size() < kHeadBytes) throw ReplayError("the replay file is truncated");
    Reader head(bytes.subspan(sizeof kMagic, kHeadBytes - sizeof kMagic));
    const uint16_t format = head.U16();
    const uint16_t rules = head.U16();
    const uint32_t bodyBytes = head.U32();
    // Version 1 is version 2 without the input offset: those plays were judged without one.
    if (format != kFormatVersion && format != 1)
        throw ReplayError("the replay file has format version " + std::to_string(format) +
                          "; this build reads version " + std::to_string(kFormatVersion));
    // The first test keeps the subtraction in the second from wrapping. In a file of 100 bytes, 88
    // follow the head and 16 of them are the digest, so only a body length of 72 gets past both
    // this check and the next.
    if (bodyBytes > bytes.size() - kHeadBytes || bytes.size() - kHeadBytes - bodyBytes < kDigestBytes)
        throw ReplayError("the replay file is truncated");
    if (bytes.size() - kHeadBytes - bodyBytes > kDigestBytes)
        throw ReplayError("the replay file has bytes after its end");
    const auto digest = Quorlin::Platform::Md5::Compute(bytes.first(kHeadBytes + bodyBytes));
    if (std::memcmp(digest.data(), bytes.data() + kHeadBytes + bodyBytes, kDigestBytes) != 0)
        throw ReplayError("the replay file is damaged (its checksum does not match)");
    // Checked after the checksum, so a damaged file is called damaged, not foreign.
    if (rules != Korvo::Game::kRulesVersion)
        throw ReplayError("the replay was recorded on rules version " + std::to_string(rules) +
                          "; this build plays rules version " + std::to_string(Korvo::Game::kRulesVersion));

    // Limited to the body, so a wrong length inside it cannot run on into the digest.
    Reader r(bytes.subspan(kHeadBytes, bodyBytes));
    Replay replay;
    replay.rulesVersion = rules;
    replay.sid = r.Text("stage id");
    replay.aid = r.Text("album id");
    for (auto& b : replay.beatmapDigest)
        b = r.U8();
    replay.beatmapPath = r.Text("beatmap path");
    replay.musicPath = r.Text("music path");
    replay.tutorial = r.Flag();
    replay.hp = r.I32();
    replay.fps = r.F64();
    // Reading the field from a version 1 file would take four bytes of what follows and shift the
    // rest.
    replay.inputOffsetMs = format >= 2 ? r.I32() : 0;
    replay.reviveAccepted = r.Flag();
    replay.adsFilled = r.Flag();
    replay.screenWidth = r.F32();
    replay.screenHeight = r.F32();
    replay.frames = r.U32();
    const uint32_t count = r.Var();
    if (count > kMaxEvents) throw ReplayError("the replay has more finger events than a replay may have");
    // Every event takes at least 11 bytes: a count larger than the bytes left is a lie.
    if (size_t{count} * 11 > r.Left()) throw ReplayError("the replay file is truncated");
    replay.events.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        FingerEvent e;
        e.frame = r.Var();
        const uint8_t kind = r.U8();
        // Tested before the cast, so no value outside the enum reaches ReplayChecks.
        if (kind > static_cast<uint8_t>(FingerEventKind::Up))
            throw ReplayError("the replay file is damaged (unknown finger event " + std::to_string(kind) + ")");
        e.kind = static_cast<FingerEventKind>(kind);
        e.finger = r.Var();
        e.x = r.F32();
        e.y = r.F32();
        replay.events.push_back(e);
    }
    replay.summary = ReadSummary(r);
    replay.ending = r.Text("ending");
    // The fields must use up the body exactly; leftovers mean that the layout and the data
    // disagree.
    if (r.Left() != 0) throw ReplayError("the replay file is damaged (its body has bytes after its end)");
    if (replay.inputOffsetMs < -kMaxInputOffsetMs || replay.inputOffsetMs > kMaxInputOffsetMs)
        throw ReplayError("the replay has an input offset outside ±" + std::to_string(kMaxInputOffsetMs) + " ms");
    // NaN passes both range comparisons, hence isfinite. ReplayChecks multiplies by this rate, and
    // a NaN limit there would let every frame through.
    if (!std::isfinite(replay.fps) || replay.fps < 1.0 || replay.fps > 1000.0)
        throw ReplayError("the replay's frame rate is not one a play can have");
    // The same holds for the screen: against a NaN width no position would count as too far right.
    if (!std::isfinite(replay.screenWidth) || !std::isfinite(replay.screenHeight) || replay.screenWidth < 1.0f ||
        replay.screenHeight < 1.0f || replay.screenWidth > 100000.0f || replay.screenHeight > 100000.0f)
        throw ReplayError("the replay's screen size is not one a play can have");
    return replay;
}

Replay ReplayFile::Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw ReplayError("cannot read the replay file " + path);
    in.seekg(0, std::ios::end);
    const auto size = in.tellg();
    // tellg gives -1 on failure, which must be caught before the cast to size_t makes it huge.
    if (size < 0) throw ReplayError("cannot read the replay file " + path);
    // Checked before the buffer is allocated; Decode's own limit would come too late for that.
    if (static_cast<size_t>(size) > kMaxFileBytes) throw ReplayError("the replay file " + path + " is too large");
    in.seekg(0);
    Bytes bytes(static_cast<size_t>(size));
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // A read that ends short sets the fail bit, so a partly filled buffer never reaches Decode.
    if (!in) throw ReplayError("cannot read the replay file " + path);
    return Decode(bytes);
}

void ReplayFile::Write(const std::string& path, const Replay& replay) {
    // Encoding comes first, so a replay that Encode refuses leaves a file already at the path
    // untouched.
    const Bytes bytes = Encode(replay);
    std::string error;
    if (!Quorlin::Platform::WriteFileAtomically(path, Quorlin::Platform::ToString(bytes), error))
        throw ReplayError("cannot write the replay file " + path + ": " + error);
}

} // namespace Korvo::Replay
