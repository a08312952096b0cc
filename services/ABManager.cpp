#include "services/ABManager.h"

namespace Korvo::Game {
namespace {

struct ABState {
    ABDict dict = ABManager::Defaults();
    bool fetched = false;
};

ABState& State() {
    static ABState state;
    return state;
}

} // namespace

const ABValue* ABDict::Find(std::string_view key) const {
    for (const auto& [k, v] : _entries) {
        if (k == key) return &v;
    }
    return nullptr;
}

void ABDict::Set(std::string_view key, ABValue value) {
    for (auto& [k, v] : _entries) {
        if (k == key) {
            v = std::move(value);
            return;
        }
    }
    _entries.emplace_back(std::string(key), std::move(value));
}

std::optional<std::string> ABDict::GetString(std::string_view key) const {
    const ABValue* v = Find(key);
    if (!v) return std::nullopt;
    if (auto s = std::get_if<std::string>(v)) return *s;
    if (auto b = std::get_if<bool>(v)) return std::string(*b ? "True" : "False");
    return std::to_string(std::get<int64_t>(*v));
}

ABDict ABManager::Defaults() {
    ABDict d;
    d.Set("ab_flag", std::string("cover"));
    d.Set("need_vibration", std::string("0"));
    d.Set("extra_blood", std::string("0"));
    d.Set("fast_ad_disable", false);
    d.Set("waterfall_ad_delay", int64_t{2000});
    d.Set("configuration_minimum_fetch_interval", int64_t{14400000});
    return d;
}

ABDict& ABManager::GetABDict() { return State().dict; }
bool ABManager::IsFetched() { return State().fetched; }

void ABManager::ResetToDefaults() {
    State().dict = Defaults();
    State().fetched = false;
}

} // namespace Korvo::Game
