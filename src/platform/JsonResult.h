#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace orbitune {

// A value read from JSON text, or the reason it could not be read.
template <class T>
struct JsonResult {
    std::optional<T> value;
    std::string error;
    // Values of a read document that could not be held and were read as their defaults,
    // one line each (the document itself was read).
    std::vector<std::string> warnings;

    JsonResult() = default;
    JsonResult(std::optional<T> v, std::string why, std::vector<std::string> notes = {})
        : value(std::move(v)), error(std::move(why)), warnings(std::move(notes)) {}

    static JsonResult Ok(T v) { return JsonResult(std::move(v), {}); }
    static JsonResult Fail(std::string why) { return JsonResult(std::nullopt, std::move(why)); }

    bool ok() const { return value.has_value(); }
    explicit operator bool() const { return ok(); }
    T& operator*() { return *value; }
    const T& operator*() const { return *value; }
    T* operator->() { return &*value; }
    const T* operator->() const { return &*value; }
};

}  // namespace orbitune
