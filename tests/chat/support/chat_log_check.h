// Chat tests call this after a flow that handled a secret: the chat log files
// must never hold message text, keys or whole tokens.
#pragma once

#include <QString>

#include <gtest/gtest.h>

namespace orvo::test {

// Waits for the chat log's writer, then fails when `secret` is in any chat log
// file of `folder` (the chat log and the auth log).
::testing::AssertionResult chatLogsLack(const QString& folder, const QString& secret);

}  // namespace orvo::test
