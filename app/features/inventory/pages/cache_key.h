// A picture or layout cache's key, its fields appended in turn with a bar
// after each: a chain of QString::arg calls scanned and copied the whole key
// once per field, for every card, chip and text of every paint.
#pragma once

#include <QString>

#include <concepts>

namespace orvo {

class CacheKey {
public:
    explicit CacheKey(qsizetype reserve = 96) { key_.reserve(reserve); }
    CacheKey& operator<<(const QString& text)
    {
        key_ += text;
        key_ += QLatin1Char('|');
        return *this;
    }
    template <std::integral Number>
    CacheKey& operator<<(Number number)
    {
        return *this << QString::number(number);
    }
    // Floating-point fields with the given decimals.
    CacheKey& add(double number, int decimals) { return *this << QString::number(number, 'f', decimals); }
    [[nodiscard]] QString take() { return std::move(key_); }

private:
    QString key_;
};

}  // namespace orvo
