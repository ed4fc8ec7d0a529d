// The failure text of a finished future, empty when it succeeded; its
// result or failure.
// Header-only.
#pragma once

#include <QFuture>
#include <QString>

#include <exception>
#include <optional>

namespace orvo::chat {

template <typename T>
[[nodiscard]] QString futureFailure(QFuture<T> done)
{
    try {
        done.waitForFinished();
    } catch (const std::exception& error) {
        return QString::fromUtf8(error.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
    return {};
}

// The result of a finished future, or none with `error` set to its failure.
template <typename T>
[[nodiscard]] std::optional<T> futureResult(QFuture<T> done, QString& error)
{
    try {
        done.waitForFinished();  // throws the failure, if any
        // Cancelled (its promise dropped unfinished): no result to read.
        if (done.resultCount() == 0) {
            error = QStringLiteral("cancelled");
            return std::nullopt;
        }
        return done.result();
    } catch (const std::exception& failure) {
        error = QString::fromUtf8(failure.what());
    } catch (...) {
        error = QStringLiteral("unknown error");
    }
    return std::nullopt;
}

}  // namespace orvo::chat
