// What a page or feature cannot do without, as a field of its options or
// ports: a callback (Required) or a shared object (RequiredShared). Neither
// has a default, so a struct holding one does not compile when its maker
// leaves the field out (`Options{.onEditQuotation = f}`), and an empty
// function or a null pointer handed in is refused where it is handed in, not
// at the first click that would have done nothing.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <stdexcept>
#include <type_traits>
#include <utility>

namespace orvo {

template <typename Signature>
class Required;

template <typename R, typename... Args>
class Required<R(Args...)> {
public:
    using Function = std::function<R(Args...)>;

    Required() = delete;

    // Any callable of the signature; a null pointer does not convert, an
    // empty std::function throws std::invalid_argument.
    template <typename F>
        requires(!std::is_same_v<std::remove_cvref_t<F>, Required> && std::is_invocable_r_v<R, F&, Args...>)
    Required(F&& callable)  // NOLINT(google-explicit-constructor): a callback field is given as its callable
        : function_(std::forward<F>(callable))
    {
        if (!function_) throw std::invalid_argument("a required callback was handed empty");
    }

    R operator()(Args... args) const { return function_(std::forward<Args>(args)...); }

    [[nodiscard]] const Function& function() const { return function_; }

private:
    Function function_;
};

template <typename T>
class RequiredShared {
public:
    RequiredShared() = delete;
    RequiredShared(std::nullptr_t) = delete;

    // A null pointer throws std::invalid_argument.
    template <typename U>
        requires std::is_convertible_v<U*, T*>
    RequiredShared(std::shared_ptr<U> object)  // NOLINT(google-explicit-constructor)
        : object_(std::move(object))
    {
        if (!object_) throw std::invalid_argument("a required object was handed null");
    }

    [[nodiscard]] T& operator*() const { return *object_; }
    [[nodiscard]] T* operator->() const { return object_.get(); }
    [[nodiscard]] const std::shared_ptr<T>& shared() const { return object_; }

private:
    std::shared_ptr<T> object_;
};

}  // namespace orvo
