// The outcome of a repository or use-case call: Ok with the value (or with
// nothing for Result<void>), or Err with an UnknownFailure carrying a message.
// A plain value; any thread.
#pragma once

#include <QString>

#include <optional>
#include <type_traits>
#include <utility>

namespace orvo {

// The one failure kind at the repository edge.
struct UnknownFailure {
    QString message;
    bool operator==(const UnknownFailure&) const = default;
};

template <typename T>
struct Ok {
    T value;
};
template <>
struct Ok<void> {};

template <typename T = void>
struct Err {
    UnknownFailure failure;
};

template <typename T>
class Result {
public:
    Result(Ok<T> ok) : ok_(std::move(ok)) {}        // NOLINT: implicit by design
    Result(Err<T> err) : err_(std::move(err)) {}    // NOLINT: implicit by design

    [[nodiscard]] bool isOk() const { return ok_.has_value(); }
    [[nodiscard]] bool isErr() const { return !isOk(); }

    template <typename U = T>
        requires(!std::is_void_v<U>)
    [[nodiscard]] const U& value() const
    {
        return ok_->value;
    }
    // Meaningful only for an Err.
    [[nodiscard]] const UnknownFailure& failure() const { return err_->failure; }

    // Calls onOk with the value (nothing for Result<void>) or onErr with the
    // failure, and answers what the called callback answers.
    template <typename OnOk, typename OnErr>
    decltype(auto) when(OnOk&& onOk, OnErr&& onErr) const
    {
        if (ok_) {
            if constexpr (std::is_void_v<T>)
                return std::forward<OnOk>(onOk)();
            else
                return std::forward<OnOk>(onOk)(ok_->value);
        }
        return std::forward<OnErr>(onErr)(err_->failure);
    }

private:
    std::optional<Ok<T>> ok_;
    std::optional<Err<T>> err_;
};

}  // namespace orvo
