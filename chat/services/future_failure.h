// The failure text of a finished future, empty when it succeeded.
// Header-only.
#pragma once

#include <QFuture>
#include <QString>

#include <exception>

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

}  // namespace orvo::chat
