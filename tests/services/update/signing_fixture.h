// Signed installers made at test time: two self-signed code-signing
// certificates (the trusted signer and another one) made with openssl, and a
// tiny PE file signed with osslsigncode by each. Built once per test process
// in a temporary folder that lives until the process ends.
#pragma once

#include <QByteArray>
#include <QString>

namespace orvo::test {

struct SigningFixture {
    QString trustedCert;     // PEM of the trusted signer
    QString otherCert;       // PEM of a signer nobody trusts
    QByteArray unsignedFile;
    QByteArray signedByTrusted;
    QByteArray signedByOther;
    QString error;           // why the fixture could not be made; empty when it was

    [[nodiscard]] static const SigningFixture& get();
    // A minimal valid 32-bit PE image (one section holding a single "ret").
    [[nodiscard]] static QByteArray tinyPe();
};

}  // namespace orvo::test
