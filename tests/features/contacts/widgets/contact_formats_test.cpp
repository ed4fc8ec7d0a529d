// The text rules of the contact screens and the private files of opened
// attachments.
#include "app/features/shared_contacts/widgets/attachment_dialogs.h"
#include "app/features/shared_contacts/widgets/attachment_files.h"
#include "app/features/shared_contacts/widgets/contact_formats.h"
#include "app/features/shared_contacts/widgets/note_chips.h"
#include "app/l10n/locale_service.h"
#include "app/theme/app_theme.h"
#include "app/theme/theme_style_sheet.h"
#include "app/widgets/enhanced_snack_bar.h"
#include "app/widgets/notification_card.h"
#include "tests/features/contacts/widgets/scripted_contact_prompts.h"
#include "tests/support/screenshot.h"
#include "tests/support/temp_preferences.h"
#include "tests/support/drawn_order.h"

#include <QBuffer>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <QTextLayout>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace orvo::test {
namespace {

// Checks the text helpers of the contact screens, then the files written for opened and saved
// attachments, and last the dialogs that show and download an attachment. The text tests are plain
// calls compared with exact strings. The file tests write into a fresh temporary directory and
// read the permission bits back with stat, so they need a POSIX system. The dialog tests drive
// real widgets with ScriptedContactPrompts in place of a user; the save test sets its answers
// first and then reads what it recorded. Style sheet and locale are shared by the whole process,
// so a test that changes them sets them back at its end.
TEST(ContactFormatsTest, SizesIconsExcerptsAndChipNames)
{
    // The unit follows the byte count, not the rounded text: 1048575 / 1024 is 1023.999, which
    // rounds to 1024.0 and still reads KB, and one byte more turns to 1.0 MB. Below 1024 the bytes
    // stand without a decimal.
    const std::vector<std::pair<qint64, const char*>> sizes{
        {0, "0 B"}, {1023, "1023 B"}, {1024, "1.0 KB"}, {1536, "1.5 KB"}, {1048575, "1024.0 KB"}, {1048576, "1.0 MB"},
        {10485760, "10.0 MB"}};
    for (const auto& [bytes, text] : sizes) EXPECT_EQ(ContactFormats::fileSize(bytes), QString::fromLatin1(text)) << bytes;

    // The pairs also fix how types are told apart. The spreadsheetml type gets the icon of msword,
    // not that of ms-excel, and "Application/PDF" gets the icon of octet-stream, so the match
    // depends on case.
    const std::vector<std::pair<const char*, char16_t>> icons{
        {"image/png", 0xe3f4},
        {"application/pdf", 0xe415},
        {"application/vnd.ms-excel", 0xe265},
        {"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet", 0xe873},
        {"application/msword", 0xe873},
        {"text/plain", 0xf1c6},
        {"application/zip", 0xeb2c},
        {"application/octet-stream", 0xe24d},
        {"Application/PDF", 0xe24d},
    };
    for (const auto& [type, icon] : icons) EXPECT_EQ(ContactFormats::fileIcon(QString::fromLatin1(type)), icon) << type;

    // Fifty characters are the longest text left whole. The 51st is dropped and three dots follow,
    // so a cut excerpt is 53 characters long, longer than the limit itself.
    const QString fifty(50, QLatin1Char('n'));
    EXPECT_EQ(ContactFormats::noteExcerpt(fifty), fifty);
    EXPECT_EQ(ContactFormats::noteExcerpt(fifty + QLatin1Char('X')), fifty + QStringLiteral("..."));
    // The second argument is the longest name left whole, the third how many letters a cut one
    // keeps. At 12 and 9, 12 letters stay, while 13 become 9 letters and three dots, which is 12
    // again; 15 and 12 add up in the same way.
    EXPECT_EQ(ContactFormats::chipName(QStringLiteral("abcdefghijkl"), 12, 9), QStringLiteral("abcdefghijkl"));
    EXPECT_EQ(ContactFormats::chipName(QStringLiteral("abcdefghijklm"), 12, 9), QStringLiteral("abcdefghi..."));
    EXPECT_EQ(ContactFormats::chipName(QStringLiteral("abcdefghijklmno"), 15, 12), QStringLiteral("abcdefghijklmno"));
}

// A cut attachment name ends in its "..." after the name on a right-to-left
// page too, for a Latin name and an Arabic one alike.
TEST(ContactFormatsTest, ACutChipNameEndsInItsDotsInEitherDirection)
{
    // The flag says which way the letters of the name run, and so on which side of them the dots
    // are expected.
    struct Case {
        QString name;
        bool latin;
    } cases[] = {{QStringLiteral("receipt_march_2026.png"), true},
                 {QString::fromUtf8("فاتورة_شهر_آذار_2026.png"), false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        QWidget host;
        host.setLayoutDirection(Qt::RightToLeft);
        QPushButton* chip = makeAttachmentChip(c.name, QStringLiteral("image/png"), Qt::black, 12, 15, 12, &host);
        const QString text = chip->text();
        // The edges are looked up by position in the text, not by order on the screen, so the x of
        // a letter and of a dot can be compared whatever way the line was reordered.
        const std::vector<qreal> left = test::leftEdgesRightToLeft(text, chip->font());
        const int dots = int(text.indexOf(QStringLiteral("...")));
        // Stops here if the chip was not cut: without dots the index is -1, and both that and 0
        // would make dots - 1 an index outside the vector.
        ASSERT_GT(dots, 0);
        // The dots stand on the side where the name's reading ends.
        const qreal lastLetter = left[size_t(dots - 1)], dotsAt = left[size_t(dots + 1)];
        // Even on a right-to-left page a Latin name runs left to right, so its end is on the right
        // and the dots need the larger x. An Arabic name ends on the left, so there they need the
        // smaller one.
        if (c.latin)
            EXPECT_GT(dotsAt, lastLetter);
        else
            EXPECT_LT(dotsAt, lastLetter);
    }
}

TEST(ContactFormatsTest, HighlightRunsNeverOverlapAndKeepCase)
{
    using Runs = std::vector<HighlightRun>;
    // The search goes on behind the end of a match, so "aaaa" matches at 0 and 2 but not at 1.
    // Matches that touch stay two runs and are not merged.
    EXPECT_EQ(ContactFormats::highlightRuns(QStringLiteral("aaaa"), QStringLiteral("aa")), (Runs{{"aa", true}, {"aa", true}}));
    // After the match at 0 a single "a" is left, too short for another one; it comes back as a
    // plain run, so the runs joined together still give the whole text.
    EXPECT_EQ(ContactFormats::highlightRuns(QStringLiteral("aaa"), QStringLiteral("aa")), (Runs{{"aa", true}, {"a", false}}));
    // Case is ignored in the comparison, but the runs are taken from the text and not from the
    // query: "BOB" yields "Bob" and "bob".
    EXPECT_EQ(ContactFormats::highlightRuns(QStringLiteral("Call Bob, bob"), QStringLiteral("BOB")),
              (Runs{{"Call ", false}, {"Bob", true}, {", ", false}, {"bob", true}}));
    // A query of one blank is searched for as it stands, not trimmed to nothing.
    EXPECT_EQ(ContactFormats::highlightRuns(QStringLiteral("a b"), QStringLiteral(" ")),
              (Runs{{"a", false}, {" ", true}, {"b", false}}));
    // An empty query would match at each position; it has to give the text back as one plain run
    // instead.
    EXPECT_EQ(ContactFormats::highlightRuns(QStringLiteral("x"), QString()), (Runs{{"x", false}}));
}

TEST(ContactFormatsTest, CardTextsAndTimes)
{
    // The value is present over total, and the late one is not added to the present: 2 and 1 of 3
    // read 2/3, not 3/3.
    EXPECT_EQ(ContactFormats::attendanceValue({{"present", 2}, {"late", 1}, {"total", 3}}), QStringLiteral("2/3"));
    // A total of zero gives a dash, not "0/0"; the map also has no "present" entry here, so a
    // missing key must be accepted.
    EXPECT_EQ(ContactFormats::attendanceValue({{"total", 0}}), QStringLiteral("—"));
    const QDate march(2026, 3, 10);
    // The count picks the wording: 3 takes the plural, 1 the singular, and 0 drops the bullet and
    // the count and leaves the month alone.
    EXPECT_EQ(ContactFormats::attendanceSubtitle(march, 3, false), QStringLiteral("Mar • 3 events"));
    EXPECT_EQ(ContactFormats::attendanceSubtitle(march, 1, false), QStringLiteral("Mar • 1 event"));
    EXPECT_EQ(ContactFormats::attendanceSubtitle(march, 0, false), QStringLiteral("Mar"));
    EXPECT_TRUE(ContactFormats::attendanceSubtitle(march, 3, true).contains(QStringLiteral("مارس")));
    EXPECT_EQ(ContactFormats::taskDateTime(QDateTime(QDate(2026, 3, 5), QTime(14, 5)), false), QStringLiteral("05/03/2026 at 14:05"));
    // Date and time are each wrapped in U+2066 and U+2069, a left-to-right isolate, so that the
    // Arabic around them cannot reorder their digits and separators.
    EXPECT_EQ(ContactFormats::taskDateTime(QDateTime(QDate(2026, 3, 5), QTime(14, 5)), true),
              QStringLiteral("\u206605/03/2026\u2069 في \u206614:05\u2069"));
    // The two cards use different patterns. The note card leaves day and month unpadded but pads
    // the hour, 5/3/2025 09:07; the side panel names the month and counts twelve hours, so 21:07
    // becomes 9:07 PM.
    EXPECT_EQ(ContactFormats::noteCardTime(QDateTime(QDate(2025, 3, 5), QTime(9, 7))), QStringLiteral("5/3/2025 09:07"));
    EXPECT_EQ(ContactFormats::sidePanelTime(QDateTime(QDate(2025, 3, 5), QTime(21, 7))), QStringLiteral("Mar 5, 9:07 PM"));
    // The number is what lies beyond the first three entries: 4 gives +1 and 5 gives +2, while 3
    // leaves nothing to add and the text is empty.
    EXPECT_EQ(ContactFormats::viewAllText(3, false), QString());
    EXPECT_EQ(ContactFormats::viewAllText(4, false), QStringLiteral("View All (+1)"));
    EXPECT_EQ(ContactFormats::viewAllText(5, false), QStringLiteral("View All (+2)"));
    EXPECT_EQ(ContactFormats::viewAllText(5, true), QStringLiteral("عرض الكل (\u2066+2\u2069)"));
    // The value is trimmed before it is tested, so blanks alone count as no value and give the
    // dash.
    EXPECT_EQ(ContactFormats::displayValue(QStringLiteral("   ")), QStringLiteral("-"));
    EXPECT_EQ(ContactFormats::displayValue(QStringLiteral(" a ")), QStringLiteral("a"));
}

TEST(AttachmentFilesTest, OpenedCopiesStayPrivateWhateverTheStoredName)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    // The stored name tries to climb two folders up, and the contents are a shell script, so both
    // the place and the missing execute bit matter below.
    const QString first = AttachmentFiles::writeForOpening("#!/bin/sh\n", QStringLiteral("../../x.sh"), root.path());
    const QString second = AttachmentFiles::writeForOpening("two", QStringLiteral("../../x.sh"), root.path());
    const QString folder = *AttachmentFiles::privateFolder(root.path());
    for (const QString& path : {first, second}) {
        // Canonical paths have ".." and symbolic links resolved, so the real place is compared.
        // The added slash keeps a sibling folder whose name merely begins the same from passing.
        EXPECT_TRUE(QFileInfo(path).canonicalFilePath().startsWith(QFileInfo(folder).canonicalFilePath() + QLatin1Char('/')))
            << path.toStdString();
        EXPECT_EQ(QFileInfo(path).fileName(), QStringLiteral("x.sh"));
        struct stat info {};
        ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
        // The mask 0777 drops the file type bits of st_mode. What remains is read and write for
        // the owner, with no execute bit for anyone.
        EXPECT_EQ(info.st_mode & 0777, 0600u);
    }
    // Two attachments with the same stored name go into different folders, so the second cannot
    // replace the first while that may still be open.
    EXPECT_NE(QFileInfo(first).absolutePath(), QFileInfo(second).absolutePath());
    QFile f(first);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Read after the second write, so it also shows that the first copy was left as it was.
    EXPECT_EQ(f.readAll(), QByteArray("#!/bin/sh\n"));
    struct stat dir {};
    ASSERT_EQ(::stat(QFile::encodeName(folder).constData(), &dir), 0);
    // A folder needs the execute bit to be entered, hence 0700 here where the files have 0600.
    EXPECT_EQ(dir.st_mode & 0777, 0700u);
    // A backslash counts as a separator too, although a POSIX file system would take it as part of
    // the name.
    EXPECT_EQ(AttachmentFiles::safeFileName(QStringLiteral("..\\..\\evil.bat")), QStringLiteral("evil.bat"));
    // Nothing usable is left of this name, and an empty result would name the folder itself, so a
    // fixed name stands in.
    EXPECT_EQ(AttachmentFiles::safeFileName(QStringLiteral("../..")), QStringLiteral("attachment"));
    // The leading dot goes, so the copy is not a hidden file.
    EXPECT_EQ(AttachmentFiles::safeFileName(QStringLiteral(".bashrc")), QStringLiteral("bashrc"));
}

// A saved copy (the user chose where) is private too, new or written over.
TEST(AttachmentFilesTest, ASavedCopyIsPrivateWhateverTheUmask)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString path = QDir(root.path()).filePath(QStringLiteral("invoice.pdf"));
    // The first round creates the file and the second writes over it; the mode is checked after
    // each, since replacing an existing file is a case of its own.
    for (const QByteArray& contents : {QByteArray("first"), QByteArray("second")}) {
        AttachmentFiles::writeTo(path, contents);
        struct stat info {};
        ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0600u) << contents.constData();
    }
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("second"));
}

// A long stored name is cut to a name the file system takes, by its bytes
// and never inside a character, keeping its extension: 200 Arabic letters
// were 400 bytes, and opening such an attachment failed.
TEST(AttachmentFilesTest, ALongNameIsCutToAFileNameThatOpensWithItsExtension)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    // Each stored name is over the limit in UTF-8 bytes: 300 + 4 = 304, 200 * 2 + 5 = 405, 120 * 4
    // + 4 = 484 and 250 * 2 = 500.
    const struct {
        const char* what;
        QString stored;
        QString suffix;
    } cases[] = {
        {"latin", QString(300, QLatin1Char('a')) + QStringLiteral(".pdf"), QStringLiteral(".pdf")},
        {"arabic", QString(200, QChar(0x0628)) + QStringLiteral(".docx"), QStringLiteral(".docx")},
        {"emoji", QString(QStringLiteral("\U0001F600")).repeated(120) + QStringLiteral(".png"), QStringLiteral(".png")},
        {"no extension", QString(250, QChar(0x0628)), QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString safe = AttachmentFiles::safeFileName(c.stored);
        // The extension is taken off the 200 bytes first. For ".docx" 195 are left, which hold 97
        // letters of two bytes, so the name has 194 + 5 = 199 bytes; for this reason the lower
        // bound is not 200.
        EXPECT_LE(safe.toUtf8().size(), 200);
        EXPECT_GE(safe.toUtf8().size(), 190) << "cut no shorter than it must be";
        // An emoji is two UTF-16 units. Half of one cannot be encoded and would come back as a
        // replacement character, so the round trip would differ.
        EXPECT_EQ(QString::fromUtf8(safe.toUtf8()), safe) << "no half of a character";
        // Without its extension the result must be the beginning of the stored name: cut at the
        // end, with nothing replaced.
        EXPECT_TRUE(c.stored.startsWith(safe.left(safe.size() - c.suffix.size())));
        if (!c.suffix.isEmpty()) EXPECT_TRUE(safe.endsWith(c.suffix));
        const QString opened = AttachmentFiles::writeForOpening("x", c.stored, root.path());
        // Opening must arrive at the same name as safeFileName, and the file must really exist
        // under it.
        EXPECT_EQ(QFileInfo(opened).fileName(), safe);
        EXPECT_TRUE(QFileInfo::exists(opened));
    }
    // Exactly 200 bytes is still within the limit and stays untouched.
    EXPECT_EQ(AttachmentFiles::safeFileName(QString(200, QLatin1Char('a'))), QString(200, QLatin1Char('a')));
}

// The details dialog shows the picture of an image only, within 200 pixels
// of height and with rounded corners; any other type shows its three rows.
TEST(ContactAttachmentDetails, OnlyAnImageShowsItsPictureWithRoundedCorners)
{
    // RGB32 has no transparency, so a transparent corner found later must come from the dialog's
    // rounding and not from the picture.
    QImage picture(120, 80, QImage::Format_RGB32);
    picture.fill(QColor(0x26, 0x80, 0xc2));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    // Type and contents must both fit: the same PNG bytes under a PDF type show no picture, nor
    // does plain text under an image type.
    const struct {
        const char* what;
        QByteArray contents;
        const char* type;
        bool shown;
    } cases[] = {
        {"image", png, "image/png", true},
        {"not an image type", png, "application/pdf", false},
        {"contents no image", QByteArray("not a picture"), "image/png", false},
    };
    QWidget window;
    window.resize(800, 600);
    window.show();
    auto prompts = std::make_shared<ScriptedContactPrompts>();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QDialog* dialog = AttachmentDialogs::showDetails(
            &window, prompts, AttachmentInfo{QStringLiteral("shelf.png"), c.contents, QString::fromLatin1(c.type), {}});
        ASSERT_TRUE(dialog);
        // The label is looked up by object name; in two of the three cases finding none is the
        // expected result, so this is no assertion.
        auto* shown = dialog->findChild<QLabel*>(QStringLiteral("attachmentImage"));
        EXPECT_EQ(shown != nullptr, c.shown);
        if (shown) {
            const QImage face = shown->pixmap().toImage();
            EXPECT_LE(face.height(), 200);
            EXPECT_EQ(qAlpha(face.pixel(0, 0)), 0) << "outside the rounded corner";
            EXPECT_EQ(qAlpha(face.pixel(face.width() - 1, face.height() - 1)), 0);
            // PNG loses nothing, so the middle must have exactly the filled colour.
            EXPECT_EQ(face.pixelColor(face.width() / 2, face.height() / 2), QColor(0x26, 0x80, 0xc2));
        }
        dialog->close();
        delete dialog;
    }
}

// Under the program's style the details dialog's three actions stand in one
// height: Open is the filled button, as tall as the outlined Download.
TEST(ContactAttachmentDetails, TheActionsShareOneHeightAndOpenIsFilled)
{
    TempPreferences preferences;
    qApp->setStyleSheet(ThemeStyleSheet::build(AppTheme::current()));
    // Runs when the test is left early by a failed assertion too, so later tests do not inherit
    // the style sheet.
    const auto plain = qScopeGuard([] { qApp->setStyleSheet(QString()); });
    QWidget window;
    window.resize(800, 600);
    window.show();
    QDialog* dialog = AttachmentDialogs::showDetails(&window, std::make_shared<ScriptedContactPrompts>(),
                                                     AttachmentInfo{QStringLiteral("contract.pdf"), QByteArray(45, 'p'),
                                                                    QStringLiteral("application/pdf"), {}});
    ASSERT_TRUE(dialog);
    // The heights mean something only once the window is laid out and on screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    auto* open = dialog->findChild<QPushButton*>(QStringLiteral("openAttachment"));
    auto* download = dialog->findChild<QPushButton*>(QStringLiteral("downloadAttachment"));
    ASSERT_TRUE(open && download);
    EXPECT_EQ(open->height(), download->height());
    // The grabbed image is in device pixels, so the point is multiplied by the ratio: at 2, (6,
    // 18) becomes (12, 36). Six pixels from the left edge is meant to hit the fill and not the
    // text.
    const QImage face = open->grab().toImage();
    EXPECT_EQ(face.pixelColor(QPointF(QPointF(6, open->height() / 2.0) * face.devicePixelRatio()).toPoint()).rgb(),
              AppTheme::current().scheme.primary.rgb());
    dialog->close();
    delete dialog;
}

// A saved attachment is told by the success card for five seconds, in the
// page's language; its Show in Folder opens the file's folder, and a folder
// that cannot be opened says so.
TEST(ContactAttachmentSave, TheSavedCardStaysFiveSecondsAndShowsTheFolder)
{
    struct Case {
        const char* locale;
        const char* saved;
        const char* showInFolder;
        const char* folderFailed;
    };
    const Case cases[] = {
        {"en", "File saved successfully", "Show in Folder",
         "Could not open the folder. Please navigate to the file manually."},
        {"ar", "تم حفظ الملف بنجاح", "عرض في المجلد", "تعذر فتح المجلد. يرجى الانتقال إلى الملف يدوياً."},
    };
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    for (const Case& c : cases) {
        // Set before the window and the card are made, since their texts are compared in this
        // language.
        LocaleService::instance().setLocale(QString::fromLatin1(c.locale), false);
        for (const bool folderOpens : {true, false}) {
            QWidget window;
            window.resize(800, 600);
            window.show();
            auto prompts = std::make_shared<ScriptedContactPrompts>();
            // Locale and flag are part of the name, as in saved-en-1.pdf and saved-en-0.pdf, so no
            // round finds the file of an earlier one and passes on it.
            prompts->savePath = QDir(folder.path()).filePath(QStringLiteral("saved-%1-%2.pdf").arg(QLatin1String(c.locale)).arg(folderOpens));
            prompts->showInFolderSucceeds = folderOpens;
            AttachmentDialogs::downloadAttachment(&window, prompts, QByteArrayLiteral("%PDF-1.4"), QStringLiteral("invoice.pdf"));

            // Read back as soon as the call returns, so the saving has to be finished by then.
            QFile saved(prompts->savePath);
            ASSERT_TRUE(saved.open(QIODevice::ReadOnly)) << c.locale;
            EXPECT_EQ(saved.readAll(), QByteArrayLiteral("%PDF-1.4"));
            NotificationCard* card = EnhancedSnackBar::current();
            ASSERT_NE(card, nullptr) << c.locale;
            EXPECT_EQ(card->message(), QString::fromUtf8(c.saved));
            EXPECT_EQ(card->durationMs(), 5000) << c.locale;
            auto* action = card->findChild<QPushButton*>(QStringLiteral("notificationAction"));
            ASSERT_NE(action, nullptr) << c.locale;
            EXPECT_EQ(action->text(), QString::fromUtf8(c.showInFolder));
            EXPECT_FALSE(action->icon().isNull()) << c.locale << ": the button shows a folder";
            if (folderOpens) {
                // The card moves into place, and a picture taken earlier would show it on the way.
                // The 30000 ms are an upper bound; the wait ends once the card is at rest.
                ASSERT_TRUE(QTest::qWaitFor([card] { return card->pos() == card->restingPosition(); }, 30000));
                grabToPng(&window, QStringLiteral("contact_saved_card_%1").arg(QLatin1String(c.locale)));
            }
            action->click();
            // One request with the path of the file itself, not of its folder, is recorded whether
            // or not the folder opens.
            EXPECT_EQ(prompts->shownInFolder, QStringList{prompts->savePath});
            // Asked for anew, since the click may have removed or replaced the card that the older
            // pointer names.
            NotificationCard* after = EnhancedSnackBar::current();
            if (folderOpens) {
                EXPECT_EQ(after, nullptr) << c.locale << ": the card goes once the folder is shown";
            } else {
                ASSERT_NE(after, nullptr) << c.locale;
                EXPECT_EQ(after->message(), QString::fromUtf8(c.folderFailed));
            }
        }
    }
    LocaleService::instance().setLocale(QStringLiteral("en"), false);
}

}  // namespace
}  // namespace orvo::test
