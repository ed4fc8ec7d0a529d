// The contact details page offscreen on a real business file: stepping with
// changes, Backspace through the till's key handlers, Save and Exit that
// fails, attendance figures, notes with search and attachments, the tasks
// dialog, and grabs of the wide, narrow, notes, attachments and Arabic views.
#include "app/data/data_service/contact_data_service.h"
#include "app/features/contacts/services/contact_notes_service.h"
#include "app/features/contacts/widgets/contact_details_page.h"
#include "app/features/contacts/widgets/contact_notes_tab.h"
#include "app/features/contacts/widgets/contact_tasks_dialog.h"
#include "app/features/shared_contacts/widgets/attachment_dialogs.h"
#include "app/l10n/app_localizations.h"
#include "app/pages/busy_spinner.h"
#include "app/l10n/locale_service.h"
#include "app/pages/page_registry.h"
#include "app/core/routes.h"
#include "app/widgets/material_icons.h"
#include "app/widgets/navigator.h"
#include "app/theme/app_theme.h"
#include "app/theme/theme_style_sheet.h"
#include "app/widgets/enhanced_snack_bar.h"
#include "app/widgets/notification_card.h"
#include "tests/features/contacts/widgets/contact_details_fixture.h"
#include "tests/support/readability.h"
#include "tests/support/screenshot.h"
#include "tests/support/temp_preferences.h"

#include "base/sqlite/connection.h"

#include <QBuffer>
#include <QDialog>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace orvo::test {
namespace {

TEST_F(ContactDetailsPageTest, NextWithAChangeAsksAndDiscardStaysOnTheContact)
{
    const std::vector<Contact> all{stored("Rana"), stored("Sami"), stored("Lina")};
    auto& p = open(all, 0);
    EXPECT_EQ(p.positionText(), QStringLiteral("1 / 3"));
    p.enableEditing();
    p.setText(ContactDetailsPage::emailField, QStringLiteral("new@example.com"));
    prompts->discardAnswers = {true};
    p.navigateToNext();
    EXPECT_EQ(prompts->asked, QStringList{"discard"});
    EXPECT_EQ(p.currentContact().name, QStringLiteral("Rana"));
    EXPECT_FALSE(p.isEditing());
    EXPECT_EQ(p.text(ContactDetailsPage::emailField), QStringLiteral("rana@example.com"));
    p.navigateToNext();
    EXPECT_EQ(p.currentContact().name, QStringLiteral("Sami"));
    EXPECT_EQ(p.positionText(), QStringLiteral("2 / 3"));

    // Typing and restoring the same text is no change: Next moves at once.
    p.enableEditing();
    p.setText(ContactDetailsPage::nameField, QStringLiteral("Samix"));
    p.setText(ContactDetailsPage::nameField, QStringLiteral("Sami"));
    p.navigateToNext();
    EXPECT_EQ(p.currentContact().name, QStringLiteral("Lina"));
    EXPECT_EQ(prompts->asked.size(), 1);
}

// Loads started for a contact that is no longer shown are dropped.
TEST_F(ContactDetailsPageTest, LoadsOfTheContactLeftBehindAreDropped)
{
    const Contact rana = stored("Rana");
    const Contact sami = stored("Sami");
    ContactNotesService(*db).addNote(*rana.id, {}, QStringLiteral("only Rana's"));
    ContactDetailsOptions o;
    o.contact = rana;
    o.contacts = std::vector<Contact>{rana, sami};
    o.currentIndex = 0;
    page = std::make_unique<ContactDetailsPage>(*db, std::move(o), prompts);
    page->navigateToNext();  // before any load of Rana ran
    settle();
    EXPECT_EQ(page->currentContact().name, QStringLiteral("Sami"));
    EXPECT_EQ(page->notesTab()->noteCount(), 0);
}

TEST_F(ContactDetailsPageTest, BackspaceLeavesOnlyOutsideTextFieldsAndWhileViewing)
{
    const std::vector<Contact> all{stored("Rana")};
    auto& p = open(all, 0);
    p.activateWindow();
    p.tabs()->setCurrentIndex(2);
    settle();
    p.notesTab()->searchBox()->setFocus();
    QTest::keyClick(p.notesTab()->searchBox(), Qt::Key_Backspace);
    QCoreApplication::processEvents();
    EXPECT_EQ(closed, 0);

    p.enableEditing();
    p.setFocus();
    QTest::keyClick(&p, Qt::Key_Backspace);
    QCoreApplication::processEvents();
    EXPECT_EQ(closed, 0);

    p.cancelEditing();
    p.setFocus();
    QTest::keyClick(&p, Qt::Key_Backspace);
    EXPECT_TRUE(QTest::qWaitFor([this] { return closed == 1; }));
}

TEST_F(ContactDetailsPageTest, SaveAndExitThatFailsStaysAndASavedEditReachesTheCaller)
{
    const Contact taken = stored("Taken", QStringLiteral("+961 70123456"));
    Contact mine = stored("Mine");
    auto& p = open({mine}, 0);
    p.enableEditing();
    p.setText(ContactDetailsPage::nameField, QStringLiteral("   "));
    prompts->unsavedAnswers = {ContactPrompts::Unsaved::save};
    p.handleBackPress();
    EXPECT_EQ(closed, 0);
    EXPECT_TRUE(p.isEditing());
    EXPECT_TRUE(lastMessage().contains(QStringLiteral("Name is required")));

    p.setText(ContactDetailsPage::nameField, QStringLiteral("  Mine Two "));
    p.setText(ContactDetailsPage::addressField, QStringLiteral(" Hamra St "));
    p.setText(ContactDetailsPage::businessTypeField, QStringLiteral("Retail"));
    prompts->unsavedAnswers = {ContactPrompts::Unsaved::save};
    p.handleBackPress();
    EXPECT_EQ(closed, 1);
    ASSERT_EQ(updated.size(), 1u);
    const auto reread = ds().contacts().loadContact(*mine.id);
    EXPECT_EQ(reread->name, QStringLiteral("Mine Two"));
    EXPECT_EQ(reread->address, QStringLiteral(" Hamra St "));
    EXPECT_EQ(reread->businessType, std::nullopt) << "an individual keeps no business type";
    (void)taken;
}

// A save writes only what the page changed: an e-mail and a group stored
// while it was open are kept, and stepping away and back shows the saved
// contact, not the list as it came.
TEST_F(ContactDetailsPageTest, ASaveKeepsWhatWasStoredMeanwhileAndSteppingBackShowsIt)
{
    db->connection().exec("INSERT INTO \"groups\" (id, name) VALUES (7, 'Morning')");
    const std::vector<Contact> all{stored("Rana"), stored("Sami")};
    auto& p = open(all, 0);
    Contact meanwhile = *ds().contacts().loadContact(*all[0].id);
    meanwhile.email = QStringLiteral("rana@new.example");
    meanwhile.groupId = 7;
    ds().contacts().updateContact(meanwhile);

    p.enableEditing();
    p.setText(ContactDetailsPage::nameField, QStringLiteral("Rana Two"));
    bool ok = false;
    p.saveContact([&ok](bool saved) { ok = saved; });
    ASSERT_TRUE(ok);
    const auto reread = ds().contacts().loadContact(*all[0].id);
    EXPECT_EQ(reread->name, QStringLiteral("Rana Two"));
    EXPECT_EQ(reread->email, QStringLiteral("rana@new.example"));
    EXPECT_EQ(reread->groupId, 7);
    ASSERT_EQ(updated.size(), 1u);
    EXPECT_EQ(updated[0].groupId, 7) << "the caller gets the contact as stored";

    p.navigateToNext();
    EXPECT_EQ(p.currentContact().name, QStringLiteral("Sami"));
    p.navigateToPrevious();
    EXPECT_EQ(p.currentContact().name, QStringLiteral("Rana Two"));
    EXPECT_EQ(p.text(ContactDetailsPage::emailField), QStringLiteral("rana@new.example"));
}

TEST_F(ContactDetailsPageTest, WideFrom900AndTheStatisticsCards)
{
    const Contact rana = stored("Rana");
    auto& c = db->connection();
    c.execute("INSERT INTO attendance_events (id, name) VALUES (1, 'Yoga'), (2, 'Swim'), (3, 'Run')");
    c.execute("INSERT INTO attendance_subjects (id, individual_contact_id) VALUES (10, ?)", {*rana.id});
    c.execute("INSERT INTO event_subject_links (event_id, subject_id) VALUES (1, 10), (2, 10), (3, 10)");
    // A record's day is stored as the day's start, as the check-in writes it (a later
    // hour of the month's last day lies past the month's range).
    const qint64 today = QDate::currentDate().startOfDay().toSecsSinceEpoch();
    // One record per event of the day: a second record of one event's day is a duplicate.
    qint64 event = 1;
    for (const char* status : {"present", "present", "late"})
        c.execute("INSERT INTO attendance_records (event_id, subject_id, attendance_date, status) VALUES (?, 10, ?, ?)",
                  {event++, today, QString::fromLatin1(status)});
    auto& p = open({rana}, 0, 900);
    EXPECT_TRUE(p.isWide());
    const QStringList texts = p.statCardTexts();
    EXPECT_EQ(texts[0], QStringLiteral("0"));
    EXPECT_EQ(texts[1], QStringLiteral("0 orders"));
    EXPECT_EQ(texts[4], QStringLiteral("2/3"));
    EXPECT_TRUE(texts[5].endsWith(QStringLiteral(" • 3 events")));
    EXPECT_TRUE(p.findChild<QWidget*>(QStringLiteral("profileCard")));
    grabToPng(&p, QStringLiteral("contact_details_wide"));
    p.resize(899, 760);
    QCoreApplication::processEvents();
    EXPECT_FALSE(p.isWide());
    EXPECT_TRUE(QTest::qWaitFor([&] { return p.findChild<QWidget*>(QStringLiteral("headerCard")) != nullptr; }));
    grabToPng(&p, QStringLiteral("contact_details_narrow"));
}

// The four statistics cards flow in rows of the room the tab has, wrapping
// when the page narrows and joining up again when it widens.
TEST_F(ContactDetailsPageTest, StatisticsCardsWrapToTheRoomOfTheTab)
{
    auto& p = open({stored("Rana")}, 0, 899);
    const auto cardRows = [&p] {
        QCoreApplication::processEvents();
        QWidget* tab = p.findChild<QWidget*>(QStringLiteral("statCard0"))->parentWidget()->parentWidget();
        QSet<int> tops;
        for (int i = 0; i < 4; ++i) {
            auto* card = p.findChild<QWidget*>(QStringLiteral("statCard%1").arg(i));
            const QRect place(card->mapTo(tab, QPoint(0, 0)), card->size());
            EXPECT_GE(place.left(), 0) << "card " << i;
            EXPECT_LE(place.right(), tab->width()) << "card " << i << " is cut";
            tops.insert(place.top());
        }
        return int(tops.size());
    };
    const struct {
        int width;
        int rows;
    } cases[] = {{899, 1}, {520, 2}, {899, 1}, {1400, 1}};
    for (const auto& c : cases) {
        p.resize(c.width, 760);
        EXPECT_EQ(cardRows(), c.rows) << "at " << c.width;
    }
}

// The profile's sync badge says where the contact stands with the server:
// pulled or pushed and unchanged, pushed before and edited since (or with the
// server's id), or never sent; whatever the old server-id column holds.
TEST_F(ContactDetailsPageTest, TheSyncBadgeTellsWhetherTheServerHasTheContact)
{
    struct Case {
        const char* name;
        bool pushed;
        bool marked;
        bool remoteId;
        const char* badge;
    };
    const std::vector<Case> cases{
        {"Pulled", true, false, false, "Synced"},
        {"Sent", true, true, false, "Synced"},
        {"Edited", false, true, false, "Changes not sent"},
        {"Legacy", false, false, true, "Changes not sent"},
        {"New", false, false, false, "Not on the server yet"},
    };
    auto& c = db->connection();
    for (const auto& k : cases) {
        Contact contact = stored(QString::fromLatin1(k.name));
        c.execute("UPDATE contacts SET is_pushed = ?, remote_id = ? WHERE id = ?",
                  {qint64(k.pushed), k.remoteId ? sql::SqlValue(qint64(77)) : sql::SqlValue(), *contact.id});
        if (k.marked)
            c.execute("INSERT INTO sync_row_marks (table_name, row_id, mark) VALUES ('contacts', ?, 5)", {*contact.id});
        contact = *ContactDataService(*db).loadContact(*contact.id);
        auto& p = open({contact}, 0, 1200);
        auto* badge = p.findChild<QLabel*>(QStringLiteral("contactSyncBadge"));
        ASSERT_TRUE(badge) << k.name;
        EXPECT_EQ(badge->text(), QString::fromLatin1(k.badge)) << k.name;
    }
}

// The month's attendance takes in its whole last day, not only up to its
// midnight: an evening record of the last day counts, whatever day it is now.
TEST_F(ContactDetailsPageTest, AttendanceCountsTheWholeLastDayOfTheMonth)
{
    const Contact rana = stored("Rana");
    auto& c = db->connection();
    c.execute("INSERT INTO attendance_events (id, name) VALUES (1, 'Yoga')");
    c.execute("INSERT INTO attendance_subjects (id, individual_contact_id) VALUES (10, ?)", {*rana.id});
    c.execute("INSERT INTO event_subject_links (event_id, subject_id) VALUES (1, 10)");
    const QDate today = QDate::currentDate();
    const QDate last(today.year(), today.month(), today.daysInMonth());
    c.execute("INSERT INTO attendance_records (event_id, subject_id, attendance_date, status) VALUES (1, 10, ?, 'present')",
              {QDateTime(last, QTime(20, 0)).toSecsSinceEpoch()});
    auto& p = open({rana}, 0, 1200);
    EXPECT_EQ(p.statCardTexts()[4], QStringLiteral("1/1"));
}

// How many pixels of a tool button's icon, painted at the button's icon size,
// stray from the glyph drawn whole at that size (and how many it inks).
std::pair<int, int> strayFromWholeGlyph(QToolButton* button, char16_t glyph)
{
    const int side = button->iconSize().width();
    QImage shown(side, side, QImage::Format_ARGB32_Premultiplied);
    shown.fill(Qt::transparent);
    {
        QPainter painter(&shown);
        button->icon().paint(&painter, QRect(0, 0, side, side));
    }
    const QImage whole = MaterialIcons::pixmap(glyph, Qt::black, side).toImage();
    int ink = 0, astray = 0;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            const int a = qAlpha(whole.pixel(x, y)), b = qAlpha(shown.pixel(x, y));
            ink += a > 100 ? 1 : 0;
            astray += std::abs(a - b) > 100 ? 1 : 0;
        }
    return {astray, ink};
}

// The page's icon buttons show their whole glyph, in either direction: a
// theme-coloured glyph drawn larger than shown came out cut (the notes'
// pencil kept its lower end, the right-to-left back arrow lost a stroke).
TEST_F(ContactDetailsPageTest, TheIconButtonsShowTheirWholeGlyph)
{
    TempPreferences preferences;
    qApp->setStyleSheet(ThemeStyleSheet::build(AppTheme::current()));
    const auto restore = qScopeGuard([] {
        qApp->setStyleSheet(QString());
        LocaleService::instance().setLocale(QStringLiteral("en"), false);
        QGuiApplication::setLayoutDirection(Qt::LeftToRight);
    });
    const Contact rana = stored("Rana");
    const Contact sami = stored("Sami");
    ContactNotesService(*db).addNote(*rana.id, QStringLiteral("amal"), QStringLiteral("Call back on Monday."));
    for (const bool arabic : {false, true}) {
        LocaleService::instance().setLocale(arabic ? QStringLiteral("ar") : QStringLiteral("en"), false);
        QGuiApplication::setLayoutDirection(arabic ? Qt::RightToLeft : Qt::LeftToRight);
        auto& p = open({rana, sami}, 0, 1100, 2);
        ASSERT_EQ(p.notesTab()->noteCount(), 1);
        struct Case {
            const char* name;
            char16_t glyph;
        } cases[] = {{"editNote", 0xe3c9},       {"viewAttachments", 0xe413},
                     {"deleteNote", 0xe872},     {"backButton", char16_t(arabic ? 0xe5c8 : 0xe5c4)},
                     {"previousContact", char16_t(arabic ? 0xe5cc : 0xe5cb)},
                     {"nextContact", char16_t(arabic ? 0xe5cb : 0xe5cc)}};
        for (const Case& c : cases) {
            SCOPED_TRACE(QStringLiteral("%1 %2").arg(arabic ? "ar" : "en", c.name).toStdString());
            auto* button = p.findChild<QToolButton*>(QLatin1String(c.name));
            ASSERT_TRUE(button);
            const auto [astray, ink] = strayFromWholeGlyph(button, c.glyph);
            ASSERT_GT(ink, 0);
            EXPECT_LE(astray, ink / 10) << astray << " of " << ink << " pixels differ";
        }
        page.reset();
    }
}

TEST_F(ContactDetailsPageTest, NotesSearchAttachmentsAndAFailedDelete)
{
    const Contact rana = stored("Rana");
    ContactNotesService notes(*db);
    QImage picture(120, 80, QImage::Format_RGB32);
    picture.fill(QColor(0x26, 0x80, 0xc2));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    notes.addNote(*rana.id, QStringLiteral("amal"), QStringLiteral("Called about the Bob order; bob wants delivery Friday."),
                  {QStringList{"shelf.png", "invoice-march-2026.pdf"}, QList<QByteArray>{png, QByteArray(2048, 'p')},
                   QStringList{"image/png", "application/pdf"}});
    notes.addNote(*rana.id, {}, QStringLiteral("Prefers calls after 5 pm."));
    auto& p = open({rana}, 0, 1100, 2);
    ContactNotesTab* tab = p.notesTab();
    ASSERT_EQ(tab->noteCount(), 2);
    tab->setSearchQuery(QStringLiteral("BOB"));
    EXPECT_EQ(tab->shownNotes().size(), 1u);
    QCoreApplication::processEvents();
    grabToPng(&p, QStringLiteral("contact_details_notes"));
    tab->setSearchQuery(QStringLiteral("amal"));
    EXPECT_EQ(tab->shownNotes().size(), 1u) << "found through its author";
    tab->setSearchQuery({});

    std::vector<AttachmentInfo> all;
    const auto loaded = notes.loadAttachments(tab->notes().back().id == 1 ? 1 : tab->notes().front().id, {});
    for (int i = 0; i < loaded.size(); ++i) all.push_back({loaded.names[i], loaded.data[i], loaded.types[i], QStringLiteral("Called about the Bob order; bob wants delivery Frid...")});
    QDialog* grid = AttachmentDialogs::showAll(&p, prompts, all);
    grid->resize(600, 500);
    QCoreApplication::processEvents();
    grabToPng(grid, QStringLiteral("contact_attachments_all"));
    QDialog* details = AttachmentDialogs::showDetails(&p, prompts, all.front());
    QCoreApplication::processEvents();
    grabToPng(details, QStringLiteral("contact_attachment_details"));
    details->findChild<QPushButton*>(QStringLiteral("openAttachment"))->click();
    ASSERT_EQ(prompts->opened.size(), 1);
    EXPECT_EQ(QFileInfo(prompts->opened[0]).fileName(), QStringLiteral("shelf.png"));
    grid->close();

    // A delete that fails says so instead of looking done.
    db->connection().execute("CREATE TRIGGER refuse BEFORE UPDATE ON contact_notes BEGIN SELECT RAISE(ABORT, 'locked'); END");
    prompts->confirmAnswers = {true};
    tab->deleteNote(tab->notes().front());
    EXPECT_TRUE(lastMessage().contains(QStringLiteral("Error deleting note")));
    EXPECT_EQ(tab->noteCount(), 2);
}

// The notes search reads Arabic as the contacts list does: with or without
// hamza, vowel marks and tatweel, heh for teh marbuta.
TEST_F(ContactDetailsPageTest, NotesSearchFindsArabicAsTyped)
{
    const Contact rana = stored("Rana");
    ContactNotesService notes(*db);
    notes.addNote(*rana.id, QStringLiteral("أمل"), QStringLiteral("اتصلت مدرسة النور بخصوص الطلب"));
    notes.addNote(*rana.id, {}, QStringLiteral("Prefers calls after 5 pm."));
    auto& p = open({rana}, 0, 1100, 2);
    ContactNotesTab* tab = p.notesTab();
    ASSERT_EQ(tab->noteCount(), 2);
    for (const QString& typed : {QStringLiteral("مدرسه"), QStringLiteral("امل"), QStringLiteral("مَدرسة")}) {
        tab->setSearchQuery(typed);
        EXPECT_EQ(tab->shownNotes().size(), 1u) << typed.toStdString();
    }
    tab->setSearchQuery(QStringLiteral("%"));
    EXPECT_TRUE(tab->shownNotes().empty());
}

// A tile names its file in at most two lines inside the tile, a long name
// cut with an ellipsis; the tab badges are round.
TEST_F(ContactDetailsPageTest, TileNamesStayInTwoLinesInsideTheirTileAndBadgesAreRound)
{
    QWidget window;
    window.resize(700, 500);
    struct Case {
        QString name;
        bool cut;
    };
    const std::vector<Case> cases{
        {QStringLiteral("quarterly_progress_report_for_the_spring_term_2026_final_version.pdf"), true},
        {QStringLiteral("notes of the parents meeting held in the main hall after the spring concert.pdf"), true},
        {QStringLiteral("notes.txt"), false},
    };
    std::vector<AttachmentInfo> all;
    for (const Case& c : cases) all.push_back({c.name, QByteArray("x"), QStringLiteral("application/pdf"), QStringLiteral("Note")});
    QDialog* grid = AttachmentDialogs::showAll(&window, prompts, all);
    QCoreApplication::processEvents();
    auto* tabs = grid->findChild<QTabWidget*>(QStringLiteral("attachmentTabs"));
    ASSERT_NE(tabs, nullptr);
    const QList<QLabel*> names = tabs->widget(0)->findChildren<QLabel*>(QStringLiteral("attachmentTileName"));
    ASSERT_EQ(names.size(), qsizetype(cases.size()));
    for (std::size_t i = 0; i < cases.size(); ++i) {
        QLabel* name = names[qsizetype(i)];
        SCOPED_TRACE(cases[i].name.toStdString());
        const QStringList lines = name->text().split(QLatin1Char('\n'));
        EXPECT_LE(lines.size(), 2);
        for (const QString& line : lines)
            EXPECT_LE(name->fontMetrics().horizontalAdvance(line), name->contentsRect().width()) << line.toStdString();
        EXPECT_EQ(name->text().endsWith(QChar(0x2026)), cases[i].cut);
        EXPECT_EQ(name->text().remove(QLatin1Char('\n')).remove(QLatin1Char(' ')).startsWith(cases[i].name.left(8).remove(QLatin1Char(' '))), true);
    }
    auto* badge = qobject_cast<QLabel*>(tabs->tabBar()->tabButton(0, QTabBar::RightSide));
    ASSERT_NE(badge, nullptr);
    // As the tab bar paints it: the bar's ground shows at the badge's corners.
    const QImage look = tabs->tabBar()->grab().toImage();
    const QRect at = badge->geometry();
    const QColor corner = look.pixelColor(at.topLeft());
    const QColor middle = look.pixelColor(at.center().x(), at.top() + 2);
    EXPECT_EQ(middle.name(), AppTheme::current().scheme.primary.name());
    EXPECT_NE(corner.name(), middle.name()) << "the badge's corners are rounded off";
    grid->close();
}

// The all-attachments tabs carry their counts as badges (none on an empty
// tab), a picture fills its tile, and a preview taller than the window
// scrolls inside it.
TEST_F(ContactDetailsPageTest, AttachmentTabsCountInBadgesAndATallPreviewScrolls)
{
    QWidget window;
    window.resize(700, 420);
    QImage picture(360, 200, QImage::Format_RGB32);
    picture.fill(QColor(0x26, 0x80, 0xc2));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    const QString longName = QStringLiteral("a-very-long-file-name ").repeated(12) + QStringLiteral(".png");
    std::vector<AttachmentInfo> all{{longName, png, QStringLiteral("image/png"), QStringLiteral("Shelf photo")},
                                    {QStringLiteral("scan.png"), png, QStringLiteral("image/png"), QStringLiteral("Scan")}};
    QDialog* grid = AttachmentDialogs::showAll(&window, prompts, all);
    auto* tabs = grid->findChild<QTabWidget*>(QStringLiteral("attachmentTabs"));
    ASSERT_NE(tabs, nullptr);
    const std::vector<QString> counts{QStringLiteral("2"), QStringLiteral("2"), QString()};
    for (int i = 0; i < tabs->count(); ++i) {
        auto* badge = qobject_cast<QLabel*>(tabs->tabBar()->tabButton(i, QTabBar::RightSide));
        EXPECT_EQ(badge ? badge->text() : QString(), counts[size_t(i)]) << "tab " << i;
        EXPECT_FALSE(tabs->tabText(i).contains(QLatin1Char('('))) << "the count is a badge, not text";
    }
    EXPECT_NE(grid->findChild<QFrame*>(QStringLiteral("attachmentsHeaderLine")), nullptr);
    // A picture fills its tile's face down to the name's line, cut to it.
    QCoreApplication::processEvents();
    int faces = 0;
    for (auto* face : grid->findChildren<QLabel*>(QStringLiteral("attachmentTileFace"))) {
        if (!face->isVisible()) continue;
        ++faces;
        EXPECT_EQ(face->pixmap().deviceIndependentSize().toSize(), face->size());
    }
    EXPECT_EQ(faces, 2);

    QDialog* preview = AttachmentDialogs::showDetails(grid, prompts, all.front());
    preview->show();
    QCoreApplication::processEvents();
    auto* area = preview->findChild<QScrollArea*>(QStringLiteral("attachmentContent"));
    ASSERT_NE(area, nullptr);
    EXPECT_LE(preview->height(), window.height()) << "the dialog stays within the window";
    EXPECT_GT(area->verticalScrollBar()->maximum(), 0) << "the rest of its rows scroll";
    grabToPng(grid, QStringLiteral("contact_attachments_badges"));
    grabToPng(preview, QStringLiteral("contact_attachment_preview_scrolls"));
    preview->close();
    grid->close();
}

// The table keeps one link per task and contact, so each open task linked to
// the contact is one card; closed ones are left out.
TEST_F(ContactDetailsPageTest, TasksDialogListsEachOpenLinkAndTheDate)
{
    const Contact rana = stored("Rana");
    auto& c = db->connection();
    const qint64 when = QDateTime(QDate(2026, 3, 5), QTime(14, 5)).toSecsSinceEpoch();
    c.execute("INSERT INTO tasks (id, title, description, task_date_time, color, priority, updated_at) "
              "VALUES (1, 'Deliver crates', '', ?, 4283215696, 'High', 0), (2, 'Call back', '', ?, 4283215696, NULL, 0), "
              "(3, 'Done', '', ?, 4283215696, NULL, 0)", {when, when, when});
    c.execute("UPDATE tasks SET is_completed = 1 WHERE id = 3");
    c.execute("INSERT INTO task_contacts (task_id, contact_id) VALUES (1, ?), (2, ?), (3, ?)", {*rana.id, *rana.id, *rana.id});
    // The date in the program's language, and the forward chevrons of the
    // task cards and of the statistics cards pointing the way it reads.
    const struct {
        const char* locale;
        Qt::LayoutDirection direction;
        QString when;
        int chevron;
    } cases[] = {
        {"en", Qt::LeftToRight, QStringLiteral("05/03/2026 at 14:05"), 0xe5cc},
        {"ar", Qt::RightToLeft, QStringLiteral("\u206605/03/2026\u2069 في \u206614:05\u2069"), 0xe5cb},
    };
    for (const auto& l : cases) {
        SCOPED_TRACE(l.locale);
        LocaleService::instance().setLocale(QString::fromLatin1(l.locale), false);
        QGuiApplication::setLayoutDirection(l.direction);
        auto& p = open({rana}, 0);
        for (auto* chevron : p.findChildren<QLabel*>(QStringLiteral("statChevron")))
            EXPECT_EQ(chevron->property("glyph").toInt(), l.chevron);
        ContactTasksDialog* dialog = ContactTasksDialog::open(&p, *db, rana, true, {});
        ASSERT_TRUE(dialog);
        const auto cards = dialog->findChildren<QPushButton*>(QStringLiteral("taskCard"));
        EXPECT_EQ(cards.size(), 2);
        EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("taskWhen"))->text(), l.when);
        EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("priorityBadge"))->text(), QStringLiteral("HIGH"));
        EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("taskChevron"))->property("glyph").toInt(), l.chevron);
        dialog->close();
        // The contacts page's copy: "Open Tasks" in English in both languages.
        // Its title and the Latin task titles start at the reading start.
        dialog = ContactTasksDialog::open(&p, *db, rana, false, {});
        ASSERT_TRUE(dialog);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
        const auto titles = dialog->findChildren<QLabel*>(QStringLiteral("taskTitle"));
        ASSERT_EQ(titles.size(), 2);
        QList<QLabel*> shown{dialog->findChild<QLabel*>(QStringLiteral("tasksTitle"))};
        shown << titles;
        for (QLabel* label : shown) {
            ASSERT_TRUE(label);
            SCOPED_TRACE(label->text().toStdString());
            const QImage face = label->grab().toImage();
            const QRgb ground = face.pixel(face.width() / 2, 0);
            qint64 sum = 0, inked = 0;
            for (int y = 0; y < face.height(); ++y)
                for (int x = 0; x < face.width(); ++x)
                    if (face.pixel(x, y) != ground) sum += x, ++inked;
            ASSERT_GT(inked, 0);
            EXPECT_EQ(sum / inked > face.width() / 2, l.direction == Qt::RightToLeft) << sum / inked << " of " << face.width();
        }
        dialog->close();
        page.reset();
    }
    QGuiApplication::setLayoutDirection(Qt::LeftToRight);
    LocaleService::instance().setLocale(QStringLiteral("en"), false);
}

// The opener's figures are read again once the task page has gone, so what
// was done there shows; not while it is still open.
TEST_F(ContactDetailsPageTest, ATaskOpenedFromTheListReloadsItsOpenerWhenItGoes)
{
    const Contact rana = stored("Rana");
    auto& c = db->connection();
    c.execute("INSERT INTO tasks (id, title, description, task_date_time, color, updated_at) "
              "VALUES (1, 'Deliver crates', '', 0, 4283215696, 0)");
    c.execute("INSERT INTO task_contacts (task_id, contact_id) VALUES (1, ?)", {*rana.id});
    orvo::routes::TaskDetailsArgs opened;
    ASSERT_TRUE(PageRegistry::registerPage(orvo::routes::taskDetails, [&opened](const orvo::routes::TaskDetailsArgs& arguments) {
        opened = arguments;
        return new QWidget;
    }));
    Navigator navigator;
    auto* opener = new QWidget;
    navigator.push(opener);
    navigator.show();
    int reloads = 0;
    ContactTasksDialog* dialog = ContactTasksDialog::open(opener, *db, rana, true, [&reloads] { ++reloads; });
    ASSERT_TRUE(dialog);
    QPointer<ContactTasksDialog> guard(dialog);
    dialog->findChild<QPushButton*>(QStringLiteral("taskCard"))->click();
    EXPECT_TRUE(QTest::qWaitFor([&] { return guard.isNull() || !guard->isVisible(); }));
    EXPECT_EQ(opened.taskId, 1);
    EXPECT_EQ(navigator.depth(), 2);
    EXPECT_EQ(reloads, 0);
    navigator.pop();
    EXPECT_EQ(reloads, 1);
    PageRegistry::unregisterPage(orvo::routes::taskDetails);
}

// While the notes load, the tab shows a progress indicator where the notes
// go; when the load ends it is gone.
TEST_F(ContactDetailsPageTest, NotesShowProgressWhileTheyLoad)
{
    const Contact rana = stored("Rana");
    ContactDetailsOptions o;
    o.contact = rana;
    o.contacts = {rana};
    page = std::make_unique<ContactDetailsPage>(*db, std::move(o), prompts);
    page->show();
    auto* tab = page->notesTab();
    // A rebuilt body lets its old widgets go later: look for a shown one.
    auto progressShown = [&] {
        for (auto* wait : tab->findChildren<BusySpinner*>(QStringLiteral("notesLoading")))
            if (wait->isVisibleTo(tab)) return true;
        return false;
    };
    ASSERT_TRUE(tab->isLoading());
    EXPECT_TRUE(progressShown());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !tab->isLoading(); }));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(progressShown());
}

// While editing, the camera badge sits on the avatar's lower trailing edge,
// in the profile card and in the narrow header card, in both directions; it
// is gone while viewing.
// Under the program's style the top bar keeps its height when editing
// begins: Cancel is as tall as Save, and the position chip keeps its size.
TEST_F(ContactDetailsPageTest, TheTopBarKeepsItsHeightWhenEditingBegins)
{
    TempPreferences preferences;
    qApp->setStyleSheet(ThemeStyleSheet::build(AppTheme::current()));
    const auto restore = qScopeGuard([] { qApp->setStyleSheet(QString()); });
    const std::vector<Contact> two{stored("Rana"), stored("Sami")};
    auto& p = open(two, 0);
    auto* chip = p.findChild<QLabel*>(QStringLiteral("positionChip"));
    auto* edit = p.findChild<QPushButton*>(QStringLiteral("editButton"));
    ASSERT_TRUE(chip && edit);
    QWidget* bar = chip->parentWidget();
    QCoreApplication::processEvents();
    const int barHeight = bar->height(), chipHeight = chip->height();
    p.enableEditing();
    QPushButton* cancel = nullptr;
    for (auto* b : bar->findChildren<QPushButton*>())
        if (b->text() == QStringLiteral("Cancel")) cancel = b;
    auto* save = p.findChild<QPushButton*>(QStringLiteral("saveButton"));
    ASSERT_TRUE(cancel && save);
    ASSERT_TRUE(QTest::qWaitFor([&] { return cancel->isVisible() && save->isVisible(); }));
    QCoreApplication::processEvents();
    EXPECT_EQ(bar->height(), barHeight);
    EXPECT_EQ(chip->height(), chipHeight);
    EXPECT_LE(cancel->height(), save->height());
}

TEST_F(ContactDetailsPageTest, TheCameraBadgeSitsOnTheAvatarWhileEditing)
{
    const Contact rana = stored("Rana");
    for (const bool arabic : {false, true}) {
        LocaleService::instance().setLocale(arabic ? QStringLiteral("ar") : QStringLiteral("en"), false);
        for (const int width : {1200, 800}) {
            SCOPED_TRACE(QStringLiteral("%1 %2").arg(arabic ? "ar" : "en").arg(width).toStdString());
            auto& p = open({rana}, 0, width);
            EXPECT_EQ(p.findChild<QWidget*>(QStringLiteral("avatarBadge")), nullptr);
            p.enableEditing();
            QWidget* badge = nullptr;
            EXPECT_TRUE(QTest::qWaitFor([&] { return (badge = p.findChild<QWidget*>(QStringLiteral("avatarBadge"))) != nullptr; }));
            ASSERT_NE(badge, nullptr);
            const QWidget* avatar = badge->parentWidget();
            const QRect on = badge->geometry();
            EXPECT_TRUE(avatar->rect().contains(on)) << on.x() << "," << on.y();
            EXPECT_GT(on.center().y(), avatar->height() / 2);
            const bool trailing = arabic ? on.center().x() < avatar->width() / 2 : on.center().x() > avatar->width() / 2;
            EXPECT_TRUE(trailing) << on.x();
            page.reset();
        }
    }
    LocaleService::instance().setLocale(QStringLiteral("en"), false);
}

TEST_F(ContactDetailsPageTest, ArabicDetails)
{
    AppLocalizations::setActiveLocale(QStringLiteral("ar"));
    LocaleService::instance().setLocale(QStringLiteral("ar"), false);
    const Contact rana = stored("رنا حداد", QStringLiteral("+961 70123456"));
    db->connection().execute(
        "INSERT INTO students (first_name, last_name, date_of_birth, parent_name, parent_phone, emergency_contact_name, "
        "emergency_contact_phone, contact_id, updated_at) VALUES ('Lina', 'Haddad', 0, 'p', '1', 'e', '2', ?, 0)",
        {*rana.id});
    auto& p = open({rana, stored("Sami")}, 0, 1200);
    EXPECT_EQ(p.layoutDirection(), Qt::RightToLeft);
    EXPECT_EQ(p.tabs()->tabText(0), QString::fromUtf8("نظرة عامة"));
    // The linked student's card speaks Arabic too.
    QWidget* card = nullptr;
    EXPECT_TRUE(QTest::qWaitFor([&] { return (card = p.findChild<QWidget*>(QStringLiteral("linkedStudentCard"))) != nullptr; }));
    ASSERT_NE(card, nullptr);
    QStringList texts;
    for (auto* l : card->findChildren<QLabel*>()) texts << l->text();
    for (auto* b : card->findChildren<QPushButton*>()) texts << b->text();
    EXPECT_TRUE(texts.contains(QString::fromUtf8("<b>الطالب المرتبط</b>"))) << texts.join(u'|').toStdString();
    EXPECT_TRUE(texts.contains(QString::fromUtf8("عرض الطالب"))) << texts.join(u'|').toStdString();
    grabToPng(&p, QStringLiteral("contact_details_ar"));
    page.reset();
    LocaleService::instance().setLocale(QStringLiteral("en"), false);
    AppLocalizations::setActiveLocale(QStringLiteral("en"));
}

}  // namespace
}  // namespace orvo::test
