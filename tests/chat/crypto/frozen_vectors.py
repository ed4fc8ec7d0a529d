#!/usr/bin/env python3
"""Prints the frozen composite vectors of the chat encryption tests.

Run once with python3-cryptography installed to cross-check the values that
crypto_primitives_test.cpp holds; the tests do not run this script.
"""
import base64
import hashlib
import json

from cryptography.hazmat.primitives.asymmetric import ec
from cryptography.hazmat.primitives.ciphers.aead import AESGCM
from cryptography.hazmat.primitives.serialization import Encoding, PublicFormat

D = bytes.fromhex("7d7dc5f71eb29ddaf80d6214632eeae03d9058af1fb6d22ed80badb62bc1a534")
PEER_X = "700c48f77f56584c5cc632ca65640db91b6bacce3a4df6b42ce7cc838833d287"
PEER_Y = "db71e509e3fd9b060ddb20ba5c51dcc5948d46fbf640dfe0441782cab85fa4ac"
IV = bytes(range(12))


def main():
    own = ec.derive_private_key(int.from_bytes(D, "big"), ec.SECP256R1())
    public = own.public_key().public_bytes(Encoding.X962, PublicFormat.UncompressedPoint)
    peer = ec.EllipticCurvePublicNumbers(int(PEER_X, 16), int(PEER_Y, 16), ec.SECP256R1()).public_key()
    secret = own.exchange(ec.ECDH(), peer)
    print("private_base64", base64.b64encode(D).decode())
    print("public_base64", base64.b64encode(public).decode())
    sealed = AESGCM(secret).encrypt(IV, "héllo 👋".encode("utf-8"), None)
    print("metadata", json.dumps({"encrypted": base64.b64encode(sealed).decode(),
                                  "iv": base64.b64encode(IV).decode()}, sort_keys=True))
    plain = bytes(i % 256 for i in range(1024))
    sealed_file = AESGCM(secret).encrypt(IV, plain, None)
    print("file_length", len(sealed_file))
    print("file_sha256", hashlib.sha256(sealed_file).hexdigest())


if __name__ == "__main__":
    main()
