/*
 * Checks when a default route counts as present. A parameterised suite feeds fixed IPv4 and IPv6
 * routing tables to the static hasDefaultRoute and compares its answer with the one named in the
 * case. A separate test starts a monitor on the running machine and compares it with the overload
 * that takes no tables.
 */
#include "app/services/connectivity/network_route_monitor.h"

#include <gtest/gtest.h>

namespace {

using orvo::NetworkRouteMonitor;

// The IPv4 cases append their rows to this line, so it must not be taken for a route. The IPv6
// tables carry no such line.
constexpr char kIpv4Header[] = "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n";
// The kernel's own refusal of IPv6 traffic with no route, on the loopback.
constexpr char kIpv6LoopbackRefusal[] =
    "00000000000000000000000000000000 00 00000000000000000000000000000000 00 00000000000000000000000000000000 "
    "ffffffff 00000001 00000000 00200200       lo\n";

struct RouteCase {
    const char* what;
    QByteArray ipv4;
    QByteArray ipv6;
    bool usable;
};

class DefaultRoute : public ::testing::TestWithParam<RouteCase> {};

TEST_P(DefaultRoute, IsFoundInTheTablesAsTheKernelPrintsThem)
{
    const RouteCase& c = GetParam();
    EXPECT_EQ(NetworkRouteMonitor::hasDefaultRoute(c.ipv4, c.ipv6), c.usable) << c.what;
}

// Some cases differ in little but the flags: 0003 on a zero destination and mask is usable, 0002
// lacks the lowest bit and is not, and 0201 has that bit but is refused for its 0200. In the IPv6
// default case the loopback's refusal comes after the good route and must not cancel it.
INSTANTIATE_TEST_SUITE_P(
    Tables, DefaultRoute,
    ::testing::Values(
        RouteCase{"no tables at all", {}, {}, false},
        RouteCase{"only the headers and the loopback's refusal", kIpv4Header, kIpv6LoopbackRefusal, false},
        RouteCase{"an IPv4 default route through a gateway",
                  QByteArray(kIpv4Header) + "eth0\t00000000\t010200C0\t0003\t0\t0\t0\t00000000\t0\t0\t0\n" +
                      "eth0\t000200C0\t00000000\t0001\t0\t0\t0\t00FFFFFF\t0\t0\t0\n",
                  kIpv6LoopbackRefusal, true},
        RouteCase{"only the local network, no default",
                  QByteArray(kIpv4Header) + "eth0\t000200C0\t00000000\t0001\t0\t0\t0\t00FFFFFF\t0\t0\t0\n",
                  kIpv6LoopbackRefusal, false},
        RouteCase{"an IPv4 default route that is not up",
                  QByteArray(kIpv4Header) + "eth0\t00000000\t010200C0\t0002\t0\t0\t0\t00000000\t0\t0\t0\n", {}, false},
        RouteCase{"an IPv4 default route that refuses",
                  QByteArray(kIpv4Header) + "eth0\t00000000\t00000000\t0201\t0\t0\t0\t00000000\t0\t0\t0\n", {}, false},
        RouteCase{"an IPv6 default route only", kIpv4Header,
                  QByteArray("fe800000000000000000000000000000 40 00000000000000000000000000000000 00 "
                             "00000000000000000000000000000000 00000100 00000002 00000000 00000001     eth0\n"
                             "00000000000000000000000000000000 00 00000000000000000000000000000000 00 "
                             "fd000000000000000000000000000001 00000400 00000005 00000000 00000003     eth0\n") +
                      kIpv6LoopbackRefusal,
                  true},
        RouteCase{"an IPv6 route of a prefix, no default", kIpv4Header,
                  QByteArray("fd000000000000000000000000000000 40 00000000000000000000000000000000 00 "
                             "00000000000000000000000000000000 00000100 00000001 00000000 00000001     eth0\n"),
                  false}));

// The monitor joins this machine's routing messages and starts from its tables as they are.
TEST(NetworkRouteMonitorStart, StartsFromTheMachinesTables)
{
    NetworkRouteMonitor monitor;
    ASSERT_TRUE(monitor.start()) << "the kernel's routing messages could not be joined";
    // The expected value comes from the machine, so the test suits hosts with and without a
    // default route, as long as the routes stay the same since start().
    EXPECT_EQ(monitor.isUsable(), NetworkRouteMonitor::hasDefaultRoute());
    EXPECT_TRUE(monitor.start()) << "a second start keeps the first";
}

}  // namespace
