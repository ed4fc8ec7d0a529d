// The answer of one asynchronous encryption step: a value, or the English
// message of its failure. A value.
#pragma once

#include <QString>

#include <optional>
#include <utility>

namespace orvo::chat {

template <class T>
struct CryptoOutcome {
    std::optional<T> value;
    QString error;

    [[nodiscard]] bool ok() const { return value.has_value(); }
    [[nodiscard]] static CryptoOutcome success(T v) { return {std::move(v), {}}; }
    [[nodiscard]] static CryptoOutcome failure(QString message) { return {std::nullopt, std::move(message)}; }
};

}  // namespace orvo::chat
