#pragma once

#include <optional>
#include <string>
#include <utility>

namespace orbitune {

// A value read from JSON text, or the reason it could not be read.
template <class T>
struct JsonResult {
    std::optional<T> value;
    std::string error;

    static JsonResult Ok(T v) { return JsonResult{std::move(v), {}}; }
    static JsonResult Fail(std::string why) { return JsonResult{std::nullopt, std::move(why)}; }

    bool ok() const { return value.has_value(); }
    explicit operator bool() const { return ok(); }
    T& operator*() { return *value; }
    const T& operator*() const { return *value; }
    T* operator->() { return &*value; }
    const T* operator->() const { return &*value; }
};

}  // namespace orbitune
