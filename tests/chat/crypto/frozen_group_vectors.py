#!/usr/bin/env python3
"""Prints the frozen vectors of the group wrap keys.

Run once with python3-cryptography installed to cross-check the values that
group_key_derivation_test.cpp holds; the tests do not run this script.
"""
import base64

from cryptography.hazmat.primitives import hashes
from cryptography.hazmat.primitives.asymmetric import ec
from cryptography.hazmat.primitives.ciphers.aead import AESGCM
from cryptography.hazmat.primitives.kdf.hkdf import HKDF

SALT = b"test-salt-18-chars"
CONVERSATION = "00000000-0000-4000-8000-000000000001"
EPOCH = 3
D = bytes.fromhex("7d7dc5f71eb29ddaf80d6214632eeae03d9058af1fb6d22ed80badb62bc1a534")
PEER_X = "700c48f77f56584c5cc632ca65640db91b6bacce3a4df6b42ce7cc838833d287"
PEER_Y = "db71e509e3fd9b060ddb20ba5c51dcc5948d46fbf640dfe0441782cab85fa4ac"
GROUP_KEY = bytes([0x11] * 32)
IV = bytes(range(12))


def hkdf(ikm, info):
    return HKDF(algorithm=hashes.SHA256(), length=32, salt=SALT, info=info.encode()).derive(ikm)


def main():
    own = ec.derive_private_key(int.from_bytes(D, "big"), ec.SECP256R1())
    peer = ec.EllipticCurvePublicNumbers(int(PEER_X, 16), int(PEER_Y, 16), ec.SECP256R1()).public_key()
    x = own.exchange(ec.ECDH(), peer)
    pairwise = hkdf(x, "orvo.v1.group_key_wrap|" + CONVERSATION)
    self_key = hkdf(D, "orvo.v1.group_key_self_wrap|%s|%d" % (CONVERSATION, EPOCH))
    legacy_self = hkdf(D, "orvo.v1.group_key_self_wrap|" + CONVERSATION)
    print("pairwise", pairwise.hex())
    print("self", self_key.hex())
    print("legacy_pairwise", x.hex())
    print("legacy_self", legacy_self.hex())
    wrap = AESGCM(pairwise).encrypt(IV, GROUP_KEY, None)
    print("wrap_ciphertext", base64.b64encode(wrap).decode())
    print("wrap_iv", base64.b64encode(IV).decode())
    third = AESGCM(legacy_self).encrypt(IV, GROUP_KEY, None)
    print("third_candidate_ciphertext", base64.b64encode(third).decode())


if __name__ == "__main__":
    main()
