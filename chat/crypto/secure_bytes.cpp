/*
 * Copies, moves, compares and drops secret bytes so that a buffer is overwritten before its memory
 * goes back.
 */
#include "chat/crypto/secure_bytes.h"

#include <openssl/crypto.h>

namespace orvo::chat {

SecureBytes::SecureBytes(SecureBytes&& other) noexcept : data_(std::move(other.data_))
{
    other.data_.clear();
}

SecureBytes& SecureBytes::operator=(const SecureBytes& other)
{
    if (this != &other) {
        // Wiped before the assignment, since the vector may free its old buffer; the self check
        // keeps the source from being erased.
        wipe();
        data_ = other.data_;
    }
    return *this;
}

SecureBytes& SecureBytes::operator=(SecureBytes&& other) noexcept
{
    if (this != &other) {
        wipe();
        data_ = std::move(other.data_);
        other.data_.clear();
    }
    return *this;
}

SecureBytes::~SecureBytes() { wipe(); }

// Comparison time does not depend on where the bytes differ.
bool SecureBytes::operator==(const SecureBytes& other) const
{
    return data_.size() == other.data_.size() &&
           (data_.empty() || CRYPTO_memcmp(data_.data(), other.data_.data(), data_.size()) == 0);
}

void SecureBytes::wipe()
{
    if (!data_.empty()) OPENSSL_cleanse(data_.data(), data_.size());
    data_.clear();
}

}  // namespace orvo::chat
