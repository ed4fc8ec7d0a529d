// The media bubbles' rules as tables: one sending state for pictures, videos
// and documents, the overlay each state shows, the status lines, durations,
// the burst grid and times, the boxes, and the document kinds.
#include "app/features/chat/models/chat_bubble_constraints.h"
#include "app/features/chat/models/message_time_labels.h"
#include "app/features/chat/widgets/document_bubble_kind.h"
#include "app/features/chat/widgets/media_bubble_rules.h"

#include <gtest/gtest.h>

using namespace orvo;

namespace {

// Checks the rule functions behind the media bubbles by feeding them hand-made messages and
// comparing the answers with tables. No widget, window or file is involved: mediaRow() fills a
// message with just the fields that the rules are tested on, and each test passes it straight to
// the function. The tables for pictures, videos and documents share many of the same rows, so
// reading them side by side shows where the three differ. Its rows have the type "image" and no
// media path; a test that needs another type or a path supplies it itself.
chat::Message mediaRow(const QString& id, const QString& status, std::optional<QString> upload = std::nullopt,
                       double progress = 0, std::optional<QString> download = std::nullopt,
                       std::optional<double> downloadProgress = std::nullopt)
{
    chat::Message m;
    m.id = id;
    m.type = QStringLiteral("image");
    m.status = status;
    m.uploadStatus = std::move(upload);
    m.uploadProgress = progress;
    m.downloadStatus = std::move(download);
    m.downloadProgress = downloadProgress;
    return m;
}

// No file is created at this path, so the expected overlays have to follow from the path's text.
// Against kRemote it makes the difference between a picture and a wait.
const QString kLocal = QStringLiteral("/data/cached_images/a.jpg");
const QString kRemote = QStringLiteral("https://store.example/obj/a.enc");

// Checks two answers for each row: whether it counts as sending, and what lies over the picture.
// isSending() is not told whose message it is, while pictureOverlay() gets the owner and the path
// as well.
TEST(MediaBubbleRulesTest, OneSendingStateAndThePictureOverlayOfEachRow)
{
    struct Case {
        const char* what;
        chat::Message row;
        bool own;
        QString path;
        bool sending;
        MediaOverlay overlay;
    };
    // An own row with a temp_ id counts as sending even at status "sent", until its upload has
    // failed or was cancelled. A failed status wins over the upload status: "failed" with an
    // upload at 0.3 offers a retry. For received rows the download status decides, and "completed"
    // still waits while the path is remote.
    const std::vector<Case> cases = {
        {"own temp_ id, status sent", mediaRow("temp_1", "sent"), true, kLocal, true, MediaOverlay::upload},
        {"own temp_ id, upload failed", mediaRow("temp_1", "sent", "failed"), true, kLocal, false, MediaOverlay::retrySend},
        {"own temp_ id, upload cancelled", mediaRow("temp_1", "sending", "cancelled"), true, kLocal, false,
         MediaOverlay::retrySend},
        {"own uploading", mediaRow("m1", "sent", "uploading", 0.456), true, kLocal, true, MediaOverlay::upload},
        {"own completed upload, still sending", mediaRow("m1", "sending", "completed", 1), true, kLocal, true,
         MediaOverlay::upload},
        {"own status failed, upload completed", mediaRow("m1", "failed", "completed", 1), true, kLocal, false,
         MediaOverlay::retrySend},
        {"own failed without a path", mediaRow("m1", "failed"), true, QString(), false, MediaOverlay::retrySend},
        {"own failed before its upload began", mediaRow("m1", "failed", "pending"), true, kLocal, false,
         MediaOverlay::retrySend},
        {"own failed while uploading", mediaRow("m1", "failed", "uploading", 0.3), true, kLocal, false,
         MediaOverlay::retrySend},
        {"own sent", mediaRow("m1", "delivered", "completed", 1), true, kLocal, false, MediaOverlay::picture},
        {"received downloading", mediaRow("m2", "delivered", {}, 0, "downloading", 0.5), false, kRemote, false,
         MediaOverlay::download},
        {"received pending", mediaRow("m2", "delivered", {}, 0, "pending"), false, kRemote, false, MediaOverlay::download},
        {"received failed", mediaRow("m2", "delivered", {}, 0, "failed"), false, kRemote, false,
         MediaOverlay::downloadFailed},
        {"received completed, path still remote", mediaRow("m2", "delivered", {}, 0, "completed"), false, kRemote, false,
         MediaOverlay::waiting},
        {"received paused, remote", mediaRow("m2", "delivered", {}, 0, "paused"), false, kRemote, false,
         MediaOverlay::waiting},
        {"received completed, local", mediaRow("m2", "delivered", {}, 0, "completed"), false, kLocal, false,
         MediaOverlay::picture},
        {"received with an upload status never sends", mediaRow("m2", "delivered", "failed"), false, kLocal, false,
         MediaOverlay::picture},
    };
    for (const Case& c : cases) {
        // Both are checked for each row because they have to agree: an own row that is sending
        // shows the upload overlay, and one that has failed does not count as sending.
        EXPECT_EQ(MediaBubbleRules::isSending(c.row), c.sending) << c.what;
        EXPECT_EQ(MediaBubbleRules::pictureOverlay(c.row, c.own, c.path), c.overlay) << c.what;
    }
    // Travelling statuses send; others do not.
    for (const char* s : {"pending", "encrypting", "uploading", "inserting", "sending"})
        EXPECT_TRUE(MediaBubbleRules::isSending(mediaRow("m", s))) << s;
    // Neither finished nor failed statuses travel, so a bubble in one of these must not show a
    // running upload.
    for (const char* s : {"sent", "delivered", "read", "failed", "decryption_failed"})
        EXPECT_FALSE(MediaBubbleRules::isSending(mediaRow("m", s))) << s;
}

// Covers how progress becomes a whole percentage, when an upload can be cancelled, and the text
// for each upload and download status.
TEST(MediaBubbleRulesTest, PercentagesStatusLinesAndTheUploadCross)
{
    // Progress is a fraction: 0.456 is 45.6 percent and rounds to 46. Values outside 0 to 1 are
    // clamped, so -1 gives 0 and 7 gives 100.
    EXPECT_EQ(MediaBubbleRules::percent(0.456), 46);
    EXPECT_EQ(MediaBubbleRules::percent(-1), 0);
    EXPECT_EQ(MediaBubbleRules::percent(7), 100);
    // NaN needs its own case, because comparisons with it are false and converting it to an
    // integer is undefined.
    EXPECT_EQ(MediaBubbleRules::percent(std::nan("")), 0);
    EXPECT_TRUE(MediaBubbleRules::canCancelUpload(mediaRow("m", "sending", "uploading", 0.456)));
    // The message is still being sent here, but its upload is done, so there is nothing left to
    // cancel.
    EXPECT_FALSE(MediaBubbleRules::canCancelUpload(mediaRow("m", "sending", "completed", 1)));
    struct Case {
        chat::Message row;
        QString upload;
    };
    // An upload status, where there is one, chooses the text. Without it the line falls back to
    // "Sending", with a percentage once there is progress: 0.456 gives "Sending 46%...", 0 gives
    // "Sending...".
    const std::vector<Case> uploads = {
        {mediaRow("m", "pending"), "Sending..."},
        {mediaRow("m", "sending", {}, 0.456), "Sending 46%..."},
        {mediaRow("m", "sending", "uploading", 0.456), "Uploading 46%..."},
        {mediaRow("m", "sending", "pending"), "Preparing..."},
        {mediaRow("m", "sending", "completed", 1), "Uploaded"},
        {mediaRow("m", "sending", "cancelled"), "Upload cancelled"},
        {mediaRow("m", "sending", "failed"), "Upload failed"},
    };
    for (const Case& c : uploads) EXPECT_EQ(MediaBubbleRules::uploadStatusText(c.row), c.upload);
    // Missing progress reads as 0%, not as an empty line. A status without a text of its own, such
    // as "paused", gives an empty string.
    const std::vector<std::pair<chat::Message, QString>> downloads = {
        {mediaRow("m", "delivered", {}, 0, "downloading", 0.456), "Downloading 46%..."},
        {mediaRow("m", "delivered", {}, 0, "downloading"), "Downloading 0%..."},
        {mediaRow("m", "delivered", {}, 0, "pending"), "Download pending..."},
        {mediaRow("m", "delivered", {}, 0, "failed"), "Download failed"},
        {mediaRow("m", "delivered", {}, 0, "cancelled"), "Download cancelled"},
        {mediaRow("m", "delivered", {}, 0, "completed"), "Downloaded"},
        {mediaRow("m", "delivered", {}, 0, "paused"), ""},
    };
    for (const auto& [row, text] : downloads) EXPECT_EQ(MediaBubbleRules::downloadStatusText(row), text);
}

// Videos are judged without a path. A received row with no download status, or a completed one,
// shows the play button, where a picture would wait for a local file.
TEST(MediaBubbleRulesTest, VideoOverlaysAndDurations)
{
    // Takes the row by value and returns a changed copy with the type "video" and a length of 65
    // seconds, so that a missing duration label comes from the rule and not from missing data.
    const auto video = [](chat::Message m) {
        m.type = QStringLiteral("video");
        m.mediaDuration = 65'000;
        return m;
    };
    struct Case {
        chat::Message row;
        bool own;
        MediaOverlay overlay;
        bool duration;
    };
    // The one row that hides its duration is the temp_ row being uploaded; a failed send shows it
    // again beside the retry. "paused" gives no overlay here, while a remote picture in that state
    // shows waiting.
    const std::vector<Case> cases = {
        {video(mediaRow("m", "failed", "failed")), true, MediaOverlay::retrySend, true},
        // Failed before its upload began: the row keeps "pending", the bubble offers a retry.
        {video(mediaRow("m", "failed", "pending")), true, MediaOverlay::retrySend, true},
        {video(mediaRow("temp_1", "sent")), true, MediaOverlay::upload, false},
        {video(mediaRow("m", "delivered")), true, MediaOverlay::play, true},
        {video(mediaRow("m", "delivered")), false, MediaOverlay::play, true},
        {video(mediaRow("m", "delivered", {}, 0, "downloading", 0.3)), false, MediaOverlay::download, true},
        {video(mediaRow("m", "delivered", {}, 0, "cancelled")), false, MediaOverlay::downloadFailed, true},
        {video(mediaRow("m", "delivered", {}, 0, "completed")), false, MediaOverlay::play, true},
        {video(mediaRow("m", "delivered", {}, 0, "paused")), false, MediaOverlay::none, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MediaBubbleRules::videoOverlay(c.row, c.own), c.overlay) << c.row.id.toStdString() << c.row.status.toStdString();
        EXPECT_EQ(MediaBubbleRules::showsDuration(c.row), c.duration);
    }
    // Milliseconds are cut off, not rounded: 59'999 stays "00:59". 3'723'000 is 3723 seconds, that
    // is 1 hour, 2 minutes and 3 seconds, so hours are added in front. A negative length reads as
    // zero.
    for (const auto& [ms, text] : std::vector<std::pair<qint64, QString>>{
             {65'000, "01:05"}, {3'723'000, "01:02:03"}, {0, "00:00"}, {-5, "00:00"}, {59'999, "00:59"}})
        EXPECT_EQ(MediaBubbleRules::duration(ms), text) << ms;
}

// Follows stored dimensions through storedSize() and mediaBox() to the size of the bubble's box.
TEST(MediaBubbleRulesTest, BoxesOfPicturesAndVideosAtWidth280)
{
    const double W = ChatBubbleConstraints::maxBubbleWidth(400);
    // The expected boxes below hold for a width of 280 only, so the test stops here if the limit
    // changes.
    ASSERT_EQ(W, 280);
    struct Case {
        QString dimensions;
        QSizeF box;
    };
    // The media is scaled to 280 wide, then its height is kept between 100 and 350. 1000x2000
    // would be 560 high, so it is cut to 350 and narrowed to 175. 4000x1000 would be 70 high and
    // is raised to 100 at full width. A zero or missing side, an empty text or broken JSON gives
    // 280x200.
    const std::vector<Case> cases = {
        {R"({"width":1000,"height":2000})", {175, 350}},
        {R"({"width":4000,"height":1000})", {280, 100}},
        {R"({"width":1920,"height":1080})", {280, 157.5}},
        {R"({"width":1080,"height":1920})", {196.875, 350}},
        {R"({"width":100,"height":10})", {280, 100}},
        {R"({"width":0,"height":10})", {280, 200}},
        {R"({"height":10})", {280, 200}},
        {"", {280, 200}},
        {"not json", {280, 200}},
    };
    for (const Case& c : cases) {
        const QSizeF media = MediaBubbleRules::storedSize(c.dimensions);
        const QSizeF box = ChatBubbleConstraints::mediaBox(W, media.width(), media.height());
        // Compared with a tolerance because the sizes come from divisions.
        EXPECT_NEAR(box.width(), c.box.width(), 0.01) << c.dimensions.toStdString();
        EXPECT_NEAR(box.height(), c.box.height(), 0.01) << c.dimensions.toStdString();
    }
}

// Covers the grid of a group of media and the time label of a bubble.
TEST(MediaBubbleRulesTest, BurstGridAndTimes)
{
    struct Case {
        int count;
        int columns;
        int rows;
        double slot;
    };
    // Up to four items use two columns, and the tested counts from five use three; rows are
    // rounded up, so 5 items in 3 columns need 2. The grid is 272 wide, and the slots fit it with
    // gaps of 4: (272 - 4) / 2 = 134 and (272 - 8) / 3 = 88.
    for (const Case& c : std::vector<Case>{{2, 2, 1, 134}, {3, 2, 2, 134}, {4, 2, 2, 134}, {5, 3, 2, 88}, {12, 3, 4, 88}}) {
        const MediaBubbleRules::BurstGrid g = MediaBubbleRules::burstGrid(280, c.count);
        EXPECT_EQ(g.columns, c.columns) << c.count;
        EXPECT_EQ(g.rows, c.rows) << c.count;
        EXPECT_DOUBLE_EQ(g.slot, c.slot) << c.count;
        EXPECT_DOUBLE_EQ(g.gridWidth, 272);
    }
    // The current time is passed in, so "today" and "yesterday" do not depend on the day the test
    // runs.
    const QDateTime now(QDate(2025, 3, 17), QTime(18, 0));
    struct Time {
        QDateTime at;
        QString text;
    };
    // Days are counted by the calendar: 9:05 PM on the 16th is less than 24 hours before now, yet
    // reads "Yesterday". Older dates put the day before the month. Half past midnight is 12:30 AM
    // and noon is 12:00 PM.
    for (const Time& t : std::vector<Time>{{QDateTime(QDate(2025, 3, 17), QTime(0, 30)), "12:30 AM"},
                                           {QDateTime(QDate(2025, 3, 17), QTime(12, 0)), "12:00 PM"},
                                           {QDateTime(QDate(2025, 3, 16), QTime(21, 5)), "Yesterday 9:05 PM"},
                                           {QDateTime(QDate(2025, 3, 7), QTime(21, 5)), "7/3/2025 9:05 PM"}})
        EXPECT_EQ(MessageTimeLabels::bubbleTime(t.at, now), t.text);
}

// Label, icon and colour are looked up separately, so one file can get answers that do not match
// each other.
TEST(DocumentBubbleKindTest, LabelIconAndColourFromTheirOwnTables)
{
    struct Case {
        QString name;
        QString mime;
        QString label;
        DocumentIcon icon;
        QColor color;
    };
    // A default QColor is invalid. It stands here for a kind that has no colour of its own.
    const QColor fallback;
    // "file.docx.zip" shows the separate lookups: the label and colour are those of a Word
    // document, the icon that of an archive. "photo.jpeg" has an image icon but the plain
    // "Document" label. Without an extension the MIME type decides, and upper or lower case makes
    // no difference in either: "Budget.XLSX" and "Video/MP4" are both recognised.
    const std::vector<Case> cases = {
        {"Budget.XLSX", "", "Excel Spreadsheet", DocumentIcon::table, QColor(0x38, 0x8E, 0x3C)},
        {"notes.md", "", "Document", DocumentIcon::plainText, fallback},
        {"file.docx.zip", "", "Word Document", DocumentIcon::archive, QColor(0x19, 0x76, 0xD2)},
        {"report", "application/pdf", "PDF", DocumentIcon::pdf, QColor(0xD3, 0x2F, 0x2F)},
        {"archive.rar", "", "Document", DocumentIcon::archive, QColor(0x75, 0x75, 0x75)},
        {"photo.jpeg", "", "Document", DocumentIcon::image, fallback},
        {"Document", "", "Document", DocumentIcon::file, fallback},
        {"deck.pptx", "", "PowerPoint", DocumentIcon::slides, QColor(0xF5, 0x7C, 0x00)},
        {"x", "Video/MP4", "Video", DocumentIcon::video, QColor(0xF4, 0x43, 0x36)},
    };
    for (const Case& c : cases) {
        const DocumentBubbleKind k = documentBubbleKind(c.name, c.mime);
        EXPECT_EQ(k.label, c.label) << c.name.toStdString();
        EXPECT_EQ(k.icon, c.icon) << c.name.toStdString();
        EXPECT_EQ(k.color, c.color) << c.name.toStdString();
    }
}

// Checks the state of a document card, then two answers drawn from that state alone: whether it
// has an action and whether the card reacts to a tap.
TEST(DocumentBubbleKindTest, CardStatesActionsAndTaps)
{
    struct Case {
        chat::Message row;
        bool own;
        DocumentState state;
        bool action;
        bool reacts;
    };
    // The two flags differ in one state: an uploading card reacts but has no action. A downloading
    // card has neither, and "pending" counts as downloading. A failed message whose upload is
    // completed is "sent" here, while the same row as a picture offers a retry. A received row
    // without a download status is notDownloaded, not ready to open.
    const std::vector<Case> cases = {
        {mediaRow("m", "failed", "failed"), true, DocumentState::uploadFailed, true, true},
        {mediaRow("m", "failed", "pending"), true, DocumentState::uploadFailed, true, true},
        {mediaRow("m", "sending", "uploading", 0.4), true, DocumentState::uploading, false, true},
        {mediaRow("m", "failed", "completed"), true, DocumentState::sent, true, true},
        {mediaRow("m", "delivered"), false, DocumentState::notDownloaded, true, true},
        {mediaRow("m", "delivered", {}, 0, "downloading", 0.2), false, DocumentState::downloading, false, false},
        {mediaRow("m", "delivered", {}, 0, "pending"), false, DocumentState::downloading, false, false},
        {mediaRow("m", "delivered", {}, 0, "cancelled"), false, DocumentState::downloadFailed, true, true},
        {mediaRow("m", "delivered", {}, 0, "completed"), false, DocumentState::downloaded, true, true},
        {mediaRow("m", "delivered", {}, 0, "paused"), false, DocumentState::other, true, true},
    };
    for (const Case& c : cases) {
        // The rows still have the type "image": these states follow from the statuses and the
        // owner.
        const DocumentState s = MediaBubbleRules::documentState(c.row, c.own);
        EXPECT_EQ(s, c.state) << c.row.status.toStdString();
        EXPECT_EQ(MediaBubbleRules::documentHasAction(s), c.action);
        EXPECT_EQ(MediaBubbleRules::documentCardReacts(s), c.reacts);
    }
}

}  // namespace
