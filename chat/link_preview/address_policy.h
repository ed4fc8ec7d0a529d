// Which network addresses a link preview may connect to. The product admits
// only public unicast addresses, so a received link never makes this computer
// reach its own loopback, the local network (routers, admin pages) or cloud
// metadata services. Tests inject a policy that admits exactly their fixture.
// Copyable, immutable; used on the fetch workers.
#pragma once

#include <QHostAddress>

#include <functional>

namespace orvo::chat {

class AddressPolicy {
public:
    using Check = std::function<bool(const QHostAddress& address, quint16 port)>;

    // Public addresses only (see isPublic).
    [[nodiscard]] static AddressPolicy publicOnly();
    // Whatever `check` admits, and nothing else.
    [[nodiscard]] static AddressPolicy admitting(Check check);

    [[nodiscard]] bool admits(const QHostAddress& address, quint16 port) const;

    // False for loopback, private, shared (carrier NAT), link-local,
    // multicast, broadcast, unspecified, documentation and reserved ranges,
    // unique-local and site-local IPv6, and IPv6 forms that carry such an IPv4
    // address (mapped, compatible, NAT64, 6to4).
    [[nodiscard]] static bool isPublic(const QHostAddress& address);

private:
    explicit AddressPolicy(Check check) : check_(std::move(check)) {}
    Check check_;
};

}  // namespace orvo::chat
