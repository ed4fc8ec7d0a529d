/*
 * Tries a query as a currency conversion, then as a percentage, then as arithmetic, and returns
 * the first answer found. The first two match a whole pattern and compute directly; arithmetic
 * goes through a small recursive descent parser that reports trouble by throwing, which
 * evaluateExpression turns into no answer. Numbers are checked on the way in by readExactNumber
 * and results on the way out by showsExactly, so a figure whose digits a double cannot hold is
 * dropped rather than shown rounded. The CalculationResult factories then format the text.
 */
#include "app/features/assistant/services/calculator_engine.h"

#include "app/features/assistant/services/assistant_texts.h"
#include "app/features/assistant/services/query_parser.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace orvo {

namespace {

// A double holds 15 significant decimal digits: a number or a figure past
// them would be shown with invented digits, so it gets no answer.
constexpr int kSignificantDigits = 15;
constexpr double kLargestWhole = 1e15;     // 15 digits before the point
constexpr double kLargestFraction = 1e13;  // 13 before the point, two after

// Zeros that carry no precision are not counted: trailing ones only after a decimal point, leading
// ones anywhere. "0.050" becomes "0.05", then "005", and counts 1; "1500" has no point, keeps its
// zeros and counts 4.
int significantDigits(QString text)
{
    if (text.contains(QLatin1Char('.'))) {
        while (text.endsWith(QLatin1Char('0'))) text.chop(1);
        text.remove(QLatin1Char('.'));
    }
    qsizetype first = 0;
    while (first < text.size() && text.at(first) == QLatin1Char('0')) ++first;
    return int(text.size() - first);
}

// A number as typed, when a double holds all its digits.
std::optional<double> readExactNumber(const QString& text)
{
    if (significantDigits(text) > kSignificantDigits) return std::nullopt;
    return QueryParser::readNumber(text);
}

// Whether the figure, shown whole or with two decimals, has only true digits.
bool showsExactly(double value)
{
    // A fraction is shown with two decimals, which use up two of the 15 digits, hence its lower
    // limit: 20000000000000 passes as a whole number, while 20000000000000.5 does not.
    const double limit = value == std::round(value) ? kLargestWhole : kLargestFraction;
    return std::abs(value) < limit;  // false for infinities and NaN too
}

// Recursive descent over the text with blanks and commas removed. A minus
// binds tighter than * and /; a missing closing parenthesis is accepted.
class ExpressionParser {
public:
    explicit ExpressionParser(QString input) : input_(std::move(input)) {}

    double parse()
    {
        const double value = parseExpression();
        // A complete expression can end before the text does, as in "2)3", where parsing stops at
        // the parenthesis. Without this check the rest would be silently ignored.
        if (position_ < input_.size()) {
            throw std::invalid_argument("Unexpected character at position " + std::to_string(position_));
        }
        return value;
    }

private:
    // Past the end this gives a null character, which equals no operator or parenthesis, so the
    // loops below stop without bounds checks of their own.
    [[nodiscard]] QChar peek() const { return position_ < input_.size() ? input_.at(position_) : QChar(); }

    // Folds from the left, so 10-4-3 is (10-4)-3 = 3. Each operand is a whole term, which gives *
    // and / their precedence: 2+3*4 adds 2 and 12.
    double parseExpression()
    {
        double value = parseTerm();
        while (peek() == QLatin1Char('+') || peek() == QLatin1Char('-')) {
            const bool add = input_.at(position_++) == QLatin1Char('+');
            const double right = parseTerm();
            value = held(add ? value + right : value - right);
        }
        return value;
    }

    double parseTerm()
    {
        double value = parseFactor();
        while (peek() == QLatin1Char('*') || peek() == QLatin1Char('/')) {
            const bool multiply = input_.at(position_++) == QLatin1Char('*');
            const double right = parseFactor();
            value = held(multiply ? value * right : value / right);
        }
        return value;
    }

    // Every step stays within the digits a double holds (and finite).
    static double held(double value)
    {
        // Written as a negated "less than" because every comparison with NaN is false: 0/0 is
        // refused here just as 1/0, which gives infinity, and a plain ">=" would let NaN through.
        if (!(std::abs(value) < kLargestWhole)) throw std::invalid_argument("Result too large to be exact");
        return value;
    }

    double parseFactor()
    {
        // A typed line of thousands of "(" or "-" must not exhaust the stack.
        if (++depth_ > kMaxDepth) throw std::invalid_argument("Expression nested too deeply");
        // Lowers the depth again on every way out, exceptions included, so the limit applies to
        // nesting and not to length: in "(1)+(2)" the second parenthesis starts at the same depth
        // as the first.
        struct Leave {
            int& depth;
            ~Leave() { --depth; }
        } leave{depth_};
        if (peek() == QLatin1Char('-')) {
            ++position_;
            // Calls itself rather than parseExpression, so the minus covers one factor only: -2+5
            // is 3, and --5 is 5.
            return -parseFactor();
        }
        if (peek() == QLatin1Char('(')) {
            ++position_;
            const double value = parseExpression();
            if (peek() == QLatin1Char(')')) ++position_;
            return value;
        }
        const qsizetype start = position_;
        // isDigit also accepts the decimal digits of other scripts; the test below 128 keeps the
        // number to ASCII.
        while (position_ < input_.size() && (input_.at(position_).isDigit() || input_.at(position_) == QLatin1Char('.')) &&
               input_.at(position_).unicode() < 128) {
            ++position_;
        }
        if (position_ == start) {
            throw std::invalid_argument("Expected number at position " + std::to_string(position_));
        }
        const auto number = readExactNumber(input_.mid(start, position_ - start));
        if (!number) throw std::invalid_argument("Invalid number at position " + std::to_string(start));
        return *number;
    }

    static constexpr int kMaxDepth = 200;

    QString input_;
    qsizetype position_ = 0;
    int depth_ = 0;
};

// The whole query must match, and the word between the numbers may be left out: "15% of 2,000" and
// "15% 2,000" both capture "15" and "2,000". Commas are accepted only in the second number, so the
// caller strips them there.
const QRegularExpression& percentOfPattern()
{
    // "من" is the Arabic "of", as the Arabic answer writes it.
    static const QRegularExpression re(
        QStringLiteral(u"^([\\d\\.]+)\\s*(?:%|percent)\\s*(?:(?:of|\u0645\u0646)\\s*)?([\\d,\\.]+)$"),
        QRegularExpression::CaseInsensitiveOption);
    return re;
}

}  // namespace

QString CalculationResult::formatNumber(double value)
{
    QString text = value == std::round(value) ? QString::number(value, 'f', 0) : QString::number(value, 'f', 2);
    // A value that rounds to zero is shown as zero, not "-0.00".
    if (text.startsWith(QLatin1Char('-')) &&
        std::all_of(text.begin() + 1, text.end(), [](QChar c) { return c == QLatin1Char('0') || c == QLatin1Char('.'); })) {
        text.remove(0, 1);
    }
    // Matches one to three digits that are followed by complete groups of three up to a non-digit,
    // and puts a comma after them: 1234567 becomes 1,234,567. In 1234.50 the point ends the run,
    // so the two decimals are left alone.
    static const QRegularExpression groups(QStringLiteral(R"((\d{1,3})(?=(\d{3})+(?!\d)))"));
    text.replace(groups, QStringLiteral("\\1,"));
    return text;
}

CalculationResult CalculationResult::arithmetic(double value, bool arabic)
{
    return {CalculationResultType::arithmetic, formatNumber(value), std::nullopt,
            assistant::pick(arabic, "Result", "النتيجة")};
}

CalculationResult CalculationResult::percentage(double base, double percentage, double value, bool arabic)
{
    return {CalculationResultType::percentage, formatNumber(value), std::nullopt,
            formatNumber(percentage) + assistant::pick(arabic, "% of ", "% من ") + formatNumber(base)};
}

CalculationResult CalculationResult::currency(const QString& from, const QString& to, double amount, double converted)
{
    return {CalculationResultType::currency, formatNumber(amount) + QLatin1Char(' ') + from,
            formatNumber(converted) + QLatin1Char(' ') + to, from + QStringLiteral(u" \u2192 ") + to};
}

double CalculatorEngine::exchangeRate() const
{
    // A NaN fails the first test and an infinity the second, so the rate used is always finite and
    // above 1, and a conversion can divide by it.
    return storedRate_ > 1 && std::isfinite(storedRate_) ? storedRate_ : kFallbackRate;
}

std::optional<CalculationResult> CalculatorEngine::calculate(const QString& query) const
{
    // Digits are converted before any pattern runs, because \d in these expressions matches ASCII
    // digits only.
    const QString q = QueryParser::withWesternDigits(query.trimmed());
    if (q.isEmpty()) return std::nullopt;
    if (auto answer = tryCurrencyConversion(q)) return answer;
    if (auto answer = tryPercentage(q)) return answer;
    return tryArithmetic(q);
}

std::optional<CalculationResult> CalculatorEngine::tryCurrencyConversion(const QString& query) const
{
    const auto m = QueryParser::currencyAmountPattern().match(query);
    if (!m.hasMatch()) return std::nullopt;
    QString amountText = m.captured(1);
    amountText.remove(QLatin1Char(','));
    const auto amount = readExactNumber(amountText);
    if (!amount) return std::nullopt;
    const QString unit = m.captured(2).toLower();
    const bool fromUsd = unit == QLatin1String("usd") || unit == QLatin1String("$");
    // With the fallback rate of 90000, 100 USD gives 9,000,000 LBP and 180,000 LBP gives 2 USD. A
    // unit other than "usd" or "$" is taken as LBP.
    const double converted = fromUsd ? *amount * exchangeRate() : *amount / exchangeRate();
    // A huge amount can overflow, or outgrow the digits a double holds.
    if (!showsExactly(*amount) || !showsExactly(converted)) return std::nullopt;
    return fromUsd ? CalculationResult::currency(QStringLiteral("USD"), QStringLiteral("LBP"), *amount, converted)
                   : CalculationResult::currency(QStringLiteral("LBP"), QStringLiteral("USD"), *amount, converted);
}

std::optional<CalculationResult> CalculatorEngine::tryPercentage(const QString& query) const
{
    const auto m = percentOfPattern().match(query);
    if (!m.hasMatch()) return std::nullopt;
    QString baseText = m.captured(2);
    baseText.remove(QLatin1Char(','));
    const auto percentage = readExactNumber(m.captured(1));
    const auto base = readExactNumber(baseText);
    if (!percentage || !base) return std::nullopt;
    const double value = *percentage / 100 * *base;
    if (!showsExactly(value)) return std::nullopt;
    return CalculationResult::percentage(*base, *percentage, value, arabic_);
}

std::optional<CalculationResult> CalculatorEngine::tryArithmetic(const QString& query) const
{
    static const QRegularExpression allowed(QStringLiteral(R"(^[\d\s\+\-\*\/\(\)\.\,]+$)"));
    static const QRegularExpression anyOperator(QStringLiteral(R"([\+\-\*\/])"));
    // An operator is required so that a bare number such as "1500" is not answered with itself.
    if (!allowed.match(query).hasMatch() || !anyOperator.match(query).hasMatch()) return std::nullopt;
    QString expression = query;
    expression.remove(QLatin1Char(','));
    expression.remove(QLatin1Char(' '));
    const auto value = evaluateExpression(expression);
    if (!value) return std::nullopt;
    return CalculationResult::arithmetic(*value, arabic_);
}

std::optional<double> CalculatorEngine::evaluateExpression(const QString& expression)
{
    try {
        const double value = ExpressionParser(expression).parse();
        // Stricter than the check on each step, which allows anything below 1e15:
        // 100000000000001/2 gives 50000000000000.5, which passes there but is refused here as a
        // fraction above 1e13.
        if (!showsExactly(value)) return std::nullopt;
        return value;
    } catch (const std::invalid_argument&) {
        return std::nullopt;
    }
}

}  // namespace orvo
