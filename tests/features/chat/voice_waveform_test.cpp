// The voice bubble's pure rules as tables: bars for a width, resampling,
// placeholder, scaling and bar geometry; reading the stored levels and the
// 50-entry cache; the play control by upload and download state, the rings'
// crosses, the length text, the marks, the speed label.
#include "app/features/chat/widgets/voice_bubble_rules.h"
#include "app/features/chat/widgets/voice_waveform.h"
#include "chat/database/tables/messages_tables.h"
#include "chat/utils/diagnostic_log_buffer.h"
#include "chat/voice/voice_waveform_cache.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>

using namespace orvo;

namespace {

// Returns n levels i / n, rising from 0 and staying below 1, so ramp(200) runs 0, 0.005 up to
// 0.995. No two levels are equal, so a mean taken over a shifted group would miss the expected
// value.
QList<double> ramp(int n)
{
    QList<double> v;
    // The cast has to come before the division: with two ints, i / n would be 0 for each i below
    // n.
    for (int i = 0; i < n; ++i) v.append(double(i) / n);
    return v;
}

TEST(VoiceWaveformBars, BarsForAWidthAndResampling)
{
    // 200 levels in 100 px: 40 bars, each the mean of five.
    const QList<double> stored = ramp(200);
    EXPECT_EQ(VoiceWaveform::barCount(100), 40);
    // Fewer bars than levels, so levels are averaged in groups rather than picked out.
    const QList<double> many = VoiceWaveform::resample(stored, 40);
    ASSERT_EQ(many.size(), 40);
    for (int i = 0; i < 40; ++i) {
        // Bar i covers levels 5i to 5i + 4: for i = 1 that is 0.025 to 0.045, with a mean of
        // 0.035. The start value must be 0.0, since accumulate sums in the type of that value and
        // an int would cut each partial sum to a whole number.
        const double mean = std::accumulate(stored.begin() + 5 * i, stored.begin() + 5 * i + 5, 0.0) / 5;
        EXPECT_NEAR(many[i], mean, 1e-12) << i;
    }
    // 10 levels in 200 px: 60 bars, interpolated between neighbours.
    QList<double> few;
    // Levels at odd indexes are 1, so the last one, index 9, is 1 as well.
    for (int i = 0; i < 10; ++i) few.append(i % 2 ? 1.0 : 0.0);
    EXPECT_EQ(VoiceWaveform::barCount(200), 60);
    const QList<double> interpolated = VoiceWaveform::resample(few, 60);
    ASSERT_EQ(interpolated.size(), 60);
    // Bar i lies at position i × 10 / 60 among the stored levels: bar 3 at 0.5, bar 6 at exactly
    // 1. Bar 59 is at about 9.83, past the last index 9, where no right neighbour is left to blend
    // with.
    EXPECT_DOUBLE_EQ(interpolated[0], 0.0);
    EXPECT_DOUBLE_EQ(interpolated[3], 0.5);  // p = 0.5 between 0 and 1
    EXPECT_DOUBLE_EQ(interpolated[6], 1.0);
    EXPECT_DOUBLE_EQ(interpolated[59], 1.0);  // the last level holds
    // The same count is kept as stored; levels outside 0..1 are limited.
    EXPECT_EQ(VoiceWaveform::resample(few, 10), few);
    EXPECT_EQ(VoiceWaveform::resample({2.0, -1.0}, 20).front(), 1.0);

    // The expected counts fit one bar per 2.5 px, rounded and held to 20..60: 51.5 / 2.5 = 20.6
    // gives 21, 149 / 2.5 = 59.6 gives 60, 48 is raised to 20 and 1000 is cut to 60. NaN needs its
    // own row because it compares false with both limits; it must end at the minimum.
    const std::vector<std::pair<double, int>> widths = {{0, 20}, {48, 20}, {49, 20}, {51.5, 21}, {100, 40}, {149, 60},
                                                        {1000, 60}, {std::nan(""), 20}};
    for (const auto& [w, n] : widths) EXPECT_EQ(VoiceWaveform::barCount(w), n) << w;
}

// Silence and missing levels are different cases. Thirty stored zeros have a tallest level of 0,
// which nothing can be scaled by, so they get a fixed 0.5; an empty list gets the placeholder
// shape.
TEST(VoiceWaveformBars, SilenceAndNoLevels)
{
    // All levels 0: every bar half high.
    for (double v : VoiceWaveform::barsFor(QList<double>(30, 0.0), 100)) EXPECT_DOUBLE_EQ(v, 0.5);
    // None: the placeholder, low at both ends, highest in the middle.
    const QList<double> p = VoiceWaveform::placeholder(40);
    // Stops the test on a wrong size, since the lines below index up to 39.
    ASSERT_EQ(p.size(), 40);
    // Towards the ends the values fit a base of 0.3 plus 0.1 × (i mod 3): 0.3 for bar 0 and 0.4
    // for bar 1.
    EXPECT_DOUBLE_EQ(p[0], 0.3);
    EXPECT_DOUBLE_EQ(p[1], 0.4);
    EXPECT_DOUBLE_EQ(p[39], 0.3);  // 39 mod 3 = 0
    EXPECT_DOUBLE_EQ(p[20], 1.0);   // t = 0.5: 0.4 + 0.4, and 20 mod 3 = 2 adds 0.2: limited to 1.0
    EXPECT_NEAR(p[18], 0.76, 1e-12);  // t = 0.45: 0.4 + 0.4 × 0.9, and 18 mod 3 = 0
    EXPECT_LT(p[0], p[20]);
    // With no levels there is nothing to average or interpolate, so resampling hands back the
    // placeholder for the asked count.
    EXPECT_EQ(VoiceWaveform::resample({}, 40), p);
    // Scaled: the tallest fills the height, none lower than 15 %.
    const QList<double> scaled = VoiceWaveform::scaled({0.0, 0.25, 0.5});
    // The values fit 0.15 + 0.85 × level / tallest: 0.25 / 0.5 = 0.5 gives 0.575. The minimum is
    // thus the start of the scale, not a cut-off, which would have left the middle level at 0.5.
    EXPECT_DOUBLE_EQ(scaled[0], 0.15);
    EXPECT_DOUBLE_EQ(scaled[1], 0.575);
    EXPECT_DOUBLE_EQ(scaled[2], 1.0);
}

TEST(VoiceWaveformBars, GeometryPlayedPartAndRepaintStep)
{
    // One row holds n bars in a width in px, and the expected bar width and distance from one
    // bar's start to the next.
    struct Case {
        int n;
        double width, barWidth, step;
    };
    // A bar's width comes from gaps half a bar wide: 40 bars and 39 gaps make 40 + 19.5 = 59.5
    // units. The step is the bar plus an equal share of the space left. In the narrow row 60 bars
    // of 1.5 px need 90 px of 50, so the gap is negative and the bars overlap. A single bar has no
    // gap, and n - 1 would be a division by zero, so its step is its own width.
    const std::vector<Case> cases = {
        {40, 100, 100 / 59.5, (100 - 40 * (100 / 59.5)) / 39 + 100 / 59.5},
        {20, 200, 3.0, (200 - 60.0) / 19 + 3.0},  // wide: bars at most 3 px
        {60, 50, 1.5, (50 - 90.0) / 59 + 1.5},    // narrow: at least 1.5 px
        {1, 30, 3.0, 3.0},
    };
    for (const Case& c : cases) {
        const VoiceWaveform::Geometry g = VoiceWaveform::geometry(c.n, c.width);
        EXPECT_NEAR(g.barWidth, c.barWidth, 1e-9) << c.n;
        EXPECT_NEAR(g.step, c.step, 1e-9) << c.n;
        // The first bar starts at x = 0, so its centre is half a bar in, also when it is the only
        // bar in a wide area.
        EXPECT_NEAR(g.centre(0), c.barWidth / 2, 1e-9);
    }
    // The part played is rounded up: 40 × 0.001 = 0.04 already colours one bar and 40 × 0.51 =
    // 20.4 colours 21. Progress outside 0..1 is limited to no bars or all 40.
    const std::vector<std::tuple<int, double, int>> played = {
        {40, 0.0, 0}, {40, 0.001, 1}, {40, 0.5, 20}, {40, 0.51, 21}, {40, 1.0, 40}, {40, 1.7, 40}, {40, -1, 0}};
    for (const auto& [n, progress, bars] : played) EXPECT_EQ(VoiceWaveform::playedBars(n, progress), bars) << progress;
    // A move of 0.005 is too small to paint and one of 0.0101 is enough; the distance counts in
    // both directions.
    EXPECT_FALSE(VoiceWaveform::needsRepaint(0.2, 0.205));
    EXPECT_TRUE(VoiceWaveform::needsRepaint(0.2, 0.2101));
    EXPECT_TRUE(VoiceWaveform::needsRepaint(0.5, 0.0));  // a jump back
    // Positions in a control 100 px wide; those left or right of it give the nearest end.
    const std::vector<std::pair<double, double>> seeks = {{75, 0.75}, {-5, 0.0}, {130, 1.0}, {0, 0.0}};
    for (const auto& [x, f] : seeks) EXPECT_DOUBLE_EQ(VoiceWaveform::seekFraction(x, 100), f) << x;
    // A control without a width gives the start instead of dividing by zero.
    EXPECT_DOUBLE_EQ(VoiceWaveform::seekFraction(10, 0), 0.0);
}

TEST(VoiceWaveformLevels, StoredTextIsReadOrTheDefaultWithAWarning)
{
    // The table below takes its fallback from the cache itself, so these three checks are what pin
    // the default's contents.
    const QList<double> fallback = chat::VoiceWaveformCache::defaultLevels();
    ASSERT_EQ(fallback.size(), 50);
    EXPECT_DOUBLE_EQ(fallback[0], 0.3);
    EXPECT_DOUBLE_EQ(fallback[1], 0.7);
    // A missing text and a null one are separate inputs here, both expected to give the default.
    struct Case {
        std::optional<QString> text;
        QList<double> levels;
        bool warned;
    };
    // In brackets each number has to be written with a decimal point, while a bare comma list also
    // takes "1". One bad element discards the whole list rather than being skipped. Nothing stored
    // is normal and gives the default without a warning.
    const std::vector<Case> cases = {
        {QStringLiteral("[0.2,0.5]"), {0.2, 0.5}, false},
        {QStringLiteral("[1,2]"), fallback, true},          // integers are not the stored form
        {QStringLiteral("[0.2, 1]"), fallback, true},
        {QStringLiteral("0.2, 1, x"), fallback, true},
        {QStringLiteral("0.2, 1, 0.75"), {0.2, 1.0, 0.75}, false},
        {QStringLiteral("[0.2,\"a\"]"), fallback, true},
        {QStringLiteral("[0.2,"), fallback, true},
        {QString(), fallback, false},
        {std::nullopt, fallback, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.value_or(QStringLiteral("(none)")).toStdString());
        // The buffer outlives a case, so a warning left from the row before would fail the next
        // row that expects none.
        chat::DiagnosticLogBuffer::clear();
        EXPECT_EQ(chat::VoiceWaveformCache::parse(c.text), c.levels);
        const QString log = chat::DiagnosticLogBuffer::lines().join(u'\n');
        EXPECT_EQ(log.contains(QStringLiteral("Error parsing waveform data: ")), c.warned) << log.toStdString();
        // The text may be dereferenced here because no row without a text expects a warning.
        if (c.warned) { EXPECT_TRUE(log.contains(QStringLiteral(" (data: ") + *c.text + QLatin1Char(')'))); }
    }
}

TEST(VoiceWaveformLevels, TheCacheKeepsFiftyAndDropsTheTwentyOldest)
{
    chat::VoiceWaveformCache cache;
    // Entry i holds the single level written as 0.(i + 1), so key "7" holds 0.8.
    for (int i = 0; i < 50; ++i) (void)cache.levels(QString::number(i), QStringLiteral("[0.%1]").arg(i + 1));
    EXPECT_EQ(cache.size(), 50);
    // A cached entry is returned as it is, whatever text comes with it.
    EXPECT_EQ(cache.levels(QStringLiteral("7"), QStringLiteral("[0.99]")), QList<double>({0.8}));
    EXPECT_EQ(cache.levels(QStringLiteral("50"), QStringLiteral("[0.5]")), QList<double>({0.5}));
    // The 51st entry pushes out twenty at once: 50 - 20 + 1 = 31.
    EXPECT_EQ(cache.size(), 31);
    // Oldest means first stored. Key "7" was read just before the overflow and goes all the same,
    // so reading an entry does not renew it.
    for (int i = 0; i < 20; ++i) EXPECT_FALSE(cache.contains(QString::number(i))) << i;
    for (int i = 20; i <= 50; ++i) EXPECT_TRUE(cache.contains(QString::number(i))) << i;
}

// Builds a voice message from only the fields the tables vary. The defaults describe a settled
// note: status "sent" and an id without the "temp_" start that marks a note as still being sent.
chat::Message voiceRow(std::optional<QString> upload, std::optional<QString> download, QString status = "sent",
                       std::optional<double> downloadProgress = {}, double uploadProgress = 0, QString id = "m1")
{
    chat::Message m;
    m.id = id;
    m.type = QStringLiteral("voice");
    m.status = status;
    m.uploadStatus = upload;
    m.downloadStatus = download;
    m.downloadProgress = downloadProgress;
    m.uploadProgress = uploadProgress;
    return m;
}

TEST(VoiceBubbleRules, PlayControlByUploadAndDownload)
{
    using K = VoicePlayKind;
    using R = VoiceRing;
    // One row pairs a message, whose it is and whether it plays with the expected button, ring and
    // cross; the last flag says which transfer the cross stops.
    struct Case {
        const char* name;
        chat::Message m;
        bool own, playing;
        K kind;
        R ring;
        bool cross, crossCancelsDownload;
    };
    const QString none;
    // Own notes go by the upload value, and without one by status and temporary id; received notes
    // go by the download value. An unfamiliar value leaves the note playable. Rows 12, 13 and 14
    // are used again by index after the loop, so a row added above them shifts those indexes.
    const std::vector<Case> cases = {
        {"own uploading", voiceRow(QStringLiteral("uploading"), {}, "sent", {}, 0.3), true, false, K::uploading, R::upload, true, false},
        {"own pending upload", voiceRow(QStringLiteral("pending"), {}), true, false, K::uploading, R::upload, true, false},
        {"own upload failed", voiceRow(QStringLiteral("failed"), {}, "failed"), true, false, K::retrySend, R::none, false, false},
        {"own upload cancelled", voiceRow(QStringLiteral("cancelled"), {}), true, false, K::retrySend, R::none, false, false},
        {"own completed, idle", voiceRow(QStringLiteral("completed"), {}), true, false, K::play, R::none, false, false},
        {"own completed, playing", voiceRow(QStringLiteral("completed"), {}), true, true, K::pause, R::none, false, false},
        {"own completed, still inserting", voiceRow(QStringLiteral("completed"), {}, "sending", {}, 1.0), true, false, K::play, R::upload, false, false},
        {"own odd upload value", voiceRow(QStringLiteral("paused"), {}), true, false, K::play, R::none, false, false},
        {"own, no upload, sending", voiceRow({}, {}, "sending"), true, false, K::busy, R::upload, true, false},
        {"own, no upload, temp id", voiceRow({}, {}, "sent", {}, 0, "temp_1"), true, false, K::busy, R::upload, true, false},
        {"own, no upload, sent", voiceRow({}, {}), true, true, K::pause, R::none, false, false},
        {"received, no download", voiceRow({}, {}), false, false, K::play, R::none, false, false},
        {"received downloading 0.42", voiceRow({}, QStringLiteral("downloading"), "sent", 0.42), false, false, K::downloading, R::download, true, true},
        // The waiting ring's cross stops the download too, not an upload the note never had.
        {"received pending, no progress", voiceRow({}, QStringLiteral("pending")), false, false, K::downloading, R::waiting, true, true},
        {"received download failed", voiceRow({}, QStringLiteral("failed")), false, false, K::retryDownload, R::none, false, false},
        {"received download cancelled", voiceRow({}, QStringLiteral("cancelled")), false, false, K::retryDownload, R::none, false, false},
        {"received completed, playing", voiceRow({}, QStringLiteral("completed")), false, true, K::pause, R::none, false, false},
        {"received odd download value", voiceRow({}, QStringLiteral("paused")), false, false, K::play, R::none, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const VoicePlayControl p = VoiceBubbleRules::playControl(c.m, c.own, c.playing);
        EXPECT_EQ(p.kind, c.kind);
        EXPECT_EQ(p.ring, c.ring);
        EXPECT_EQ(p.cross, c.cross);
        EXPECT_EQ(p.crossCancelsDownload, c.crossCancelsDownload);
    }
    // Row 12 has 0.42 downloaded: the ring takes the fraction as it is and the text shows it as a
    // percentage.
    EXPECT_DOUBLE_EQ(VoiceBubbleRules::playControl(cases[12].m, false, false).ringProgress, 0.42);
    EXPECT_EQ(VoiceBubbleRules::downloadPercent(cases[12].m, false), QStringLiteral("42%"));
    // Unknown progress gives no text, rather than "0%", which would claim a known value.
    EXPECT_EQ(VoiceBubbleRules::downloadPercent(cases[13].m, false), QString());  // progress unknown
    EXPECT_EQ(VoiceBubbleRules::downloadPercent(cases[14].m, false), QString());
}

TEST(VoiceBubbleRules, SendingStateMarksLengthAndSpeed)
{
    // For an own note a failed upload wins over the status, otherwise a running upload, an
    // unfinished status or a temporary id is enough. The last row has the first row's values but
    // is received, so only its status counts and the result turns round.
    const std::vector<std::tuple<const char*, chat::Message, bool, bool>> sending = {
        {"upload failed beats a sending status", voiceRow(QStringLiteral("failed"), {}, "sending"), true, false},
        {"uploading", voiceRow(QStringLiteral("uploading"), {}), true, true},
        {"encrypting", voiceRow({}, {}, "encrypting"), true, true},
        {"inserting", voiceRow({}, {}, "inserting"), true, true},
        {"temp id", voiceRow({}, {}, "sent", {}, 0, "temp_9"), true, true},
        {"sent", voiceRow({}, {}), true, false},
        {"received upload value is not looked at", voiceRow(QStringLiteral("failed"), {}, "sending"), false, true},
    };
    for (const auto& [name, m, own, expected] : sending) EXPECT_EQ(VoiceBubbleRules::isSending(m, own), expected) << name;

    // Only own notes carry a mark, so the same "read" status gives none on a received one.
    const std::vector<std::tuple<QString, bool, VoiceMark>> marks = {
        {"read", true, VoiceMark::read},           {"delivered", true, VoiceMark::delivered},
        {"sent", true, VoiceMark::none},           {"failed", true, VoiceMark::send},
        {"read", false, VoiceMark::none},
    };
    for (const auto& [status, own, mark] : marks)
        EXPECT_EQ(VoiceBubbleRules::mark(voiceRow({}, {}, status), own), mark) << status.toStdString();

    // Seconds are cut, not rounded: 1999 ms is "0:01". Zero, a negative length and a missing one
    // all count as unknown.
    const std::vector<std::pair<std::optional<qint64>, QString>> lengths = {
        {5000, QStringLiteral("0:05")},        {90000, QStringLiteral("1:30")}, {12 * 60000, QStringLiteral("12:00")},
        {1999, QStringLiteral("0:01")},        {0, QStringLiteral("?:??")},     {-4, QStringLiteral("?:??")},
        {std::nullopt, QStringLiteral("?:??")},
    };
    for (const auto& [ms, text] : lengths) EXPECT_EQ(VoiceBubbleRules::durationText(ms), text);

    // The label is not one number format: 2.0 keeps its decimal as "2.0×" while 3.0 becomes "3×",
    // and 1.25 keeps both decimals.
    const std::vector<std::pair<double, QString>> speeds = {
        {1.0, QStringLiteral("1.0×")}, {2.0, QStringLiteral("2.0×")}, {0.5, QStringLiteral("0.5×")},
        {1.5, QStringLiteral("1.5×")}, {1.25, QStringLiteral("1.25×")}, {3.0, QStringLiteral("3×")},
    };
    for (const auto& [speed, label] : speeds) EXPECT_EQ(VoiceBubbleRules::speedLabel(speed), label) << speed;
}

}  // namespace
