// The contact details page keeps what the user typed and reads in every
// theme: the business type of a business in any letter case, a note's
// spacing, markup-like text shown as typed, the back keys of its own route
// asking about changes, and its filled buttons in the light and dark theme.
#include "app/features/contacts/services/contact_notes_service.h"
#include "app/features/shared_contacts/widgets/attachment_dialogs.h"
#include "app/l10n/locale_service.h"
#include "app/theme/app_theme.h"
#include "app/theme/theme_style_sheet.h"
#include "app/widgets/navigator.h"
#include "app/widgets/theme_change.h"
#include "tests/features/contacts/widgets/contact_details_fixture.h"
#include "tests/support/readability.h"
#include "tests/support/try_wait.h"

#include "base/sqlite/connection.h"

#include <QApplication>
#include <QDialog>
#include <QImage>
#include <QPushButton>
#include <QScopeGuard>
#include <QTextDocument>

#include <algorithm>
#include <string>

namespace orvo::test {
namespace {

// Saving another field keeps the business type of a business, also one whose
// type was stored as "Business"; choosing "individual" drops it.
TEST_F(ContactDetailsPageTest, AnEditKeepsTheBusinessTypeOfABusinessInAnyCase)
{
    const struct {
        const char* storedType;
        const char* chosenType;
        std::optional<QString> businessType;
    } cases[] = {
        {"business", nullptr, QStringLiteral("Cafe")},
        {"Business", nullptr, QStringLiteral("Cafe")},
        {"Business", "individual", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.storedType) + " -> " + (c.chosenType ? c.chosenType : "unchanged"));
        Contact shop = stored("Shop");
        db->connection().execute("UPDATE contacts SET type = ?, business_type = 'Cafe' WHERE id = ?",
                                 {QString::fromLatin1(c.storedType), *shop.id});
        shop = *ds().contacts().loadContact(*shop.id);
        auto& p = open({shop}, 0);
        p.enableEditing();
        p.setText(ContactDetailsPage::emailField, QStringLiteral("shop@example.com"));
        if (c.chosenType) p.setSelectedType(QString::fromLatin1(c.chosenType));
        bool ok = false;
        p.saveContact([&ok](bool saved) { ok = saved; });
        ASSERT_TRUE(ok);
        const auto reread = ds().contacts().loadContact(*shop.id);
        EXPECT_EQ(reread->email, QStringLiteral("shop@example.com"));
        EXPECT_EQ(reread->businessType, c.businessType);
    }
}

// A note card shows the note's text as written, blanks and line breaks
// included, with or without a search that highlights part of it.
TEST_F(ContactDetailsPageTest, ANoteCardShowsItsTextAsWritten)
{
    const Contact rana = stored("Rana");
    const QString written = QStringLiteral("  Order:\n    2 x  flour\n    <b>10</b> x  sugar");
    ContactNotesService(*db).addNote(*rana.id, {}, QStringLiteral("x ") + written + QStringLiteral(" x"));
    auto& p = open({rana}, 0, 1100, 2);
    const QString stored = p.notesTab()->notes().front().note;
    for (const QString& query : {QString(), QStringLiteral("x"), QStringLiteral("  ")}) {
        SCOPED_TRACE(query.toStdString());
        p.notesTab()->setSearchQuery(query);
        QCoreApplication::processEvents();
        const QList<QLabel*> texts = p.notesTab()->findChildren<QLabel*>(QStringLiteral("noteText"));
        const auto shown = std::find_if(texts.begin(), texts.end(), [](QLabel* l) { return l->isVisible(); });
        ASSERT_NE(shown, texts.end());
        QTextDocument document;
        document.setHtml((*shown)->text());
        EXPECT_EQ(document.toPlainText().toStdString(), stored.toStdString());
    }
}

// What the user typed shows as typed, markup-like text included, in the
// wide and the narrow layout, viewing and editing.
TEST_F(ContactDetailsPageTest, TypedTextsShowAsTyped)
{
    Contact shop;
    shop.name = QStringLiteral("Rana <b>Haddad</b>");
    shop.company = QStringLiteral("A<i>B</i> Foods");
    shop.position = QStringLiteral("Buyer <br>East");
    shop.email = QStringLiteral("x<b>y@example.com");
    shop.id = ds().contacts().addContact(shop);
    // The text a label draws: its markup read as such when it takes it as rich text.
    const auto drawn = [](const QLabel* label) {
        if (label->textFormat() == Qt::PlainText ||
            (label->textFormat() == Qt::AutoText && !Qt::mightBeRichText(label->text())))
            return label->text();
        QTextDocument document;
        document.setHtml(label->text());
        return document.toPlainText();
    };
    const struct {
        int width;
        int tab;
        QStringList typed;
    } cases[] = {
        {1200, 0, {shop.name, *shop.company, *shop.email}},
        {800, 0, {shop.name, *shop.company, *shop.position, *shop.email}},
        {1200, 1, {*shop.company, *shop.position}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " / " + std::to_string(c.tab));
        auto& p = open({shop}, 0, c.width, c.tab);
        QStringList shown;
        for (const QLabel* label : p.findChildren<QLabel*>())
            if (label->isVisibleTo(&p)) shown << drawn(label);
        for (const QString& typed : c.typed) EXPECT_TRUE(shown.contains(typed)) << typed.toStdString();
        page.reset();
    }
}

// Opened as a route of its own (no close callback), the navigator's back
// keys run the page's back: with changes it asks first and stays on
// "Cancel", without changes it leaves at once.
TEST_F(ContactDetailsPageTest, BackKeysOfItsOwnRouteAskAboutChanges)
{
    const Contact rana = stored("Rana");
    const struct {
        QKeySequence key;
        bool changed;
        int depthAfter;
        int asked;
    } cases[] = {
        {QKeySequence(Qt::Key_Escape), true, 2, 1},
        {QKeySequence(Qt::ALT | Qt::Key_Left), true, 2, 1},
        {QKeySequence(Qt::Key_Escape), false, 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key.toString().toStdString() + (c.changed ? " changed" : " unchanged"));
        Navigator navigator;
        navigator.push(new QWidget);
        ContactDetailsOptions o;
        o.contact = rana;
        auto* details = new ContactDetailsPage(*db, std::move(o), prompts);
        navigator.push(details);
        navigator.resize(1200, 760);
        navigator.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&navigator));
        details->enableEditing();
        if (c.changed) details->setText(ContactDetailsPage::emailField, QStringLiteral("new@example.com"));
        details->setFocus();
        prompts->asked.clear();
        prompts->unsavedAnswers = {ContactPrompts::Unsaved::cancel};
        QTest::keySequence(navigator.window(), c.key);
        ORVO_TRY_COMPARE(navigator.depth(), c.depthAfter);
        EXPECT_EQ(prompts->asked.size(), c.asked);
        if (c.changed) EXPECT_TRUE(details->isEditing());
    }
}

// The filled buttons, the top bar's "Edit" and "Save" and the attachment's
// "Open", read in the light and in the dark theme, whose primary is a light
// grey.
TEST_F(ContactDetailsPageTest, FilledButtonsReadInEveryTheme)
{
    const Contact rana = stored("Rana");
    const ThemeData theme = AppTheme::current();
    const QPalette palette = QApplication::palette();
    for (const AppThemeOption option : {AppThemeOption::lightOceanBlue, AppThemeOption::dark}) {
        SCOPED_TRACE(int(option));
        AppTheme::setCurrent(AppTheme::forOption(option));
        QApplication::setPalette(AppTheme::current().palette());
        qApp->setStyleSheet(ThemeStyleSheet::build(AppTheme::current()));
        auto& p = open({rana}, 0);
        QDialog* details = AttachmentDialogs::showDetails(&p, prompts, {QStringLiteral("a.pdf"), QByteArray(10, 'x'),
                                                                       QStringLiteral("application/pdf"), {}});
        QCoreApplication::processEvents();
        QPushButton* edit = p.findChild<QPushButton*>(QStringLiteral("editButton"));
        const QImage viewing = edit ? edit->grab().toImage() : QImage();
        p.enableEditing();
        QCoreApplication::processEvents();
        for (QPushButton* button : {edit, p.findChild<QPushButton*>(QStringLiteral("saveButton")),
                                    details->findChild<QPushButton*>(QStringLiteral("openAttachment"))}) {
            ASSERT_NE(button, nullptr);
            SCOPED_TRACE(button->text().toStdString());
            // Inside the rounded corners, where only the fill, the icon and the text are.
            const QImage image = button == edit ? viewing : button->grab().toImage();
            const QRect inner = QRect(QPoint(), image.size()).adjusted(8, 6, -8, -6);
            EXPECT_GE(textContrast(image, inner), 4.5);
        }
        details->close();
        page.reset();
    }
    qApp->setStyleSheet(QString());
    AppTheme::setCurrent(theme);
    QApplication::setPalette(palette);
}

// The attachment's rows stand on the dialog's own ground in every theme: in
// the dark one the scroll area painted a black band behind them.
TEST_F(ContactDetailsPageTest, TheAttachmentRowsStandOnTheDialogsGround)
{
    const ThemeData theme = AppTheme::current();
    const QPalette palette = QApplication::palette();
    QWidget window;
    window.resize(800, 600);
    window.show();
    for (const AppThemeOption option : {AppThemeOption::lightOceanBlue, AppThemeOption::dark}) {
        SCOPED_TRACE(int(option));
        AppTheme::setCurrent(AppTheme::forOption(option));
        QApplication::setPalette(AppTheme::current().palette());
        qApp->setStyleSheet(ThemeStyleSheet::build(AppTheme::current()));
        QDialog* details = AttachmentDialogs::showDetails(&window, prompts, {QStringLiteral("a.pdf"), QByteArray(10, 'x'),
                                                                            QStringLiteral("application/pdf"), {}});
        QCoreApplication::processEvents();
        auto* rows = details->findChild<QWidget*>(QStringLiteral("attachmentRows"));
        ASSERT_NE(rows, nullptr);
        const QImage shown = details->grab().toImage();
        // The far end of the rows, past their short values, beside the dialog's margin.
        const QPoint inside = rows->mapTo(details, QPoint(rows->width() - 3, rows->height() / 2));
        const QPoint margin(inside.x(), 3);
        EXPECT_EQ(shown.pixelColor(inside).name().toStdString(), shown.pixelColor(margin).name().toStdString());
        details->close();
        delete details;
    }
    qApp->setStyleSheet(QString());
    AppTheme::setCurrent(theme);
    QApplication::setPalette(palette);
}

// The rule above a preview's note stands in the border colour, as the
// header's line above it does, and both keep it when the theme is switched
// with the dialogs open (the preview's was the text colour).
TEST_F(ContactDetailsPageTest, TheAttachmentLinesTakeTheBorderColourOfEachTheme)
{
    const ThemeData theme = AppTheme::current();
    const QPalette palette = QApplication::palette();
    const QFont font = QApplication::font();
    const QString sheet = qApp->styleSheet();
    const auto restore = qScopeGuard([&] {
        qApp->setStyleSheet(sheet);
        QApplication::setPalette(palette);
        QApplication::setFont(font);
        AppTheme::setCurrent(theme);
    });
    ThemeChange::apply(AppTheme::lightTheme());
    QWidget window;
    window.resize(800, 600);
    window.show();
    QDialog* grid = AttachmentDialogs::showAll(&window, prompts, {{QStringLiteral("a.pdf"), QByteArray(10, 'x'),
                                                                   QStringLiteral("application/pdf"), QStringLiteral("Invoice")}});
    auto* tile = grid->findChild<QPushButton*>(QStringLiteral("attachmentTile"));
    ASSERT_NE(tile, nullptr);
    tile->click();
    auto* preview = grid->findChild<QDialog*>(QStringLiteral("attachmentPreviewDialog"));
    ASSERT_NE(preview, nullptr);
    const auto ink = [](QFrame* line) {
        if (!line) return QString();
        const QImage shot = line->grab().toImage();
        return shot.pixelColor(shot.width() / 2, shot.height() / 2).name();
    };
    QFrame* noteLine = nullptr;
    for (QFrame* frame : preview->findChildren<QFrame*>())
        if (frame->frameShape() == QFrame::HLine) noteLine = frame;
    QFrame* headerLine = grid->findChild<QFrame*>(QStringLiteral("attachmentsHeaderLine"));
    for (const ThemeData& shown : {AppTheme::lightTheme(), AppTheme::darkTheme()}) {
        ThemeChange::apply(shown);
        SCOPED_TRACE(shown.isDark() ? "dark" : "light");
        QCoreApplication::processEvents();
        EXPECT_EQ(ink(noteLine).toStdString(), shown.colors.border.name().toStdString());
        EXPECT_EQ(ink(headerLine).toStdString(), shown.colors.border.name().toStdString());
    }
    preview->close();
    grid->close();
}

// Editing a note writes its attachments only when the editor changed them: a
// stored attachment the editor could not read (its contents broken) stays
// through an edit of the text, where it was dropped without a trace.
TEST_F(ContactDetailsPageTest, EditingANotesTextKeepsTheAttachmentsTheEditorCouldNotRead)
{
    const Contact rana = stored("Rana");
    struct Case {
        const char* what;
        bool broken;  // the second attachment's stored contents are not Base64
        std::function<void(NoteDraft&)> edit;
        QStringList storedNames;
    };
    const Case cases[] = {
        {"text only", false, [](NoteDraft&) {}, {"a.txt", "b.txt"}},
        {"text only, one unreadable", true, [](NoteDraft&) {}, {"a.txt", "b.txt"}},
        {"one added", false,
         [](NoteDraft& d) {
             d.names << QStringLiteral("c.txt");
             d.data << QByteArray("ccc");
             d.types << QStringLiteral("text/plain");
         },
         {"a.txt", "b.txt", "c.txt"}},
        {"all removed, one unreadable", true,
         [](NoteDraft& d) {
             d.names.clear();
             d.data.clear();
             d.types.clear();
         },
         {}},
    };
    ContactNotesService notes(*db);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const qint64 id = notes.addNote(*rana.id, {}, QStringLiteral("Before"),
                                        {QStringList{"a.txt", "b.txt"}, QList<QByteArray>{"aaa", "bbb"},
                                         QStringList{"text/plain", "text/plain"}});
        if (c.broken)
            db->connection().execute("UPDATE contact_notes SET attachment_data = ? WHERE id = ?",
                                     {QStringLiteral("[\"YWFh\",\"!!not base64!!\"]"), id});
        const auto before = db->connection().query("SELECT attachment_data FROM contact_notes WHERE id = ?", {id});
        auto& p = open({rana}, 0, 1100, 2);
        const auto listed = p.notesTab()->notes();
        const auto note = std::find_if(listed.begin(), listed.end(), [id](const NoteListing& n) { return n.id == id; });
        ASSERT_NE(note, listed.end());
        prompts->noteEdit = [&c](const NoteDraft& given) {
            NoteDraft d = given;
            d.note = QStringLiteral("After");
            c.edit(d);
            return std::optional<NoteDraft>(d);
        };
        p.notesTab()->showEditNoteDialog(*note);
        const auto rows = db->connection().query(
            "SELECT note, attachment_names, attachment_data FROM contact_notes WHERE id = ?", {id});
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0].valueAt(0).text(), QStringLiteral("After"));
        const QStringList names = rows[0].valueAt(1).isNull()
                                      ? QStringList()
                                      : NoteAttachmentCodec::decodeTextArray(rows[0].valueAt(1).text()).value_or(QStringList{"?"});
        EXPECT_EQ(names.join(',').toStdString(), c.storedNames.join(',').toStdString());
        if (c.storedNames.size() == 2)
            EXPECT_EQ(rows[0].valueAt(2).text().toStdString(), before[0].valueAt(0).text().toStdString());
        page.reset();
    }
}

}  // namespace
}  // namespace orvo::test
