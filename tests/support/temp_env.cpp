/*
 * Changes one process-wide variable, so nested scopes must end in reverse order.
 */
#include "tests/support/temp_env.h"

#include <QtGlobal>

namespace orvo::test {

ScopedEnv::ScopedEnv(const char* name, const QByteArray& value)
    : name_(name), hadValue_(qEnvironmentVariableIsSet(name)), oldValue_(qgetenv(name))
{
    if (value.isEmpty())
        qunsetenv(name);
    else
        qputenv(name, value);
}

ScopedEnv::~ScopedEnv()
{
    // qgetenv gives an empty array for both unset and empty variables; hadValue_ tells them apart.
    if (hadValue_)
        qputenv(name_, oldValue_);
    else
        qunsetenv(name_);
}

}  // namespace orvo::test
