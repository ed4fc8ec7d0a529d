#include "chat/link_preview/address_policy.h"

#include <array>
#include <utility>

namespace orvo::chat {

namespace {

struct Range4 {
    quint32 base;
    int prefix;
};

constexpr quint32 ip4(quint32 a, quint32 b, quint32 c, quint32 d) { return (a << 24) | (b << 16) | (c << 8) | d; }

// Everything that is not globally routable unicast.
constexpr std::array<Range4, 16> kRefused4 = {{
    {ip4(0, 0, 0, 0), 8},        // "this network", unspecified
    {ip4(10, 0, 0, 0), 8},       // private
    {ip4(100, 64, 0, 0), 10},    // shared address space (carrier NAT)
    {ip4(127, 0, 0, 0), 8},      // loopback
    {ip4(169, 254, 0, 0), 16},   // link-local, cloud metadata
    {ip4(172, 16, 0, 0), 12},    // private
    {ip4(192, 0, 0, 0), 24},     // protocol assignments
    {ip4(192, 0, 2, 0), 24},     // documentation
    {ip4(192, 88, 99, 0), 24},   // 6to4 relay anycast
    {ip4(192, 168, 0, 0), 16},   // private
    {ip4(198, 18, 0, 0), 15},    // benchmarking
    {ip4(198, 51, 100, 0), 24},  // documentation
    {ip4(203, 0, 113, 0), 24},   // documentation
    {ip4(224, 0, 0, 0), 4},      // multicast
    {ip4(240, 0, 0, 0), 4},      // reserved, broadcast
    {ip4(255, 255, 255, 255), 32},
}};

bool isPublic4(quint32 address)
{
    for (const Range4& range : kRefused4) {
        const quint32 mask = range.prefix == 0 ? 0 : ~quint32(0) << (32 - range.prefix);
        if ((address & mask) == range.base)
            return false;
    }
    return true;
}

quint32 embedded4(const Q_IPV6ADDR& a, int at)
{
    return (quint32(a[at]) << 24) | (quint32(a[at + 1]) << 16) | (quint32(a[at + 2]) << 8) | quint32(a[at + 3]);
}

bool allZero(const Q_IPV6ADDR& a, int from, int to)
{
    for (int i = from; i < to; ++i) {
        if (a[i] != 0)
            return false;
    }
    return true;
}

bool isPublic6(const Q_IPV6ADDR& a)
{
    // ::ffff:a.b.c.d (mapped) is that IPv4 address; ::a.b.c.d (compatible,
    // with :: and ::1) is deprecated and routes nowhere public.
    if (allZero(a, 0, 10) && a[10] == 0xff && a[11] == 0xff)
        return isPublic4(embedded4(a, 12));
    if (allZero(a, 0, 12))
        return false;
    // NAT64 well-known prefix 64:ff9b::/96 and local-use 64:ff9b:1::/48.
    if (a[0] == 0x00 && a[1] == 0x64 && a[2] == 0xff && a[3] == 0x9b)
        return (a[4] == 0 && a[5] == 0 && allZero(a, 6, 12)) ? isPublic4(embedded4(a, 12)) : false;
    // 6to4 2002::/16 carries an IPv4 address in its next 32 bits.
    if (a[0] == 0x20 && a[1] == 0x02)
        return isPublic4(embedded4(a, 2));
    if ((a[0] & 0xfe) == 0xfc)  // unique-local fc00::/7
        return false;
    if (a[0] == 0xfe && (a[1] & 0xc0) == 0x80)  // link-local fe80::/10
        return false;
    if (a[0] == 0xfe && (a[1] & 0xc0) == 0xc0)  // site-local fec0::/10
        return false;
    if (a[0] == 0xff)  // multicast
        return false;
    if (a[0] == 0x20 && a[1] == 0x01 && a[2] == 0x0d && a[3] == 0xb8)  // documentation 2001:db8::/32
        return false;
    if (a[0] == 0x01 && a[1] == 0x00 && allZero(a, 2, 8))  // discard 100::/64
        return false;
    // Only the global unicast block 2000::/3 is routable today.
    return (a[0] & 0xe0) == 0x20;
}

}  // namespace

AddressPolicy AddressPolicy::publicOnly()
{
    return AddressPolicy([](const QHostAddress& address, quint16) { return isPublic(address); });
}

AddressPolicy AddressPolicy::admitting(Check check) { return AddressPolicy(std::move(check)); }

bool AddressPolicy::admits(const QHostAddress& address, quint16 port) const
{
    return check_ && check_(address, port);
}

bool AddressPolicy::isPublic(const QHostAddress& address)
{
    switch (address.protocol()) {
    case QAbstractSocket::IPv4Protocol:
        return isPublic4(address.toIPv4Address());
    case QAbstractSocket::IPv6Protocol:
        return isPublic6(address.toIPv6Address());
    default:
        return false;
    }
}

}  // namespace orvo::chat
