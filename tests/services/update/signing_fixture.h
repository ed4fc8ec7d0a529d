// Signed installers made at test time with openssl and osslsigncode: a test
// CA, the trusted signer and a sibling both issued by that CA, and a
// self-signed signer nobody trusts; a tiny PE file signed by each signer.
// The trusted signer's file holds its certificate then the CA's, as a
// deployment's UPDATE_SIGNER_CERT does, so the sibling's chain verifies and
// only the pin on the signer refuses it. Built once per test process in a
// temporary folder that lives until the process ends; no key is committed.
#pragma once

#include <QByteArray>
#include <QString>

namespace orvo::test {

struct SigningFixture {
    QString trustedCert;     // PEM of the trusted signer, then of the CA that issued it
    QString siblingCert;     // PEM of another signer issued by the same CA
    QString otherCert;       // PEM of a self-signed signer nobody trusts
    QByteArray unsignedFile;
    QByteArray signedByTrusted;
    QByteArray signedBySibling;
    QByteArray signedByOther;
    QString error;           // why the fixture could not be made; empty when it was
    // The folder holding each signer's "<name>.pem" and "<name>.key"
    // (trusted, sibling, other), for signatures made in a test.
    QString folder;

    [[nodiscard]] static const SigningFixture& get();
    // A minimal valid 32-bit PE image (one section holding a single "ret").
    [[nodiscard]] static QByteArray tinyPe();
};

}  // namespace orvo::test
