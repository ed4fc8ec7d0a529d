// The school and people screens as the program composes them, in English and
// in Arabic (right to left), under the application's own style sheet, over a
// business file with a class, pupils, an event and an employee: every label
// and button text a screen shows stands out from what is behind it and is not
// cut. ORVO_SCREENSHOTS keeps each screen as a picture.
#include "app/core/app_logger.h"
#include "app/data/app_database.h"
#include "app/features/contacts/pages/contact_card_delegate.h"
#include "app/features/contacts/pages/contacts_page.h"
#include "app/features/shared_contacts/widgets/contact_prompts.h"
#include "app/features/shared_contacts/widgets/contact_text.h"
#include "app/features/shared_contacts/widgets/student_note_dialog.h"
#include "app/widgets/card_tab_strip.h"
#include "app/features/contacts/pages/contact_list_model.h"
#include "app/features/documents/widgets/unreferenced_return_dialog.h"
#include "app/features/nursery/pages/student_card_delegate.h"
#include "app/features/nursery/pages/students_page.h"
#include "app/features/nursery/widgets/student_panel_summary.h"
#include "app/l10n/app_localizations.h"
#include "app/l10n/locale_service.h"
#include "app/pages/home_controller.h"
#include "app/pages/page_registry.h"
#include "app/startup/composition.h"
#include "app/theme/app_theme.h"
#include "app/theme/readable_tone.h"
#include "app/theme/theme_style_sheet.h"
#include "base/sqlite/connection.h"
#include "tests/startup/composed_screens.h"
#include "tests/support/readability.h"
#include "tests/support/screenshot.h"
#include "tests/support/temp_env.h"
#include "tests/support/temp_preferences.h"

#include <QApplication>
#include <QLabel>
#include <QListView>
#include <QMessageBox>
#include <QDate>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace orvo {
namespace {

class SchoolScreens : public test::ComposedScreens {
protected:
    SchoolScreens() : ComposedScreens(QStringLiteral("head@example.com")) {}

    void seed() override
    {
        // The event is on today, so its attendance can be taken (not a greyed day).
        const qint64 today = QDate::currentDate().startOfDay().toSecsSinceEpoch();
        AppDatabase::getInstance().connection().execute(
            "INSERT INTO attendance_events (name, event_type, start_time, end_time, event_date, updated_at) VALUES"
            " ('Morning circle', 'one_time', ?, ?, ?, 1)",
            {sql::SqlValue(today + 8 * 3600), sql::SqlValue(today + 10 * 3600), sql::SqlValue(today)});
        AppDatabase::getInstance().connection().exec(
            "INSERT INTO student_groups (name) VALUES ('Sunflowers');"
            "INSERT INTO students (first_name, last_name, date_of_birth, parent_name, parent_phone,"
            " emergency_contact_name, emergency_contact_phone, class_group_id, status) VALUES"
            " ('Lina', 'Khoury', 1500000000, 'Rania Khoury', '+96170111222', 'Sami', '+96170333444', 1, 'active'),"
            " ('Omar', 'Haddad', 1510000000, 'Nadia Haddad', '+96170555666', 'Ali', '+96170777888', 1, 'inactive'),"
            " ('Maya', 'Saad', 1520000000, 'Karim Saad', '+96170999000', 'Hiba', '+96170121212', 1, 'graduated');"
            "INSERT INTO attendance_subjects (subject_type, student_id) VALUES ('individual', 1), ('individual', 2);"
            "INSERT INTO event_subject_links (event_id, subject_id) VALUES (1, 1), (1, 2);"
            "INSERT INTO employees (id, first_name, last_name, email, updated_at) VALUES"
            " ('e1', 'Hala', 'Nasser', 'hala@example.com', 1)");
    }

    // `make` builds the screen; it is shown at 1280x800, settled, grabbed as
    // `name` in each language, and what does not read is returned per
    // language. `inspect` adds what else the screen must show in that language.
    QStringList check(const QString& name, const std::function<QWidget*()>& make,
                      const std::function<void(QWidget&)>& prepare = {}, const Inspect& inspect = {},
                      bool heights = false)
    {
        return inEachLanguage(name, make, {QSize(1280, 800)}, [&](QWidget& screen, bool arabic) {
            QStringList findings = test::unreadableTexts(&screen, 3.0, heights);
            if (inspect) findings << inspect(screen, arabic);
            return findings;
        }, prepare);
    }
};

// The attendance page's own words are Arabic on the Arabic page, the event
// type reads as a name (not its stored identifier), and the month arrows
// stand out from the calendar's header.
QStringList eventPanelReads(QWidget& screen, bool arabic)
{
    QStringList findings;
    if (arabic) {
        for (QLabel* label : screen.findChildren<QLabel*>()) {
            if (!label->isVisibleTo(&screen)) continue;
            for (const char* english : {"Time", "Event Date", "Checkout Required", "No parent linked"})
                if (label->text() == QLatin1String(english)) findings << QStringLiteral("'%1' left in English").arg(label->text());
        }
    }
    // The event name and Latin values start at the page's leading side, under their labels.
    for (const char* row : {"panelEventName", "rowTime", "rowEventDate", "rowCreated"}) {
        auto* value = screen.findChild<QLabel*>(QLatin1String(row));
        if (!value) {
            findings << QStringLiteral("%1 not shown").arg(QLatin1String(row));
            continue;
        }
        const QImage drawn = value->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QRgb background = drawn.pixel(arabic ? 0 : drawn.width() - 1, 0);
        int first = drawn.width(), last = -1;
        for (int y = 0; y < drawn.height(); ++y)
            for (int x = 0; x < drawn.width(); ++x)
                if (test::contrastRatio(drawn.pixel(x, y), background) > 3) {
                    first = std::min(first, x);
                    last = std::max(last, x);
                }
        const bool leading = arabic ? last > drawn.width() - 12 : first < 12;
        if (last < 0 || !leading)
            findings << QStringLiteral("%1 drawn from %2 to %3 of %4, away from its label")
                            .arg(QLatin1String(row)).arg(first).arg(last).arg(drawn.width());
    }
    auto* type = screen.findChild<QLabel*>(QStringLiteral("panelEventType"));
    // The chip names the type by its identifier in capitals in English, in Arabic words in Arabic.
    const QString typeName = arabic ? QStringLiteral("مرة واحدة") : QStringLiteral("ONETIME");
    if (!type || type->text() != typeName)
        findings << QStringLiteral("event type shown as '%1', not '%2'").arg(type ? type->text() : QStringLiteral("nothing"), typeName);
    const QImage image = screen.grab().toImage().convertToFormat(QImage::Format_RGB32);
    for (const char* arrow : {"qt_calendar_prevmonth", "qt_calendar_nextmonth"}) {
        auto* button = screen.findChild<QWidget*>(QLatin1String(arrow));
        if (!button || !button->isVisibleTo(&screen)) {
            findings << QStringLiteral("%1 not shown").arg(QLatin1String(arrow));
            continue;
        }
        const qreal scale = image.devicePixelRatio();
        const QRect area(button->mapTo(&screen, QPoint(0, 0)) * scale, button->size() * scale);
        const double contrast = test::inkContrast(image, area);
        if (contrast < 3) findings << QStringLiteral("%1: contrast %2").arg(QLatin1String(arrow)).arg(contrast, 0, 'f', 2);
    }
    return findings;
}

// Lina's parent is typed on her record and linked to no contact: the only
// parent she has is her primary one.
QStringList typedParentIsPrimary(QWidget& screen, bool arabic)
{
    const auto* summary = screen.findChild<StudentPanelSummary*>();
    if (!summary) return {QStringLiteral("no student summary")};
    const QStringList texts = summary->texts();
    QStringList findings;
    const QString primary = arabic ? QStringLiteral("ولي الأمر الأساسي") : QStringLiteral("Primary Parent/Guardian");
    const QString secondary = arabic ? QStringLiteral("ولي الأمر الثانوي") : QStringLiteral("Secondary Parent/Guardian");
    for (const char* english : {"Primary Parent/Guardian", "Secondary Parent/Guardian"})
        if (arabic && texts.contains(QLatin1String(english))) findings << QStringLiteral("'%1' left in English").arg(QLatin1String(english));
    if (!texts.contains(primary) || texts.contains(secondary))
        findings << QStringLiteral("the only parent is not the primary one: ") + texts.join(QStringLiteral(" | "));
    if (!texts.contains(QStringLiteral("Rania Khoury"))) findings << QStringLiteral("the typed parent's name is missing");
    return findings;
}

TEST_F(SchoolScreens, EveryTextReadsInEnglishAndArabic)
{
    QStringList findings;
    findings << check(QStringLiteral("school_students"), [] { return logical(QStringLiteral("students")); });
    findings << check(QStringLiteral("school_student_selected"), [] { return logical(QStringLiteral("students")); },
                      [](QWidget& screen) {
                          auto* page = qobject_cast<StudentsPage*>(&screen);
                          if (page) page->selectStudent(1);
                      },
                      &typedParentIsPrimary);
    findings << check(QStringLiteral("school_student_group"), [] { return logical(QStringLiteral("students")); },
                      [](QWidget& screen) {
                          if (auto* page = qobject_cast<StudentsPage*>(&screen)) {
                              page->showTab(1);
                              page->selectGroup(1);
                          }
                      });
    findings << check(QStringLiteral("school_student_note"), [] {
        return new StudentNoteDialog(contactText("Add Note", "إضافة ملاحظة"), NoteDraft{QStringLiteral("Lina"), {}, {}, {}});
    });
    findings << check(QStringLiteral("school_student_details"),
                      [] { return PageRegistry::create(routes::studentDetails, {{QStringLiteral("studentId"), 1}}); });
    findings << check(QStringLiteral("school_attendance_events"), [] { return logical(QStringLiteral("attendance")); });
    findings << check(QStringLiteral("school_event_attendance"),
                      [] { return PageRegistry::create(routes::eventAttendance, {{QStringLiteral("eventId"), 1}}); },
                      {}, &eventPanelReads);
    findings << check(QStringLiteral("school_people"), [] { return logical(QStringLiteral("hr")); });
    EXPECT_TRUE(findings.isEmpty()) << findings.join(QLatin1Char('\n')).toStdString();
}

// The named texts stand out from what is painted behind them by WCAG's 4.5:1.
std::function<QStringList(QWidget&, bool)> readsAtFull(QStringList names)
{
    return [names](QWidget& screen, bool) {
        QStringList findings;
        const QImage image = screen.grab().toImage().convertToFormat(QImage::Format_RGB32);
        for (const QString& name : names) {
            auto* widget = screen.findChild<QWidget*>(name);
            if (!widget || !widget->isVisibleTo(&screen)) {
                findings << name + QStringLiteral(" not shown");
                continue;
            }
            const QRect area(widget->mapTo(&screen, QPoint(0, 0)) * image.devicePixelRatio(),
                             widget->size() * image.devicePixelRatio());
            const double contrast = test::textContrast(image, area);
            if (contrast < 4.5) findings << name + QStringLiteral(": contrast %1").arg(contrast, 0, 'f', 2);
        }
        return findings;
    };
}

// The contacts page's tabs in the page's language.
QStringList tabsSpeak(QWidget& screen, bool arabic)
{
    const auto* tabs = screen.findChild<CardTabStrip*>();
    if (!tabs) return {QStringLiteral("no contacts tabs")};
    QStringList shown;
    for (int i = 0; i < tabs->count(); ++i) shown << tabs->tabText(i);
    const QStringList expected = arabic ? QStringList{QStringLiteral("جهات الاتصال"), QStringLiteral("المجموعات")}
                                        : QStringList{QStringLiteral("Contacts"), QStringLiteral("Groups")};
    if (shown != expected) return {QStringLiteral("contacts tabs read '%1'").arg(shown.join(QStringLiteral(" | ")))};
    return {};
}

// The painted chips of the contact and student cards (no widget to look at)
// in each language.
TEST_F(SchoolScreens, CardChipsSpeakTheActiveLanguage)
{
    const struct {
        std::function<QString()> chip;
        const char* english;
        const char* arabic;
    } cases[] = {
        {&ContactCardDelegate::customerBadge, "CUSTOMER", "عميل"},
        {&ContactCardDelegate::vendorBadge, "VENDOR", "مورد"},
        {&ContactCardDelegate::studentBadge, "STUDENT", "طالب"},
        {[] { return StudentCardDelegate::statusChip(QStringLiteral("active")); }, "ACTIVE", "نشط"},
        {[] { return StudentCardDelegate::statusChip(QStringLiteral("inactive")); }, "INACTIVE", "غير نشط"},
        {[] { return StudentCardDelegate::statusChip(QStringLiteral("graduated")); }, "GRADUATED", "متخرج"},
        {[] { return StudentCardDelegate::statusChip(QStringLiteral("withdrawn")); }, "WITHDRAWN", "منسحب"},
    };
    for (const bool arabic : {true, false}) {
        useLanguage(arabic);
        for (const auto& c : cases) EXPECT_EQ(c.chip(), QString::fromUtf8(arabic ? c.arabic : c.english)) << c.english;
    }
    // A status the screen does not know shows as stored.
    useLanguage(true);
    EXPECT_EQ(StudentCardDelegate::statusChip(QStringLiteral("suspended")), QStringLiteral("SUSPENDED"));
}

// The contact and pupil forms a new user fills first, and the prompts and
// pickers they open: a vendor whose name holds "&", buttons that choose their
// own text colour, and value boxes under the wheel, in both languages.
TEST_F(SchoolScreens, TheContactAndPupilFormsReadInEnglishAndArabic)
{
    AppDatabase::getInstance().connection().exec(
        "INSERT INTO contacts (id, name, phone_number, email, address, is_customer, is_vendor, updated_at) VALUES"
        " ('c-beans', 'Beans & Co Supply', '+96170123456', 'orders@beans.example', 'Hamra St', 0, 1, 1),"
        " ('c-rania', 'Rania Khoury', '+96170111222', NULL, NULL, 1, 0, 1)");
    QStringList findings;
    const auto showBeans = [](QWidget& screen) {
        auto* page = qobject_cast<ContactsPage*>(&screen);
        if (!page) return;
        for (const Contact& contact : page->model().source())
            if (contact.id == QLatin1String("c-beans")) page->showContactDetails(contact);
    };
    const auto reads = readsAtFull({QStringLiteral("phoneRow"), QStringLiteral("panelName")});
    findings << check(QStringLiteral("contacts_vendor_selected"), [] { return logical(QStringLiteral("contacts")); }, showBeans,
                      [reads](QWidget& screen, bool arabic) { return reads(screen, arabic) << tabsSpeak(screen, arabic); }, true);
    findings << check(QStringLiteral("contacts_add_customer"), [] { return PageRegistry::create(routes::addContact); },
                      {}, {}, true);
    findings << check(QStringLiteral("school_add_student"), [] { return PageRegistry::create(routes::studentForm); },
                      {}, readsAtFull({QStringLiteral("searchContact")}), true);
    findings << check(QStringLiteral("school_student_profile"),
                      [] { return PageRegistry::create(routes::studentDetails, {{QStringLiteral("studentId"), 1}}); },
                      {}, readsAtFull({QStringLiteral("createProfile")}));
    static QWidget host;
    findings << check(
        QStringLiteral("contacts_unsaved_prompt"),
        [] {
            ContactPrompts::dialogs()->askUnsavedChanges(&host, QStringLiteral("Save & Exit"), [](ContactPrompts::Unsaved) {});
            return static_cast<QWidget*>(host.findChild<QMessageBox*>());
        },
        {}, readsAtFull({QStringLiteral("discardButton")}), true);
    findings << check(
        QStringLiteral("sales_unreferenced_return"),
        [] {
            return new UnreferencedReturnDialog(AppDatabase::getInstance(), std::nullopt,
                                                [](QWidget*, const std::vector<Contact>&) { return std::optional<Contact>(); });
        },
        {}, readsAtFull({QStringLiteral("customerBox")}), true);
    EXPECT_TRUE(findings.isEmpty()) << findings.join(QLatin1Char('\n')).toStdString();
}

// On the Arabic page a pupil's Latin name sits by its status badge (the
// card's right), not across the card by the buttons.
TEST_F(SchoolScreens, APupilsNameLeadsFromTheBadgeOnTheArabicAttendancePage)
{
    useLanguage(true);
    std::unique_ptr<QWidget> page(PageRegistry::create(routes::eventAttendance, {{QStringLiteral("eventId"), 1}}));
    ASSERT_TRUE(page);
    page->resize(1280, 800);
    page->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get()));
    QList<QLabel*> names;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        test::settleCompositionLoads();
        names = page->findChildren<QLabel*>(QStringLiteral("subjectName"));
        return names.size() == 2;
    }, 30000));
    for (QLabel* name : names) {
        SCOPED_TRACE(name->text().toStdString());
        const QImage image = name->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QRgb background = image.pixel(image.width() - 1, 0);
        int right = -1;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (test::contrastRatio(image.pixel(x, y), background) > 3) right = std::max(right, x);
        ASSERT_GE(right, 0) << "nothing drawn";
        EXPECT_GT(right, image.width() - 12) << "the name ends at " << right << " of " << image.width();
    }
}

// The people dashboard's employee row on an Arabic page: the job line sits
// under the name, by the avatar (the card's right), not mirrored away.
TEST_F(SchoolScreens, AnEmployeesJobLineStaysUnderTheNameOnTheArabicPeoplePage)
{
    useLanguage(true);
    std::unique_ptr<QWidget> page(logical(QStringLiteral("hr")));
    ASSERT_TRUE(page);
    page->resize(1280, 800);
    page->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get()));
    QListView* list = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        test::settleCompositionLoads();
        for (QListView* view : page->findChildren<QListView*>())
            if (view->isVisible() && view->model() && view->model()->rowCount() == 1) list = view;
        return list != nullptr;
    }, 30000));
    const QRect card = list->visualRect(list->model()->index(0, 0));
    const QImage image = list->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRgb background = image.pixel(card.center().x(), card.center().y());  // between the columns
    // The job line's band, below the name and the centred department text.
    int inked = 0;
    for (int y = card.center().y() + 10; y < card.center().y() + 22; ++y)
        for (int x = card.center().x(); x < card.right() - 60; ++x)
            if (test::contrastRatio(image.pixel(x, y), background) > 2) ++inked;
    EXPECT_GT(inked, 10) << "no job line under the name on the card's right half; card " << card.x() << "," << card.y()
                         << " " << card.width() << "x" << card.height() << " in " << image.width() << "x" << image.height();
}

// The student list's status chip, painted by its card delegate (no widget
// to look at): each status's text against its wash on a plain and on a
// selected (blue) card, in the light and the dark theme.
TEST(SchoolStatusChip, EveryStatusReadsOnPlainAndSelectedCards)
{
    for (const AppThemeOption theme : {AppThemeOption::lightOceanBlue, AppThemeOption::dark}) {
        AppTheme::setCurrent(AppTheme::forOption(theme));
        for (const char* status : {"active", "inactive", "graduated", "withdrawn"}) {
            for (const bool selected : {false, true}) {
                SCOPED_TRACE(QStringLiteral("%1, %2 card, theme %3").arg(QLatin1String(status), selected ? "selected" : "plain")
                                 .arg(int(theme)).toStdString());
                const QColor tone = StudentCardDelegate::statusColor(QLatin1String(status));
                QColor wash = tone;
                wash.setAlphaF(0.1f);
                const QColor card = toneOver(StudentCardDelegate::cardFill(selected), AppTheme::current().scheme.surface);
                const QColor text = StudentCardDelegate::statusTextColor(QLatin1String(status), StudentCardDelegate::cardFill(selected));
                EXPECT_GE(test::contrastRatio(text.rgb(), toneOver(wash, card).rgb()), 4.5) << text.name().toStdString();
                if (tone.hsvHue() >= 0 && text.hsvHue() >= 0) {
                    const int apart = std::abs(text.hsvHue() - tone.hsvHue());
                    EXPECT_LT(std::min(apart, 360 - apart), 20) << "the status keeps its hue";
                }
            }
        }
    }
    AppTheme::setCurrent(AppTheme::forOption(AppThemeOption::lightOceanBlue));
}

}  // namespace
}  // namespace orvo
