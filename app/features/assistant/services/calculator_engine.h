// Answers the calculation queries: USD/LBP conversion at the business's rate,
// a percentage of a number, or arithmetic (+ - * / and parentheses). Every
// failure becomes no answer. A value: built with the rate read on the UI
// thread, then used on any thread.
#pragma once

#include <QString>

#include <optional>

namespace orvo {

enum class CalculationResultType { arithmetic, currency, percentage };

struct CalculationResult {
    CalculationResultType type = CalculationResultType::arithmetic;
    QString displayValue;
    std::optional<QString> secondaryValue;  // only a conversion has one
    QString description;

    // `arabic`: the description in Arabic.
    [[nodiscard]] static CalculationResult arithmetic(double value, bool arabic = false);
    [[nodiscard]] static CalculationResult percentage(double base, double percentage, double value,
                                                      bool arabic = false);
    [[nodiscard]] static CalculationResult currency(const QString& from, const QString& to, double amount,
                                                    double converted);
    // Whole numbers without decimals, others with two; commas between thousands.
    [[nodiscard]] static QString formatNumber(double value);
};

class CalculatorEngine {
public:
    static constexpr double kFallbackRate = 90000;

    // `storedRate`: LBP per USD as the settings hold it; `arabic`: answers' words in Arabic.
    explicit CalculatorEngine(double storedRate = 0, bool arabic = false) : storedRate_(storedRate), arabic_(arabic) {}

    // The stored rate when it is above 1, else the fallback.
    [[nodiscard]] double exchangeRate() const;
    [[nodiscard]] std::optional<CalculationResult> calculate(const QString& query) const;

    // The arithmetic alone; nullopt for a text that does not parse, or a
    // number or result that is not finite or has more digits than a double holds.
    [[nodiscard]] static std::optional<double> evaluateExpression(const QString& expression);

private:
    [[nodiscard]] std::optional<CalculationResult> tryCurrencyConversion(const QString& query) const;
    [[nodiscard]] std::optional<CalculationResult> tryPercentage(const QString& query) const;
    [[nodiscard]] std::optional<CalculationResult> tryArithmetic(const QString& query) const;

    double storedRate_;
    bool arabic_;
};

}  // namespace orvo
