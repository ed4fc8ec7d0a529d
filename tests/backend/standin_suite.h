// A test suite sharing one stand-in over the test cluster: started before
// the suite's first test, stopped after its last. `server` stays null, and
// `startError` says why, when it could not start; tests then skip.
#pragma once

#include "tests/backend/standin_process.h"

#include <QString>

#include <gtest/gtest.h>

namespace orvo::test {

class StandinSuite : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        server = new StandinProcess;
        if (!server->start({}, &startError)) {
            delete server;
            server = nullptr;
        }
    }
    static void TearDownTestSuite()
    {
        delete server;
        server = nullptr;
    }

    static inline StandinProcess* server = nullptr;
    static inline QString startError;
};

}  // namespace orvo::test
