#pragma once
// The envelope of every API answer: {"status": 1 for success, "data": payload, "err_msg": text}.
#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>

namespace Korvo::Netwrok {

template <typename T> struct Response {
    int32_t status = 0;
    std::optional<T> data; // absent when the member is missing or null
    std::string errMsg;
};

// Strict on "status" (it must be a whole number), lenient on "err_msg", which nothing reads.
template <typename T> void from_json(const nlohmann::json& j, Response<T>& r) {
    if (!j.is_object()) throw std::invalid_argument("envelope is not a JSON object");
    const auto status = j.find("status");
    if (status == j.end()) throw std::invalid_argument("envelope has no \"status\"");
    if (status->is_number_integer()) {
        r.status = status->get<int32_t>();
    } else if (status->is_number_float() && std::trunc(status->get<double>()) == status->get<double>()) {
        r.status = static_cast<int32_t>(status->get<double>());
    } else {
        throw std::invalid_argument("envelope \"status\" is not a number");
    }
    const auto data = j.find("data");
    if (data != j.end() && !data->is_null()) {
        r.data = data->get<T>();
    } else {
        r.data.reset();
    }
    const auto err = j.find("err_msg");
    r.errMsg = err != j.end() && err->is_string() ? err->get<std::string>() : std::string();
}

} // namespace Korvo::Netwrok
