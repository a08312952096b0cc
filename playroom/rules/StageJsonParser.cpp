/*
 * Turns JSON text into a beatmap through the callbacks of nlohmann's SAX parser, with a small
 * state machine that files each value as it arrives. Read checks the text size, runs the parse and
 * then bounds the scoring units; ParseFromJsonString adds the log line and the numbering. The
 * state steps from an object to a member's value and back, once for the top object and once for
 * each action. A callback that returns false ends the parse, and the first reason recorded is the
 * one reported.
 */
#include "playroom/rules/StageJsonParser.h"

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>

#include <nlohmann/json.hpp>

#include "platform/core/Log.h"
#include "playroom/rules/HoldBeatmapCellModel.h"

namespace Korvo::Game {
namespace {

// A streaming reader: it keeps only the fields the play uses and skips everything else (for
// example "ambients") without building it, so memory stays proportional to the actions kept.
// Numbers must fit their field: an integer field takes an integral number within int32, the
// tempo any number within float range; a null counts as absent. Any other type is an error.
class BeatmapSax : public nlohmann::json_sax<nlohmann::json> {
public:
    BeatmapModel beatmap;
    std::string error;

    bool null() override { return Scalar(Value{Kind::Null}); }
    bool boolean(bool) override { return Scalar(Value{Kind::Other}); }
    bool number_integer(number_integer_t v) override { return Scalar(Value{Kind::Integer, static_cast<double>(v), v}); }
    bool number_unsigned(number_unsigned_t v) override {
        // A plain cast would wrap a huge value, turning 18446744073709551615 into -1, which fits
        // an int32. Capping it at the int64 maximum makes ToInt32 refuse it, while the double
        // keeps the magnitude for the tempo.
        const bool fits = v <= static_cast<number_unsigned_t>(std::numeric_limits<int64_t>::max());
        return Scalar(Value{Kind::Integer, static_cast<double>(v), fits ? static_cast<int64_t>(v) : std::numeric_limits<int64_t>::max()});
    }
    bool number_float(number_float_t v, const string_t&) override { return Scalar(Value{Kind::Float, v, 0}); }
    bool string(string_t&) override { return Scalar(Value{Kind::Other}); }
    bool binary(binary_t&) override { return Scalar(Value{Kind::Other}); }

    bool start_object(std::size_t) override {
        if (_skipDepth > 0) return ++_skipDepth, true;
        switch (_where) {
        case Where::Start: _where = Where::Top; return true;
        case Where::TopValue:
            // The state stays at TopValue during the skip, and EndSkipped moves it on when the
            // depth returns to zero.
            if (_topKey == TopKey::Other) return _skipDepth = 1, true;
            return Fail("\"" + _keyName + "\" is not of the expected type");
        case Where::Actions:
            // Checked before the action is read, so the list never grows past the limit.
            if (beatmap.actions.size() >= BeatmapLimits::kMaxActions) return Fail("too many actions");
            // Starting from a fresh model gives an absent field its default rather than the
            // previous action's value.
            _current = BeatmapActionModel{};
            _where = Where::Action;
            return true;
        case Where::ActionValue:
            // A null field pointer marks a key the play does not use, so its value may have any
            // shape.
            if (_actionField == nullptr) return _skipDepth = 1, true;
            return Fail("action field \"" + _keyName + "\" is not of the expected type");
        default: return Fail("unexpected object");
        }
    }
    bool end_object() override {
        if (_skipDepth > 0) return EndSkipped();
        if (_where == Where::Action) {
            beatmap.actions.push_back(_current);
            _where = Where::Actions;
            return true;
        }
        if (_where == Where::Top) {
            _where = Where::Done;
            return true;
        }
        return Fail("unexpected end of object");
    }
    bool start_array(std::size_t) override {
        if (_skipDepth > 0) return ++_skipDepth, true;
        if (_where == Where::TopValue) {
            if (_topKey == TopKey::Other) return _skipDepth = 1, true;
            if (_topKey == TopKey::Actions) return _where = Where::Actions, true;
            return Fail("\"" + _keyName + "\" is not of the expected type");
        }
        if (_where == Where::ActionValue && _actionField == nullptr) return _skipDepth = 1, true;
        if (_where == Where::Start) return Fail("a beatmap is an object");
        return Fail(_where == Where::Actions ? "an action is an object" : "unexpected array");
    }
    bool end_array() override {
        if (_skipDepth > 0) return EndSkipped();
        // Entering the array replaced the TopValue state, so closing it goes straight back to Top
        // without AfterValue.
        if (_where == Where::Actions) return _where = Where::Top, true;
        return Fail("unexpected end of array");
    }
    bool key(string_t& k) override {
        // Keys inside a skipped value must not touch _topKey or _actionField, which still describe
        // the member being skipped.
        if (_skipDepth > 0) return true;
        _keyName = k;
        if (_where == Where::Top) {
            _topKey = k == "total_time" ? TopKey::TotalTime
                    : k == "bpm"        ? TopKey::Bpm
                    : k == "actions"    ? TopKey::Actions
                                        : TopKey::Other;
            _where = Where::TopValue;
            return true;
        }
        if (_where == Where::Action) {
            // The pointer aims into _current, so Scalar can store the value without looking at the
            // key again. It is set anew for each key, and every target has to be an int32_t.
            _actionField = k == "ts"            ? &_current.ts
                         : k == "node_type"     ? &_current.nt
                         : k == "action_type"   ? &_current.at
                         : k == "transfer"      ? &_current.transfer
                         : k == "key"           ? &_current.keyValue
                         : k == "duration"      ? &_current.duration
                                                : nullptr;
            _where = Where::ActionValue;
            return true;
        }
        return Fail("unexpected key");
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& ex) override {
        // An earlier reason is kept, since it lies closer to the cause.
        if (error.empty()) error = ex.what();
        return false;
    }

private:
    enum class Where { Start, Top, TopValue, Actions, Action, ActionValue, Done };
    enum class TopKey { TotalTime, Bpm, Actions, Other };
    enum class Kind { Null, Integer, Float, Other };
    // The double is filled for both number kinds; the exact integer is meaningful only for
    // Kind::Integer.
    struct Value {
        Kind kind;
        double number = 0.0;
        int64_t integer = 0;
    };

    bool Fail(std::string why) {
        if (error.empty()) error = std::move(why);
        return false;
    }

    // For "ambients": [{"a": 1}] the depth runs 1, 2, 1, 0, and only at 0 is the member complete.
    bool EndSkipped() {
        if (--_skipDepth == 0) AfterValue();
        return true;
    }

    // Where the reader stands once a member's value is complete.
    void AfterValue() {
        if (_where == Where::TopValue) _where = Where::Top;
        else if (_where == Where::ActionValue) _where = Where::Action;
    }

    // Accepts 12 and 12.0 but not 12.5. The output is written only on success, so a refused value
    // leaves the field alone.
    static bool ToInt32(const Value& v, int32_t& out) {
        if (v.kind == Kind::Integer) {
            if (v.integer < std::numeric_limits<int32_t>::min() || v.integer > std::numeric_limits<int32_t>::max()) return false;
            out = static_cast<int32_t>(v.integer);
            return true;
        }
        if (v.kind == Kind::Float) {
            if (!std::isfinite(v.number) || std::trunc(v.number) != v.number) return false;
            // Both int32 limits are exact as doubles, so this comparison does not round, and the
            // cast after it cannot overflow.
            if (v.number < std::numeric_limits<int32_t>::min() || v.number > std::numeric_limits<int32_t>::max()) return false;
            out = static_cast<int32_t>(v.number);
            return true;
        }
        return false;
    }

    static bool ToFloat(const Value& v, float& out) {
        if (v.kind != Kind::Integer && v.kind != Kind::Float) return false;
        // Converting a double beyond float range is undefined, so the range is tested first. Zero
        // and negative tempos pass here, and JudgeIntervalFor replaces them with the default
        // tempo.
        if (!std::isfinite(v.number) || std::fabs(v.number) > FLT_MAX) return false;
        out = static_cast<float>(v.number);
        return true;
    }

    bool Scalar(const Value& v) {
        if (_skipDepth > 0) return true;
        switch (_where) {
        case Where::TopValue: {
            // A scalar is a complete value, so the state returns to the enclosing object before
            // the value is judged.
            _where = Where::Top;
            // A null leaves the field as it was, which is the model's default unless the key came
            // earlier.
            if (v.kind == Kind::Null || _topKey == TopKey::Other) return true;
            // A scalar given for "actions" matches neither branch below, so this stays false and
            // the parse fails.
            bool ok = false;
            if (_topKey == TopKey::TotalTime) ok = ToInt32(v, beatmap.totalTime);
            else if (_topKey == TopKey::Bpm) ok = ToFloat(v, beatmap.bpm);
            return ok ? true : Fail("\"" + _keyName + "\" is not a number in range");
        }
        case Where::ActionValue: {
            _where = Where::Action;
            if (v.kind == Kind::Null || _actionField == nullptr) return true;
            return ToInt32(v, *_actionField) ? true : Fail("action field \"" + _keyName + "\" is not an integer in range");
        }
        case Where::Start: return Fail("a beatmap is an object");
        case Where::Actions: return Fail("an action is an object");
        default: return Fail("unexpected value");
        }
    }

    Where _where = Where::Start;
    TopKey _topKey = TopKey::Other;
    int32_t* _actionField = nullptr;
    BeatmapActionModel _current;
    std::string _keyName;
    // Nesting depth inside a value being skipped; a counter, so deep nesting costs no stack.
    size_t _skipDepth = 0;
};

// A hold counts its head plus its checkpoints. At 120 bpm the interval is 125 ms, so a hold of
// 1000 ms has 8 checkpoints and counts 9 units. The sum is 64-bit so that many long holds cannot
// overflow it before the limit is tested.
int64_t ScoringUnits(const BeatmapModel& beatmap) {
    int64_t units = 0;
    for (const auto& a : beatmap.actions) {
        if (a.actionType() == ActionType::Hold) {
            units += 1 + HoldBeatmapCellModel::NeedJudgeCountFor(a.duration, HoldBeatmapCellModel::JudgeIntervalFor(beatmap.bpm));
        } else {
            units += 1;
        }
    }
    return units;
}

} // namespace

std::optional<BeatmapModel> StageJsonParser::Read(std::string_view jsonStr, std::string* error) {
    auto fail = [&](std::string why) -> std::optional<BeatmapModel> {
        if (error) *error = std::move(why);
        return std::nullopt;
    };
    // Tested before any parsing, so an oversized text costs no work.
    if (jsonStr.size() > BeatmapLimits::kMaxTextBytes) return fail("beatmap text too large");
    BeatmapSax sax;
    bool ok = false;
    // Exceptions thrown during the parse, a failed allocation among them, become an ordinary
    // failure with a reason.
    try {
        ok = nlohmann::json::sax_parse(jsonStr.begin(), jsonStr.end(), &sax);
    } catch (const std::exception& e) {
        return fail(e.what());
    }
    if (!ok) return fail(sax.error.empty() ? "malformed beatmap" : sax.error);
    // This has to wait for the end of the parse, because "bpm" may follow "actions" in the text
    // and the checkpoint counts depend on it.
    if (ScoringUnits(sax.beatmap) > BeatmapLimits::kMaxScoringUnits) return fail("too many scoring units");
    // A member of a local object is not moved implicitly, so without std::move the action list
    // would be copied.
    return std::move(sax.beatmap);
}

std::optional<BeatmapModel> StageJsonParser::ParseFromJsonString(std::string_view jsonStr) {
    std::string error;
    auto beatmap = Read(jsonStr, &error);
    if (!beatmap) {
        Quorlin::Platform::Log::Tagged("StageJsonParser", "cannot read beatmap: " + error);
        return std::nullopt;
    }
    // Reached only after a successful read, so numbering sees the complete list of actions.
    beatmap->NumberActions();
    return beatmap;
}

} // namespace Korvo::Game
