// What every SecureStore promises its callers, written once and run against
// the test fake and against the real store on a private keyring session.
// Each test binary instantiates the suite with its own factory.
#pragma once

#include "app/services/credentials/secure_store.h"

#include <QString>

#include <functional>
#include <memory>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

namespace orvo {

inline void PrintTo(SecretStatus status, std::ostream* os)
{
    constexpr const char* names[] = {"ok", "notFound", "unavailable", "failed"};
    *os << names[static_cast<int>(status)];
}

}  // namespace orvo

namespace orvo::test {

struct SecureStoreFactory {
    std::string name;
    // Stores made for the same `place` share their secrets (a restart);
    // different places never see each other's.
    std::function<std::unique_ptr<SecureStore>(const QString& place)> make;
    // Why the suite cannot run here (empty: it can); none means always.
    std::function<std::string()> skipReason;
};

inline void PrintTo(const SecureStoreFactory& factory, std::ostream* os)
{
    *os << factory.name;
}

inline std::string factoryName(const ::testing::TestParamInfo<SecureStoreFactory>& info)
{
    return info.param.name;
}

// One operation, waited for on the event loop (ten seconds at most).
[[nodiscard]] SecretResult readNow(SecureStore& store, const QString& key);
[[nodiscard]] SecretResult writeNow(SecureStore& store, const QString& key, const QString& secret);
[[nodiscard]] SecretResult removeNow(SecureStore& store, const QString& key);

class SecureStoreContract : public ::testing::TestWithParam<SecureStoreFactory> {
protected:
    void SetUp() override
    {
        if (!GetParam().skipReason) return;
        if (const std::string why = GetParam().skipReason(); !why.empty()) GTEST_SKIP() << why;
    }

    // A place of its own for every test.
    [[nodiscard]] QString place() const;
    [[nodiscard]] std::unique_ptr<SecureStore> makeStore() const { return GetParam().make(place()); }
};

}  // namespace orvo::test
