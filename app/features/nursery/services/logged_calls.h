#pragma once

#include "app/core/app_logger.h"

#include <QString>

#include <exception>
#include <type_traits>
#include <utility>

namespace orvo {

// A call whose failure is logged with what was being done and still reaches the caller (the writes, and the
// reads whose callers tell an error themselves).
template <typename Call>
std::invoke_result_t<Call> logFailure(const QString& failure, Call&& call)
{
    try {
        return std::forward<Call>(call)();
    } catch (const std::exception& error) {
        AppLogger::e(failure, error);
        throw;
    }
}

// A read a page shows: a failure is logged and answered with the empty value (none, no rows, 0, false),
// so the page draws empty rather than breaking.
template <typename Read>
std::invoke_result_t<Read> readOrEmpty(const QString& failure, Read&& read)
{
    try {
        return logFailure(failure, std::forward<Read>(read));
    } catch (const std::exception&) {
        return {};
    }
}

}  // namespace orvo
