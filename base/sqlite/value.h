// One slot of a companion: absent, or present with a value. For a nullable
// column T is std::optional<...>, so "present with null" writes NULL.
#pragma once

#include <concepts>
#include <optional>
#include <utility>

namespace orvo::sql {

template <typename T>
class Value {
public:
    using ValueType = T;

    Value() = default;
    template <typename U>
        requires(std::constructible_from<T, U&&> && !std::same_as<std::remove_cvref_t<U>, Value>)
    Value(U&& value) : value_(std::forward<U>(value)), present_(true)  // NOLINT: implicit by design
    {
    }

    [[nodiscard]] static Value absent() { return {}; }

    [[nodiscard]] bool present() const { return present_; }
    // The value; meaningful only when present().
    [[nodiscard]] const T& value() const { return value_; }

    bool operator==(const Value&) const = default;

private:
    T value_{};
    bool present_ = false;
};

}  // namespace orvo::sql
