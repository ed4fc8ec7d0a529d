// The link preview tests' two page servers: one on 127.0.0.1 that their
// address policy admits, and one on 127.0.0.2 that it refuses, and the
// product's reader settings with that policy.
#pragma once

#include "chat/link_preview/link_page_reader.h"
#include "tests/chat/link_preview/page_server.h"

#include <QStringList>

#include <memory>

namespace orvo::test {

class LinkFixture {
public:
    LinkFixture() : admitted(QHostAddress(QStringLiteral("127.0.0.1"))), refused(QHostAddress(QStringLiteral("127.0.0.2")))
    {
    }

    // The product's limits; only the admitted server's address and port pass.
    [[nodiscard]] chat::LinkReaderSettings settings(const QList<quint16>& alsoAdmitted = {}) const
    {
        chat::LinkReaderSettings settings = chat::LinkReaderSettings::product();
        QList<quint16> ports = alsoAdmitted;
        ports.append(admitted.port());
        const QHostAddress host = admitted.address();
        settings.fetch.policy = chat::AddressPolicy::admitting(
            [host, ports](const QHostAddress& address, quint16 port) { return address == host && ports.contains(port); });
        return settings;
    }

    PageServer admitted;
    PageServer refused;
};

// A page with the given head.
inline QByteArray pageWithHead(const QByteArray& head)
{
    return "<!doctype html><html><head>" + head + "</head><body><p>body</p></body></html>";
}

}  // namespace orvo::test
