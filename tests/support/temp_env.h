// Scoped environment variable for a test: set on construction, restored after.
#pragma once

#include <QByteArray>

namespace orvo::test {

class ScopedEnv {
public:
    ScopedEnv(const char* name, const QByteArray& value);  // an empty value unsets
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* name_;
    bool hadValue_;
    QByteArray oldValue_;
};

}  // namespace orvo::test
