#pragma once

#include <optional>
#include <string>
#include <utility>

namespace tessera::platform {

// A value or the reason there is none. The desktop layer reports failures this
// way because its callers turn them into console lines and fallbacks; nothing
// here throws.
template <typename T>
class Result {
  public:
    static Result ok(T value) { return Result(std::move(value), {}); }
    static Result fail(std::string error) { return Result(std::nullopt, std::move(error)); }

    explicit operator bool() const { return value_.has_value(); }
    bool has_value() const { return value_.has_value(); }
    const T& value() const& { return *value_; }
    T& value() & { return *value_; }
    T&& value() && { return std::move(*value_); }
    const T& operator*() const& { return *value_; }
    T& operator*() & { return *value_; }
    const T* operator->() const { return &*value_; }
    T* operator->() { return &*value_; }
    // For callers whose failure has a fallback (an empty record, defaults).
    T value_or(T fallback) const& { return value_ ? *value_ : std::move(fallback); }
    T value_or(T fallback) && { return value_ ? std::move(*value_) : std::move(fallback); }
    const std::string& error() const { return error_; }

  private:
    Result(std::optional<T> value, std::string error)
        : value_(std::move(value)), error_(std::move(error)) {}

    std::optional<T> value_;
    std::string error_;
};

// An operation that gives nothing back: it was done, or the reason it was not.
// Spelled Result<void> and given no shorter name: Xlib defines "Status" as a
// macro, and the desktop layer includes it beside this header.
template <>
class Result<void> {
  public:
    static Result ok() { return Result(true, {}); }
    static Result fail(std::string error) { return Result(false, std::move(error)); }

    explicit operator bool() const { return done_; }
    const std::string& error() const { return error_; }

  private:
    Result(bool done, std::string error) : done_(done), error_(std::move(error)) {}

    bool done_;
    std::string error_;
};

}  // namespace tessera::platform
