// The note editor offscreen with real files: a picked image keeps only its
// base name and the extension as written, files at and over the 10 MiB
// bound, types by extension, names without contents, and Save's check.
#include "app/features/shared_contacts/widgets/student_note_dialog.h"
#include "app/l10n/locale_service.h"
#include "tests/support/screenshot.h"
#include "tests/support/try_wait.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QListWidget>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace orvo {
namespace {

// Files of an exact size are written to a temporary directory and handed to the dialog through
// addFiles, and the tests then read the outcome from draft(), which holds the note with parallel
// lists of names, types and data. The bytes are filler, as the expected types follow from the file
// names alone. Layout checks show the dialog first and let events run before they measure. Save is
// exercised through trySave, whose refusal can be read from errorText and from the dialog staying
// open.
QString writeFile(const QString& path, qint64 size)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(size, 'x'));
    return path;
}

class StudentNoteDialogTest : public ::testing::Test {
protected:
    // A fatal failure in SetUp keeps the test body from running, so no test writes files without a
    // valid directory. The directory is removed together with the fixture.
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QTemporaryDir dir;
};

TEST_F(StudentNoteDialogTest, PickedImageIsNamedByItsBaseNameWithTheTypeAsWritten)
{
    // QFile does not create missing folders, so "x" must exist before the file is written into it.
    ASSERT_TRUE(QDir(dir.path()).mkpath("x"));
    StudentNoteDialog dialog(QStringLiteral("Add Note"), NoteDraft{});
    // The second argument marks the files as picked images. Their type is then "image/" plus the
    // extension as written, so "image/JPG" here, where typeForName gives "image/jpeg" for the same
    // extension.
    dialog.addFiles({writeFile(dir.filePath("x/photo.JPG"), 10)}, true);
    const NoteDraft draft = dialog.draft();
    ASSERT_EQ(draft.names.size(), 1);
    EXPECT_EQ(draft.names.front(), "photo.JPG");
    EXPECT_EQ(draft.types.front(), "image/JPG");
}

TEST_F(StudentNoteDialogTest, FilesOverTheBoundAreSkippedAndTheRestKept)
{
    StudentNoteDialog dialog(QStringLiteral("Add Note"), NoteDraft{});
    dialog.show();
    // The bound is inclusive: a file of exactly kMaxBytes stays and one byte more is skipped,
    // without stopping the files after it. An empty file is a valid attachment.
    dialog.addFiles({writeFile(dir.filePath("a.PDF"), 3), writeFile(dir.filePath("big.bin"), StudentNoteDialog::kMaxBytes + 1),
                     writeFile(dir.filePath("edge.txt"), StudentNoteDialog::kMaxBytes), writeFile(dir.filePath("empty"), 0)});
    // The list shows its three rows whole, without a scroll bar.
    auto* list = dialog.findChild<QListWidget*>(QStringLiteral("attachmentList"));
    // The list lays out its rows only after the dialog is shown, so the scroll range is waited for
    // and not read at once.
    ORVO_TRY_VERIFY(list->verticalScrollBar()->maximum() == 0);
    EXPECT_LE(list->height(), StudentNoteDialog::kListMaxHeight);
    test::grabToPng(&dialog, QStringLiteral("student_note_dialog_files"));
    const NoteDraft draft = dialog.draft();
    EXPECT_EQ(draft.names, (QStringList{"a.PDF", "edge.txt", "empty"}));
    EXPECT_EQ(draft.types, (QStringList{"application/pdf", "text/plain", "application/octet-stream"}));
    // Removing a row must take the same index out of every list, or a name would end up with
    // another file's contents.
    dialog.removeAttachment(0);
    EXPECT_EQ(dialog.draft().names, (QStringList{"edge.txt", "empty"}));
    EXPECT_EQ(dialog.draft().data.size(), 2);
}

// The first file takes the room the empty list held: Save stays where it
// was (it moved 45 px down), and no row stands selected in the highlight.
TEST_F(StudentNoteDialogTest, TheFirstAttachmentLeavesSaveInPlace)
{
    StudentNoteDialog dialog(QStringLiteral("Add Note"), NoteDraft{});
    dialog.show();
    QPushButton* save = nullptr;
    // The button is found by its caption, so this test needs the English locale to be in force.
    for (auto* b : dialog.findChildren<QPushButton*>())
        if (b->text() == QLatin1String("Save")) save = b;
    ASSERT_TRUE(save);
    // Without this the position would be read before the pending layout is applied, and the
    // comparison below would mean little.
    QCoreApplication::processEvents();
    const QPoint before = save->mapTo(&dialog, QPoint(0, 0));
    auto* list = dialog.findChild<QListWidget*>(QStringLiteral("attachmentList"));
    EXPECT_TRUE(list->isVisible());
    EXPECT_TRUE(dialog.findChild<QLabel*>(QStringLiteral("noAttachments")));
    dialog.addFiles({writeFile(dir.filePath("a.pdf"), 3)});
    QCoreApplication::processEvents();
    EXPECT_EQ(save->mapTo(&dialog, QPoint(0, 0)), before);
    ASSERT_EQ(list->count(), 1);
    // A count of 1 would also hold if the placeholder were still the only row, so the row's widget
    // is checked as well.
    EXPECT_NE(list->itemWidget(list->item(0))->objectName(), QStringLiteral("noAttachments"));
    EXPECT_EQ(list->selectionMode(), QAbstractItemView::NoSelection);
    EXPECT_TRUE(list->selectedItems().isEmpty());
}

TEST_F(StudentNoteDialogTest, TypesByExtension)
{
    // The type goes by what follows the last dot, without regard to case, so "a.tar.xlsx" is a
    // spreadsheet. A name without a dot is taken whole: "pdf" is a known type and "README" is not.
    // Unknown extensions, "webp" among them, fall back to application/octet-stream.
    const std::vector<std::pair<const char*, const char*>> cases{
        {"scan.JPG", "image/jpeg"}, {"a.tar.xlsx", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"},
        {"pdf", "application/pdf"}, {"README", "application/octet-stream"}, {"a.webp", "application/octet-stream"}};
    for (const auto& [name, type] : cases) EXPECT_EQ(StudentNoteDialog::typeForName(name), type) << name;
}

TEST_F(StudentNoteDialogTest, StartsWithPairedAttachmentsAndRefusesABlankNote)
{
    // Names without contents cannot be paired, so both are dropped. Contents without types, as in
    // the next draft, are kept and get the fallback type.
    NoteDraft namesOnly{QStringLiteral("n"), {"a", "b"}, {}, {}};
    EXPECT_TRUE(StudentNoteDialog(QStringLiteral("Edit Note"), namesOnly).draft().names.isEmpty());

    NoteDraft untyped{QStringLiteral("  text  "), {"a", "b"}, {"1", "2"}, {}};
    StudentNoteDialog dialog(QStringLiteral("Edit Note"), untyped);
    EXPECT_EQ(dialog.draft().types, (QStringList{"application/octet-stream", "application/octet-stream"}));
    // draft() trims the note, so the blanks around the text never reach the caller.
    EXPECT_EQ(dialog.draft().note, "text");

    StudentNoteDialog blank(QStringLiteral("Add Note"), NoteDraft{QStringLiteral("   "), {}, {}, {}});
    blank.show();
    blank.trySave();
    EXPECT_EQ(blank.errorText(), "Note cannot be empty");
    // A refused save must leave the dialog open, so that the note can still be corrected.
    EXPECT_TRUE(blank.isVisible());
}

// On an Arabic page the editor speaks Arabic: labels, buttons, the hint and
// the blank-note error alike.
TEST_F(StudentNoteDialogTest, SpeaksTheLanguageOfThePage)
{
    struct Case {
        const char* locale;
        QStringList texts;
        const char* hint;
        const char* blankError;
    };
    const std::vector<Case> cases{
        {"en", {"Note", "Attachments", "Image", "Files", "Cancel", "Save"}, "Enter note content...", "Note cannot be empty"},
        {"ar", {"ملاحظة", "المرفقات", "صورة", "ملفات", "إلغاء", "حفظ"}, "أدخل محتوى الملاحظة...",
         "لا يمكن أن تكون الملاحظة فارغة"}};
    for (const Case& c : cases) {
        LocaleService::instance().setLocale(QString::fromLatin1(c.locale), false);
        // The dialog is built after the locale is set, since its captions follow the language in
        // force. The title "t" matches none of the expected texts.
        StudentNoteDialog dialog(QStringLiteral("t"), NoteDraft{});
        QStringList shown;
        for (const auto* label : dialog.findChildren<QLabel*>()) shown << label->text();
        for (const auto* button : dialog.findChildren<QPushButton*>()) shown << button->text();
        for (const QString& text : c.texts) EXPECT_TRUE(shown.contains(text)) << c.locale << ' ' << text.toStdString();
        // A placeholder belongs to the edit field and is neither a label nor a button text, so the
        // list collected above cannot contain it.
        EXPECT_EQ(dialog.findChild<QPlainTextEdit*>(QStringLiteral("noteText"))->placeholderText(), QString::fromUtf8(c.hint));
        dialog.show();
        dialog.trySave();
        EXPECT_EQ(dialog.errorText(), QString::fromUtf8(c.blankError)) << c.locale;
    }
    // English must be back in force for the tests that look for captions such as "Save".
    LocaleService::instance().setLocale(QStringLiteral("en"), false);
}

}  // namespace
}  // namespace orvo
