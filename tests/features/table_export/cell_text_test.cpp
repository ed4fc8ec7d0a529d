/*
 * Checks the text that typed values get on export, in two layers. Fixed tables pin down exact
 * strings, and broader runs compare the project's own formatting with an independent source:
 * std::to_chars for reals, QDateTime::toString for dates. The second layer builds on the first,
 * because LocalTimes is held to what CellText::dateTime gives, so a fault in dateTime can show up
 * in both date tests. Random input comes from fixed seeds, which lets a failure be reproduced.
 */
#include "app/features/table_export/spreadsheet/cell_text.h"
#include "app/features/table_export/spreadsheet/local_times.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <limits>
#include <algorithm>
#include <random>

namespace orvo {
namespace {

TEST(CellTextTest, RealsAreShortestWithDotZeroAndSignedExponent)
{
    // The rows around the limits fix where the notation changes: 1e20 is still written out in full
    // but 1e21 takes an exponent, and 0.000001 stays fixed while 1.5e-7 does not.
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {12, "12.0"},        {12.5, "12.5"},   {1e21, "1e+21"},  {1.5e-7, "1.5e-7"}, {-5, "-5.0"},
        {0, "0.0"},          {0.1, "0.1"},     {1e20, "100000000000000000000.0"},
        {0.000001, "0.000001"}, {-2.5e22, "-2.5e+22"}, {123456.789, "123456.789"}, {1.0 / 3, "0.3333333333333333"},
        {5e-324, "5e-324"},  {1e-300, "1e-300"}, {-1.7976931348623157e308, "-1.7976931348623157e+308"},
        {std::numeric_limits<double>::infinity(), "Infinity"}, {-std::numeric_limits<double>::infinity(), "-Infinity"},
        {std::numeric_limits<double>::quiet_NaN(), "NaN"},
    };
    for (const auto& c : cases) EXPECT_EQ(CellText::real(c.value), QString::fromLatin1(c.text)) << c.text;
}

// The shortest fixed text as the standard library gives it, ".0" added to
// whole values: what the quick path for few decimals must match.
QString shortestFixed(double value)
{
    char buffer[400];
    char* end = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed).ptr;
    // to_chars writes no terminating zero, so the length has to come from the end pointer.
    QString text = QString::fromLatin1(buffer, end - buffer);
    // Negative zero keeps its sign here: "-0" becomes "-0.0", and CellText::real must give the
    // same.
    if (!text.contains(QLatin1Char('.'))) text += QStringLiteral(".0");
    return text;
}

TEST(CellTextTest, RealsWithFewDecimalsMatchTheShortestText)
{
    std::mt19937_64 random(7);
    // Hand-picked hard values: 0.1 + 0.2 needs 17 digits (0.30000000000000004), and
    // 4503599627370497 is 2^52 + 1, where neighbouring doubles are a whole 1 apart.
    std::vector<double> values{-0.0, 0.05, 2.75, 0.275, 3.025, 0.1 + 0.2, 1e15 + 0.5, 1125899906842624.0,
                               1125899906842623.5, 999999.999999, 0.0000015, 123.4560001, 4503599627370497.0};
    for (int i = 0; i < 20000; ++i) {
        // The cast to a signed type comes before the subtraction, so about half the values are
        // negative; divided by 100 they run from -10000000 to 9999999.99.
        const double cents = double(std::int64_t(random() % 2000000000) - 1000000000);
        values.push_back(cents / 100);
        // The extra multiplication leaves rounding errors, so many of these need far more decimals
        // than the plain cents.
        values.push_back(cents / 1000 * 1.1);
        values.push_back(cents * 0.001);
        // 53 random bits scaled by 2^-60 to 2^19, which reaches beyond both ends of the fixed
        // range; the loop below drops those values.
        values.push_back(std::ldexp(double(random() >> 11), int(random() % 80) - 60));
    }
    for (double value : values) {
        // Outside these bounds real() uses an exponent and shortestFixed does not. Zero is below
        // 1e-6 too but is written fixed, so it stays in.
        if (std::fabs(value) >= 1e21 || (value != 0 && std::fabs(value) < 1e-6)) continue;
        ASSERT_EQ(CellText::real(value), shortestFixed(value)) << std::hexfloat << value;
    }
}

TEST(CellTextTest, BooleansIntegersBytesAndDates)
{
    EXPECT_EQ(CellText::boolean(true), "true");
    EXPECT_EQ(CellText::boolean(false), "false");
    EXPECT_EQ(CellText::integer(-42), "-42");
    EXPECT_EQ(CellText::bytes("Man"), "TWFu");
    EXPECT_EQ(CellText::bytes("Ma"), "TWE=");
    EXPECT_EQ(CellText::bytes(QByteArray()), "");

    const QDateTime local(QDate(2024, 5, 1), QTime(13, 45, 12));
    EXPECT_EQ(CellText::dateTime(local), "2024-05-01T13:45:12.000");
    // The second argument carries the microseconds within the second: 7250 gives the six digits
    // 007250, in agreement with the 7 ms of the time itself.
    EXPECT_EQ(CellText::dateTime(local.addMSecs(7), 7250), "2024-05-01T13:45:12.007250");
    EXPECT_EQ(CellText::dateTime(QDateTime(QDate(2024, 5, 1), QTime(1, 2, 3, 40), Qt::UTC)), "2024-05-01T01:02:03.040Z");
    EXPECT_EQ(CellText::dateTime(QDateTime()), "");
    // The form written without Qt's formatter matches it, and years it does
    // not cover fall back to it.
    const QString format = QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz");
    for (const QDateTime& value :
         {local, QDateTime(QDate(1, 1, 1), QTime(0, 0)), QDateTime(QDate(999, 12, 31), QTime(23, 59, 59, 999)),
          QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59, 1), Qt::UTC), QDateTime(QDate(10000, 1, 1), QTime(0, 0)),
          QDateTime(QDate(-44, 3, 15), QTime(12, 0))}) {
        // The format has no zone part, so the "Z" of a UTC time is added by hand.
        const QString expected = value.toString(format) + (value.timeSpec() == Qt::UTC ? "Z" : "");
        EXPECT_EQ(CellText::dateTime(value), expected);
        char buffer[CellText::kDateTimeBytes];
        const int n = CellText::writeDateTime(value, buffer);
        const int year = value.date().year();
        // A negative count means that nothing usable was written. Years 1 and 9999 are still
        // covered; -44 and 10000 are not, yet dateTime above gives their text all the same.
        EXPECT_EQ(n < 0, year < 1 || year > 9999) << year;
        if (n >= 0) {
            EXPECT_EQ(QString::fromLatin1(buffer, n), expected);
        }
    }
}

// Many times through one LocalTimes give the texts of a QDateTime per time,
// also across the zone's transitions, in any order, and outside the years
// it writes itself.
TEST(LocalTimesTest, TextsMatchOneDateTimePerTime)
{
    QList<qint64> times;
    for (const QDateTime& around : {QDateTime(QDate(2024, 3, 31), QTime(1, 0), Qt::UTC),
                                    QDateTime(QDate(2024, 10, 27), QTime(1, 0), Qt::UTC),
                                    QDateTime(QDate(1970, 1, 1), QTime(0, 0), Qt::UTC)}) {
        // Seventeen quarter-hour steps reach two hours to either side, and step % 3 moves the
        // seconds off zero by up to 2. For Berlin the two 2024 moments are the clock changes
        // themselves.
        for (qint64 step = -8; step <= 8; ++step) times << around.toSecsSinceEpoch() + step * 900 + (step % 3);
    }
    // One second before year 1 and the first second of year 10000, both in UTC, lie just outside
    // the four-digit years; -1 checks that times before 1970 round down.
    times << -62135596800LL - 1 << -1 << 253402300800LL << 1714571112;
    QList<qint64> reversed(times.rbegin(), times.rend());
    std::mt19937 random(3);
    QList<qint64> shuffled = times;
    std::shuffle(shuffled.begin(), shuffled.end(), random);
    for (const QTimeZone& zone : {QTimeZone("Europe/Berlin"), QTimeZone("Asia/Beirut"), QTimeZone("America/St_Johns"),
                                  QTimeZone::utc(), QTimeZone(5 * 3600 + 1800), QTimeZone::systemTimeZone()}) {
        ASSERT_TRUE(zone.isValid());
        for (const QList<qint64>& order : {times, reversed, shuffled}) {
            // One object serves a whole order, so anything it keeps from one time must not spoil
            // the next, whether time runs forwards, backwards or jumps.
            LocalTimes local(zone);
            for (qint64 t : order)
                ASSERT_EQ(local.text(t), CellText::dateTime(QDateTime::fromSecsSinceEpoch(t, zone)))
                    << zone.id().toStdString() << " " << t;
        }
    }
}

}  // namespace
}  // namespace orvo
