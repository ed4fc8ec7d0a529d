// Bytes of a key or secret: wiped when dropped or replaced, never shared by
// reference counting (so wiping one copy never clears another). A value; any
// thread.
#pragma once

#include <QByteArray>

#include <cstddef>
#include <vector>

namespace orvo::chat {

class SecureBytes {
public:
    SecureBytes() = default;
    explicit SecureBytes(std::size_t size) : data_(size, 0) {}
    explicit SecureBytes(const QByteArray& bytes) : data_(bytes.begin(), bytes.end()) {}
    SecureBytes(const SecureBytes& other) = default;
    SecureBytes(SecureBytes&& other) noexcept;
    SecureBytes& operator=(const SecureBytes& other);
    SecureBytes& operator=(SecureBytes&& other) noexcept;
    ~SecureBytes();

    [[nodiscard]] std::size_t size() const { return data_.size(); }
    [[nodiscard]] bool isEmpty() const { return data_.empty(); }
    [[nodiscard]] unsigned char* data() { return data_.data(); }
    [[nodiscard]] const unsigned char* data() const { return data_.data(); }
    // A copy the caller should not keep longer than needed (base64 text, tests).
    [[nodiscard]] QByteArray toByteArray() const
    {
        return QByteArray(reinterpret_cast<const char*>(data_.data()), static_cast<qsizetype>(data_.size()));
    }
    [[nodiscard]] bool operator==(const SecureBytes& other) const;

private:
    void wipe();

    std::vector<unsigned char> data_;
};

}  // namespace orvo::chat
