/*
 * Checks which addresses a link preview may connect to. The public policy is asked about lists of
 * local, reserved and public addresses, including IPv6 forms that carry an IPv4 address, and a
 * policy built from a function is checked against its own rule.
 */
#include "chat/link_preview/address_policy.h"

#include <gtest/gtest.h>

namespace orvo::chat {
namespace {

TEST(AddressPolicyTest, ProductPolicyRefusesEveryLocalForm)
{
    const char* refused[] = {
        "127.0.0.1",   "127.255.0.9", "10.1.2.3",        "172.16.0.1",      "172.31.255.255", "192.168.1.1",
        "169.254.169.254", "100.64.0.1", "0.0.0.0",       "224.0.0.1",       "239.1.2.3",      "255.255.255.255",
        "240.0.0.1",   "192.0.2.1",   "198.18.0.1",      "::1",             "::",             "fc00::1",
        "fd12:3456::1", "fe80::1",    "fec0::1",         "ff02::1",         "::ffff:127.0.0.1", "::ffff:10.0.0.1",
        "::ffff:169.254.169.254", "::127.0.0.1", "64:ff9b::a00:1", "2002:c0a8:101::1", "2001:db8::1",
    };
    const AddressPolicy policy = AddressPolicy::publicOnly();
    for (const char* text : refused) {
        SCOPED_TRACE(text);
        const QHostAddress address(QString::fromLatin1(text));
        // The policy refuses a null address too, so a mistyped entry would otherwise pass as
        // refused.
        ASSERT_FALSE(address.isNull());
        EXPECT_FALSE(policy.admits(address, 80));
    }
}

TEST(AddressPolicyTest, ProductPolicyAdmitsPublicAddresses)
{
    const char* admitted[] = {"8.8.8.8", "1.1.1.1", "172.32.0.1", "100.128.0.1", "2606:4700:4700::1111",
                              "::ffff:8.8.8.8", "64:ff9b::808:808", "2002:808:808::1"};
    const AddressPolicy policy = AddressPolicy::publicOnly();
    for (const char* text : admitted) {
        SCOPED_TRACE(text);
        EXPECT_TRUE(policy.admits(QHostAddress(QString::fromLatin1(text)), 443));
    }
    EXPECT_FALSE(policy.admits(QHostAddress(), 443));
}

TEST(AddressPolicyTest, InjectedPolicyAdmitsExactlyWhatItSays)
{
    const QHostAddress fixture(QStringLiteral("127.0.0.1"));
    const AddressPolicy policy = AddressPolicy::admitting(
        [fixture](const QHostAddress& address, quint16 port) { return address == fixture && port == 8123; });
    EXPECT_TRUE(policy.admits(fixture, 8123));
    // The address alone isn't enough: another port on the same host is refused.
    EXPECT_FALSE(policy.admits(fixture, 8124));
    EXPECT_FALSE(policy.admits(QHostAddress(QStringLiteral("127.0.0.2")), 8123));
}

}  // namespace
}  // namespace orvo::chat
