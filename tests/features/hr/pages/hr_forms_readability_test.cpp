// The people forms (hiring, talent, time, recruiting, the profile) under the
// program's theme, in English and Arabic: every
// label, button and field reads whole (no text cut across or down, enough
// contrast), also after a refused save has added its messages, and the
// shell's category cards show their whole names, every card in sight.
#include "app/features/hr/pages/add_employee_step1_dialog.h"
#include "app/features/hr/pages/calibration_session_dialog.h"
#include "app/features/hr/pages/job_dialog.h"
#include "app/features/hr/pages/department_dialog.h"
#include "app/features/hr/pages/employee_job_history_dialog.h"
#include "app/features/hr/pages/payroll_export_dialog.h"
#include "app/features/hr/pages/payroll_exports_page.h"
#include "app/features/hr/pages/holiday_dialog.h"
#include "app/features/hr/pages/accrual_rule_dialog.h"
#include "app/features/hr/pages/add_employee_step2_dialog.h"
#include "app/features/hr/pages/application_dialog.h"
#include "app/features/hr/pages/career_path_dialog.h"
#include "app/features/hr/pages/onboarding_checklist_dialog.h"
#include "app/features/hr/pages/onboarding_task_dialog.h"
#include "app/features/hr/pages/talent_pool_dialog.h"
#include "app/features/hr/pages/interview_dialog.h"
#include "app/features/hr/pages/interviews_page.h"
#include "app/features/hr/pages/offers_page.h"
#include "app/features/hr/pages/job_requisition_dialog.h"
#include "app/features/hr/pages/offer_dialog.h"
#include "app/features/hr/pages/position_dialog.h"
#include "app/features/hr/pages/employee_profile_dialog.h"
#include "app/features/hr/pages/hr_category_card.h"
#include "app/features/hr/pages/hr_main_page.h"
#include "app/features/hr/pages/hr_record_page.h"
#include "app/features/hr/pages/hr_tab_registry.h"
#include "app/features/hr/pages/leave_management_page.h"
#include "app/features/hr/pages/leave_request_dialog.h"
#include "app/features/hr/pages/pending_leave_list.h"
#include "app/features/hr/pages/succession_plan_dialog.h"
#include "app/features/hr/pages/time_attendance_page.h"
#include "app/features/hr/pages/timesheet_grid_model.h"
#include "app/data/app_database.h"
#include "app/features/hr/services/employee_service.h"
#include "app/features/hr/services/payroll_export_service.h"
#include "app/l10n/app_localizations.h"
#include "app/widgets/theme_change.h"
#include "tests/features/hr/services/hr_service_fixture.h"
#include "tests/pages/page_test_theme.h"
#include "tests/support/readability.h"
#include "tests/support/english_left.h"
#include "tests/support/screenshot.h"
#include "tests/support/stand_in_contact_screens.h"
#include "tests/support/temp_env.h"
#include "tests/support/try_wait.h"
#include "tests/support/signed_in_people_context.h"

#include <QApplication>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QCalendarWidget>
#include <QTableView>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QLabel>
#include <QLineEdit>
#include <QDateEdit>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <QComboBox>
#include <QRegularExpression>
#include <QAbstractButton>
#include <QProgressBar>
#include <QListView>
#include <QTest>
#include <QMenu>
#include <QWidgetAction>

#include <functional>
#include <map>
#include <memory>

using namespace orvo;

namespace {

class HrFormsReadability : public test::HrServiceFixture {
public:
    void SetUp() override
    {
        HrServiceFixture::SetUp();
        sheet = qApp->styleSheet();
        palette = QApplication::palette();
        font = QApplication::font();
        test::applyTheme();
        addEmployee(QStringLiteral("e1"), QStringLiteral("Nasser"));
        db->connection().execute(
            "INSERT INTO organizational_units (id, name, type, updated_at) VALUES ('u1', 'Kitchen', 'department', 1)");
    }
    void TearDown() override
    {
        useLanguage(false);
        qApp->setStyleSheet(sheet);
        QApplication::setPalette(palette);
        QApplication::setFont(font);
        HrServiceFixture::TearDown();
    }
    static void useLanguage(bool arabic)
    {
        AppLocalizations::setActiveLocale(arabic ? QStringLiteral("ar") : QStringLiteral("en"));
        QApplication::setLayoutDirection(arabic ? Qt::RightToLeft : Qt::LeftToRight);
    }
    // Each form as it opens and after a refused save, in both languages.
    QStringList check(const QString& name, const std::function<HrFormDialog*()>& make)
    {
        QStringList all;
        for (const bool arabic : {false, true}) {
            useLanguage(arabic);
            std::unique_ptr<HrFormDialog> dialog(make());
            dialog->show();
            if (!QTest::qWaitForWindowExposed(dialog.get())) all << name + QStringLiteral(": never shown");
            for (const bool refused : {false, true}) {
                if (refused) dialog->submit();
                QCoreApplication::processEvents();
                const QString shot = name + (refused ? QStringLiteral("_refused") : QString()) +
                                     (arabic ? QStringLiteral("_ar") : QStringLiteral("_en"));
                test::grabToPng(dialog.get(), shot);
                // The wheel is the program-wide filter's (app/startup), installed by the
                // composition and tested with it; this form alone does not have it.
                for (const QString& finding : test::unreadableTexts(dialog.get(), 3.0))
                    if (!finding.endsWith(QLatin1String("turns under the wheel"))) all << shot + QStringLiteral(": ") + finding;
                for (const QString& finding : test::clippedFields(dialog.get()))
                    all << shot + QStringLiteral(": ") + finding;
                // A text area holds its lines whole under the theme's padding and font.
                for (QPlainTextEdit* area : dialog->findChildren<QPlainTextEdit*>()) {
                    const int lines = std::max(1, area->property("lines").toInt());
                    const int needed = area->fontMetrics().lineSpacing() * lines + 2 * int(area->document()->documentMargin());
                    if (area->isVisible() && area->viewport()->height() < needed)
                        all << shot + QStringLiteral(": the text area ") + area->objectName() +
                                   QStringLiteral(" shows %1 px of the %2 its %3 lines need")
                                       .arg(area->viewport()->height())
                                       .arg(needed)
                                       .arg(lines);
                }
                // Cancel speaks its action's language and leaves the fill to the action.
                const auto* action = dialog->findChild<QPushButton*>(QStringLiteral("hrDialogAction"));
                const bool arabicAction = action && action->text().isRightToLeft();
                if (auto* cancel = dialog->findChild<QPushButton*>(QStringLiteral("hrDialogCancel"));
                    cancel && (cancel->text() != (arabicAction ? QStringLiteral("إلغاء") : QStringLiteral("Cancel")) ||
                               cancel->property("variant").toString() != QLatin1String("text")))
                    all << shot + QStringLiteral(": Cancel reads \"") + cancel->text() + QStringLiteral("\" as a filled button");
                // An English date keeps its reading order on an Arabic form.
                for (QDateEdit* date : dialog->findChildren<QDateEdit*>())
                    if (date->isVisible() && date->text().startsWith(QString::number(date->date().year())))
                        all << shot + QStringLiteral(": the date \"") + date->text() + QStringLiteral("\" reads backwards");
                // On an Arabic form an English caption reads from the right, beside its field.
                for (QLabel* label : dialog->findChildren<QLabel*>()) {
                    if (!arabic || !label->isVisible() || label->text().isEmpty() || label->text().isRightToLeft())
                        continue;
                    const Qt::Alignment a = label->alignment();
                    if ((a & Qt::AlignHorizontal_Mask) == Qt::AlignHCenter) continue;
                    if (!(a & Qt::AlignAbsolute) || !(a & Qt::AlignRight))
                        all << shot + QStringLiteral(": \"") + label->text() + QStringLiteral("\" sits at the left");
                }
            }
        }
        return all;
    }
    QString sheet;
    QPalette palette;
    QFont font;
};

// A form that lists people keeps its fields in sight when a name is long:
// the choice box grew to the longest name, and the form scrolled sideways
// with its fields cut at the side.
TEST_F(HrFormsReadability, AFormListingALongNameKeepsItsFieldsInSight)
{
    db->connection().execute(
        "UPDATE employees SET first_name = 'Maximiliana Alexandrovna', "
        "last_name = 'Konstantinopoulou-Papadimitriou de la Fuente y Montenegro' WHERE id = 'e1'");
    const std::pair<const char*, std::function<HrFormDialog*()>> forms[] = {
        {"leave request", [&] { return new LeaveRequestDialog(context(), QStringLiteral("e1")); }},
        {"payroll export", [&] { return new PayrollExportDialog(context(), std::nullopt); }},
        {"succession plan", [&] { return new SuccessionPlanDialog(context(), std::nullopt); }},
        {"onboarding task", [&] { return new OnboardingTaskDialog(context()); }},
    };
    for (const auto& [name, make] : forms) {
        SCOPED_TRACE(name);
        std::unique_ptr<HrFormDialog> dialog(make());
        dialog->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
        QCoreApplication::processEvents();
        auto* scroll = dialog->findChild<QScrollArea*>();
        ASSERT_TRUE(scroll);
        EXPECT_EQ(scroll->horizontalScrollBar()->maximum(), 0) << "the form scrolls sideways";
        EXPECT_LE(dialog->width(), 640);
    }
}

TEST_F(HrFormsReadability, PeopleFormsReadWholeBeforeAndAfterARefusal)
{
    db::Contact hala;
    hala.id = QStringLiteral("c1");
    hala.name = QStringLiteral("Hala Nasser");
    const std::pair<const char*, std::function<HrFormDialog*()>> forms[] = {
        {"hr_add_employee", [&] { return new AddEmployeeStep2Dialog(context(), hala, QStringLiteral("USD")); }},
        {"hr_succession_plan", [&] { return new SuccessionPlanDialog(context(), std::nullopt); }},
        {"hr_position", [&] { return new PositionDialog(context(), std::nullopt); }},
        {"hr_requisition", [&] { return new JobRequisitionDialog(context(), std::nullopt); }},
        {"hr_application", [&] { return new ApplicationDialog(context(), std::nullopt); }},
        {"hr_interview", [&] { return new InterviewDialog(context(), std::nullopt); }},
        {"hr_offer", [&] { return new OfferDialog(context(), std::nullopt); }},
        {"hr_talent_pool", [&] { return new TalentPoolDialog(context(), std::nullopt); }},
        {"hr_career_path", [&] { return new CareerPathDialog(context(), std::nullopt); }},
        {"hr_onboarding_checklist", [&] { return new OnboardingChecklistDialog(context(), std::nullopt); }},
        {"hr_onboarding_task", [&] { return new OnboardingTaskDialog(context()); }},
        {"hr_leave_request", [&] { return new LeaveRequestDialog(context(), std::nullopt); }},
        {"hr_employee_profile",
         [&] {
             Employee e = *EmployeeService(context()).getEmployeeById(QStringLiteral("e1"));
             e.firstName.clear();  // so Save is refused
             return new EmployeeProfileDialog(context(), e);
         }},
    };
    for (const auto& [name, make] : forms) {
        const QStringList findings = check(QLatin1String(name), make);
        EXPECT_TRUE(findings.isEmpty()) << findings.join(QLatin1Char('\n')).toStdString();
    }
}

// The fields of a people form stand on the dialog's own colour in the light
// and the dark theme, in both directions: the scroll area holding them kept
// the toolkit's base, a black band behind the fields on the dark dialog.
TEST_F(HrFormsReadability, FormFieldsStandOnTheDialogsColour)
{
    const std::pair<const char*, std::function<HrFormDialog*()>> forms[] = {
        {"department", [&] { return new DepartmentDialog(context(), std::nullopt); }},
        {"job", [&] { return new JobDialog(context(), std::nullopt); }},
        {"position", [&] { return new PositionDialog(context(), std::nullopt); }},
        {"holiday", [&] { return new HolidayDialog(context(), std::nullopt); }},
        {"accrual rule", [&] { return new AccrualRuleDialog(context(), std::nullopt); }},
        {"requisition", [&] { return new JobRequisitionDialog(context(), std::nullopt); }},
        {"job history", [&] { return new EmployeeJobHistoryDialog(context(), std::nullopt, QStringLiteral("e1")); }},
    };
    QStringList findings;
    for (const auto& look : test::kLightAndDark) {
        test::applyTheme(look.theme());
        for (const bool arabic : {false, true}) {
            useLanguage(arabic);
            for (const auto& [name, make] : forms) {
                std::unique_ptr<HrFormDialog> dialog(make());
                dialog->show();
                ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
                const QImage image = dialog->grab().toImage().convertToFormat(QImage::Format_RGB32);
                const qreal ratio = image.devicePixelRatio();
                const auto at = [&](QPoint p) { return image.pixel(int(p.x() * ratio), int(p.y() * ratio)); };
                const QRgb ground = at(QPoint(4, dialog->height() / 2));
                // Beside the first caption, at its far end: nothing but what is behind it.
                auto* scroll = dialog->findChild<QScrollArea*>();
                ASSERT_NE(scroll, nullptr) << name;
                QLabel* caption = nullptr;
                for (QLabel* label : scroll->widget()->findChildren<QLabel*>())
                    if (label->isVisible() && !label->text().isEmpty()) {
                        caption = label;
                        break;
                    }
                ASSERT_NE(caption, nullptr) << name;
                const QPoint beside = caption->mapTo(dialog.get(), arabic ? QPoint(2, caption->height() / 2)
                                                                          : QPoint(caption->width() - 3, caption->height() / 2));
                if (at(beside) != ground)
                    findings << QStringLiteral("%1, %2, %3: %4 behind the fields on the dialog's %5")
                                    .arg(QLatin1String(name), QLatin1String(look.name),
                                         arabic ? QStringLiteral("Arabic") : QStringLiteral("English"),
                                         QColor(at(beside)).name(), QColor(ground).name());
                // The caption's words start where its help line's and the field's border do.
                if (auto* help = scroll->widget()->findChildren<QLabel*>().value(1); help && QLatin1String(name) == QLatin1String("job")) {
                    const auto inkEdge = [&](QLabel* label) {
                        const QPoint origin = label->mapTo(dialog.get(), QPoint(0, 0));
                        int edge = arabic ? -1 : 1 << 20;
                        for (int y = origin.y(); y < origin.y() + label->height(); ++y)
                            for (int x = origin.x(); x < origin.x() + label->width(); ++x)
                                if (test::contrastRatio(at(QPoint(x, y)), ground) > 2.0) edge = arabic ? std::max(edge, x) : std::min(edge, x);
                        return edge;
                    };
                    const int captionEdge = inkEdge(caption), helpEdge = inkEdge(help);
                    if (std::abs(captionEdge - helpEdge) > 2)
                        findings << QStringLiteral("job, %1, %2: the caption's words at %3, its help line's at %4")
                                        .arg(QLatin1String(look.name), arabic ? QStringLiteral("Arabic") : QStringLiteral("English"))
                                        .arg(captionEdge)
                                        .arg(helpEdge);
                }
                if (QLatin1String(name) == QLatin1String("department") && arabic)
                    test::grabToPng(dialog.get(), QStringLiteral("hr_department_dialog_") + QLatin1String(look.name));
            }
        }
    }
    test::applyTheme();
    EXPECT_TRUE(findings.isEmpty()) << findings.join(QLatin1Char('\n')).toStdString();
}

// A form's information box stands on a light tint of the info tone over the
// dialog, its words readable on it, in each theme switched while the form is
// open (fixed light blues were a pale box on the dark dialog); the header's
// icon square likewise (a fixed light violet).
TEST_F(HrFormsReadability, InformationBoxesStandOnATintOfTheDialog)
{
    db::Contact hala;
    hala.id = QStringLiteral("c1");
    hala.name = QStringLiteral("Hala Nasser");
    // With the header's icon square, which stands on a tint the same way.
    const std::pair<const char*, std::function<QDialog*()>> forms[] = {
        {"poolInfoBox", [&] { return new TalentPoolDialog(context(), std::nullopt); }},
        {"exportNote", [&] { return new PayrollExportDialog(context(), std::nullopt); }},
        {"hrDialogIcon", [&] { return new AddEmployeeStep2Dialog(context(), hala, QStringLiteral("USD")); }},
        {"headerIcon", [&] { return new AddEmployeeStep1Dialog(context(), {}); }},
    };
    QStringList findings;
    for (const auto& [name, make] : forms) {
        ThemeChange::apply(AppTheme::oceanBlueTheme());
        std::unique_ptr<QDialog> dialog(make());
        dialog->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
        auto* box = dialog->findChild<QWidget*>(QLatin1String(name));
        const bool glyph = QLatin1String(name).endsWith(QLatin1String("Icon"));
        ASSERT_NE(box, nullptr) << name;
        for (const auto theme : {&AppTheme::darkTheme, &AppTheme::lightTheme, &AppTheme::oceanBlueTheme, &AppTheme::darkTheme}) {
            ThemeChange::apply(theme());
            QCoreApplication::processEvents();
            const QImage image = box->grab().toImage().convertToFormat(QImage::Format_RGB32);
            std::map<QRgb, int> counts;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x) ++counts[image.pixel(x, y)];
            const QRgb ground = std::max_element(counts.begin(), counts.end(), [](auto& a, auto& b) { return a.second < b.second; })->first;
            const QColor dialogGround = AppTheme::current().components.dialog.background;
            const QString when = QStringLiteral("%1, theme %2").arg(QLatin1String(name)).arg(int(AppTheme::current().option));
            if (test::contrastRatio(ground, dialogGround.rgb()) > 1.6)
                findings << when + QStringLiteral(": the box on %1 on the dialog's %2").arg(QColor(ground).name(), dialogGround.name());
            // Words at 4.5:1; a glyph at 3:1.
            const double ink = glyph ? test::inkContrast(image, image.rect()) : test::textContrast(image, image.rect());
            if (ink < (glyph ? 3.0 : 4.5))
                findings << when + QStringLiteral(": it reads %1:1").arg(ink, 0, 'f', 2);
        }
    }
    test::applyTheme();
    EXPECT_TRUE(findings.isEmpty()) << findings.join(QLatin1Char('\n')).toStdString();
}

// Cancel (and the wizard's Back, which does the same) is a plain word in
// every people form: only the step's own action is a filled button, in both looks.
TEST_F(HrFormsReadability, CancelIsAPlainWordBesideTheFilledAction)
{
    db::Contact hala;
    hala.id = QStringLiteral("c1");
    hala.name = QStringLiteral("Hala Nasser");
    const std::pair<const char*, std::function<QDialog*()>> dialogs[] = {
        {"add employee, person", [&] { return new AddEmployeeStep1Dialog(context(), {}); }},
        {"add employee, details", [&] { return new AddEmployeeStep2Dialog(context(), hala, QStringLiteral("USD")); }},
        {"department", [&] { return new DepartmentDialog(context(), std::nullopt); }},
        {"job", [&] { return new JobDialog(context(), std::nullopt); }},
    };
    QStringList findings;
    for (const auto theme : {&AppTheme::lightTheme, &AppTheme::darkTheme}) {
        ThemeChange::apply(theme());
        for (const auto& [name, make] : dialogs) {
            std::unique_ptr<QDialog> dialog(make());
            dialog->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
            QList<QPushButton*> plain;
            for (auto* button : dialog->findChildren<QPushButton*>())
                if (button->isVisible() && (button->text() == QLatin1String("Cancel") || button->text() == QLatin1String("Back")))
                    plain << button;
            ASSERT_FALSE(plain.isEmpty()) << name;
            for (QPushButton* cancel : plain) {
                // As painted on the dialog: a plain button lets the dialog show through.
                const QImage image = dialog->grab(QRect(cancel->mapTo(dialog.get(), QPoint(0, 0)), cancel->size()))
                                         .toImage()
                                         .convertToFormat(QImage::Format_RGB32);
                std::map<QRgb, int> counts;
                for (int y = 0; y < image.height(); ++y)
                    for (int x = 0; x < image.width(); ++x) ++counts[image.pixel(x, y)];
                const QRgb ground =
                    std::max_element(counts.begin(), counts.end(), [](auto& a, auto& b) { return a.second < b.second; })->first;
                const QColor dialogGround = dialog->palette().color(QPalette::Window);
                if (test::contrastRatio(ground, dialogGround.rgb()) > 1.3)
                    findings << QStringLiteral("%1, theme %2: %3 filled in %4 on the dialog's %5")
                                    .arg(QLatin1String(name))
                                    .arg(int(AppTheme::current().option))
                                    .arg(cancel->text(), QColor(ground).name(), dialogGround.name());
            }
        }
    }
    test::applyTheme();
    EXPECT_TRUE(findings.isEmpty()) << findings.join(QLatin1Char('\n')).toStdString();
}

// On an Arabic program these dialogs leave no English word of their own:
// every caption, button, hint, choice and title is Arabic; the people's
// names, codes and currencies stay as stored.
TEST_F(HrFormsReadability, PeopleDialogsLeaveNoEnglishInArabic)
{
    db::Contact hala;
    hala.id = QStringLiteral("c1");
    hala.name = QStringLiteral("Hala Nasser");
    const QStringList stored{QStringLiteral("Hala Nasser"), QStringLiteral("Fe1 Nasser"), QStringLiteral("USD"),
                             QStringLiteral("Kitchen"), QStringLiteral("AL"),
                             // Currency codes, written so in every language.
                             QStringLiteral("EUR"), QStringLiteral("GBP"), QStringLiteral("LBP"),
                             // Payroll services and file formats, by their own names.
                             QStringLiteral("QuickBooks"), QStringLiteral("Paychex"), QStringLiteral("Workday"),
                             QStringLiteral("Gusto"), QStringLiteral("ADP"), QStringLiteral("CSV"), QStringLiteral("JSON"),
                             QStringLiteral("XML"), QStringLiteral("HR-MGR-001"), QStringLiteral("POS-001")};
    const std::pair<const char*, std::function<QDialog*()>> dialogs[] = {
        {"add employee, person", [&] { return new AddEmployeeStep1Dialog(context(), {}); }},
        {"add employee, details", [&] { return new AddEmployeeStep2Dialog(context(), hala, QStringLiteral("USD")); }},
        {"job requisition", [&] { return new JobRequisitionDialog(context(), std::nullopt); }},
        {"request leave", [&] { return new LeaveRequestDialog(context(), std::nullopt); }},
        {"application", [&] { return new ApplicationDialog(context(), std::nullopt); }},
        {"interview", [&] { return new InterviewDialog(context(), std::nullopt); }},
        {"offer", [&] { return new OfferDialog(context(), std::nullopt); }},
        {"talent pool", [&] { return new TalentPoolDialog(context(), std::nullopt); }},
        {"career path", [&] { return new CareerPathDialog(context(), std::nullopt); }},
        {"succession plan", [&] { return new SuccessionPlanDialog(context(), std::nullopt); }},
        {"onboarding checklist", [&] { return new OnboardingChecklistDialog(context(), std::nullopt); }},
        {"onboarding task", [&] { return new OnboardingTaskDialog(context()); }},
        {"accrual rule", [&] { return new AccrualRuleDialog(context(), std::nullopt); }},
        {"holiday", [&] { return new HolidayDialog(context(), std::nullopt); }},
        {"payroll export", [&] { return new PayrollExportDialog(context(), std::nullopt); }},
        {"department", [&] { return new DepartmentDialog(context(), std::nullopt); }},
        {"job", [&] { return new JobDialog(context(), std::nullopt); }},
        {"position", [&] { return new PositionDialog(context(), std::nullopt); }},
        {"calibration session", [&] { return new CalibrationSessionDialog(context(), std::nullopt); }},
        // The dialogs of the cards' moves.
        {"extend offer", [&] { return new ExtendOfferDialog(std::nullopt, QDate(2026, 6, 15)); }},
        {"complete interview", [&] { return new CompleteInterviewDialog(); }},
    };
    useLanguage(true);
    for (const auto& [name, make] : dialogs) {
        std::unique_ptr<QDialog> dialog(make());
        dialog->show();
        QCoreApplication::processEvents();
        QStringList texts{dialog->windowTitle()};
        for (auto* label : dialog->findChildren<QLabel*>()) texts << label->text() << label->toolTip();
        for (auto* button : dialog->findChildren<QAbstractButton*>()) texts << button->text() << button->toolTip();
        for (auto* line : dialog->findChildren<QLineEdit*>()) texts << line->placeholderText();
        for (auto* box : dialog->findChildren<QComboBox*>())
            for (int i = 0; i < box->count(); ++i) texts << box->itemText(i);
        // Dates and their calendars name months in Arabic.
        for (auto* date : dialog->findChildren<QDateEdit*>()) {
            texts << date->text();
            if (auto* calendar = date->calendarWidget()) texts << calendar->locale().monthName(date->date().month());
        }
        static const QRegularExpression latin(QStringLiteral("[A-Za-z]{2,}"));
        QStringList english;
        for (QString text : texts) {
            for (const QString& kept : stored) text.remove(kept);
            if (text.contains(latin)) english << text;
        }
        EXPECT_TRUE(english.isEmpty()) << name << ": " << english.join(QStringLiteral(" | ")).toStdString();
    }
}

// The category cards wrap into rows instead of cutting names or hiding one
// behind a sideways scroll bar, at the program's two window sizes.
TEST_F(HrFormsReadability, CategoryCardsShowWholeNamesAllInSight)
{
    for (const bool arabic : {false, true}) {
        useLanguage(arabic);
        for (const QSize size : {QSize(1180, 720), QSize(920, 600)}) {
            SCOPED_TRACE(QStringLiteral("%1 %2x%3").arg(arabic ? "ar" : "en").arg(size.width()).arg(size.height()).toStdString());
            HrMainPage page{&test::signedInPeopleContext, {&test::standInContactDetails, &test::standInNewContact}};
            page.resize(size);
            page.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
            QCoreApplication::processEvents();
            const auto cards = page.findChildren<HrCategoryCard*>();
            ASSERT_GE(cards.size(), 6);
            for (HrCategoryCard* card : cards) {
                EXPECT_TRUE(card->isVisible());
                EXPECT_GE(card->width(), card->sizeHint().width()) << card->objectName().toStdString();
                const QRect in(card->mapTo(&page, QPoint(0, 0)), card->size());
                EXPECT_TRUE(page.rect().contains(in)) << card->objectName().toStdString();
            }
            for (QScrollBar* bar : page.findChildren<QScrollBar*>())
                if (bar->orientation() == Qt::Horizontal) EXPECT_FALSE(bar->isVisible());
            // Each category's list of tabs names every tab whole, in bold as when it is the open one:
            // the name's room runs from after the icon's box (12 + 28 + 11 px) to 8 px from the row's end.
            for (HrCategoryCard* card : cards) {
                QMenu* list = card->menu();
                if (!list) continue;
                for (QAction* action : list->actions()) {
                    auto* row = qobject_cast<QWidgetAction*>(action) ? static_cast<QWidgetAction*>(action)->defaultWidget() : nullptr;
                    ASSERT_NE(row, nullptr);
                    QFont bold = row->font();
                    bold.setBold(true);
                    EXPECT_LE(QFontMetrics(bold).horizontalAdvance(action->text()), row->width() - 12 - 28 - 11 - 8)
                        << action->text().toStdString() << " cut in the list of " << card->objectName().toStdString();
                }
            }
            test::grabToPng(&page, QStringLiteral("hr_categories_%1_%2").arg(arabic ? "ar" : "en").arg(size.width()));
        }
    }
}

}  // namespace

namespace {

// The shell's header glyphs (search, filter, export, back) stand out from the
// page, and the add button's from its primary fill, in each theme switched
// while the shell is open (they were a fixed dark grey, lost on the dark page,
// and the add glyph white on the dark theme's light grey button).
TEST_F(HrFormsReadability, HeaderGlyphsReadInEveryThemeSwitchedWhileOpen)
{
    HrMainPage page{&test::signedInPeopleContext, {&test::standInContactDetails, &test::standInNewContact}};
    page.resize(1100, 600);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    page.onItemSelected(0, 1);  // Employees: search, filter and export
    // The button as the page shows it, over the page's own ground.
    const auto glyphContrast = [&page](QWidget* button) {
        const QImage image = page.grab(QRect(button->mapTo(&page, QPoint(0, 0)), button->size()))
                                 .toImage()
                                 .convertToFormat(QImage::Format_RGB32);
        return test::inkContrast(image, image.rect());
    };
    for (const auto theme : {&AppTheme::darkTheme, &AppTheme::lightTheme, &AppTheme::oceanBlueTheme, &AppTheme::darkTheme}) {
        ThemeChange::apply(theme());
        QCoreApplication::processEvents();
        const ThemeData& t = AppTheme::current();
        SCOPED_TRACE(int(t.option));
        for (const char* name : {"hrSearchToggle", "hrFilter", "hrExport"}) {
            auto* button = page.findChild<QWidget*>(QLatin1String(name));
            ASSERT_TRUE(button && button->isVisible()) << name;
            EXPECT_GE(glyphContrast(button), 3.0) << name;
        }
        // The add glyph's own colour against the button's fill.
        auto* add = page.findChild<QPushButton*>(QStringLiteral("hrAddButton"));
        const QRgb ink = test::glyphInk(add->icon());
        ASSERT_NE(ink, 0u);
        EXPECT_GE(test::contrastRatio(ink, t.scheme.primary.rgb()), 3.0);
    }
    // The back arrow, on an employee's page.
    Employee e = *EmployeeService(context()).getEmployeeById(QStringLiteral("e1"));
    emit page.currentPage()->viewEmployeeRequested(e);
    QCoreApplication::processEvents();
    auto* back = page.findChild<QWidget*>(QStringLiteral("hrBack"));
    ASSERT_TRUE(back->isVisible());
    EXPECT_GE(glyphContrast(back), 3.0);
    test::grabToPng(&page, QStringLiteral("hr_header_dark"));
}

// The leave calendar under the program's themes, light and dark: weeks from
// Sunday, and the selected day's number stands out from what is painted
// behind it.
TEST_F(HrFormsReadability, TheLeaveCalendarReadsUnderTheTheme)
{
    for (const auto& [theme, dark, arabic] : {std::tuple{&AppTheme::oceanBlueTheme, false, false},
                                              std::tuple{&AppTheme::oceanBlueTheme, false, true},
                                              std::tuple{&AppTheme::darkTheme, true, false}}) {
        test::applyTheme(theme());
        useLanguage(arabic);
        std::unique_ptr<HrTabPage> page(makeLeaveManagementPage(context()));
        page->resize(1000, 600);
        page->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get()));
        auto* calendar = page->findChild<QCalendarWidget*>();
        ASSERT_TRUE(calendar);
        ORVO_TRY_VERIFY_WITH_TIMEOUT(calendar->isVisible(), 10000);
        // A locale whose weeks start on Monday, as the program's may be.
        calendar->setLocale(QLocale(QLocale::English, QLocale::UnitedKingdom));
        EXPECT_EQ(calendar->firstDayOfWeek(), Qt::Sunday);
        calendar->setSelectedDate(QDate(2026, 6, 16));
        QCoreApplication::processEvents();
        auto* view = calendar->findChild<QTableView*>();
        ASSERT_TRUE(view);
        const QImage image = view->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        QRect selected, plain, today;
        for (int row = 0; row < view->model()->rowCount(); ++row)
            for (int column = 0; column < view->model()->columnCount(); ++column) {
                const QModelIndex index = view->model()->index(row, column);
                const QString day = view->model()->data(index).toString();
                if (day == QLatin1String("16")) selected = view->visualRect(index);
                if (day == QLatin1String("17")) plain = view->visualRect(index);
                if (day == QLatin1String("15")) today = view->visualRect(index);
            }
        ASSERT_FALSE(selected.isEmpty());
        // Inside the disc: the number against the disc, not the cell around it.
        const int half = std::min(selected.width(), selected.height()) / 4;
        const QRect onDisc(selected.center() - QPoint(half, half), QSize(2 * half, 2 * half));
        EXPECT_GE(test::textContrast(image, onDisc), 4.5) << (arabic ? "ar" : "en") << dark;
        // Today's white number on its violet disc.
        ASSERT_FALSE(today.isEmpty());
        EXPECT_GE(test::textContrast(image, QRect(today.center() - QPoint(half, half), QSize(2 * half, 2 * half))), 4.5)
            << "today " << (arabic ? "ar" : "en") << dark;
        // The selection is the disc alone: no square of the view's highlight around it.
        EXPECT_EQ(image.pixel(selected.topLeft() + QPoint(2, 2)), image.pixel(plain.topLeft() + QPoint(2, 2)));
        test::grabToPng(page.get(), QStringLiteral("hr_leave_calendar_%1%2").arg(arabic ? "ar" : "en", dark ? "_dark" : ""));
    }
}

}  // namespace

namespace {

// One record on every tab, so each tab paints its cards: the stored values
// are English words a person typed (kept below); statuses, types and levels
// are the program's own words.
void seedEveryTab(sql::Connection& c)
{
    c.exec("INSERT INTO employees (id, first_name, last_name, employment_status, hire_date, email, updated_at) VALUES "
           "('e1', 'Fe1', 'Nasser', 'active', 1767225600, NULL, 1), "
           "('e2', 'Fe2', 'Candidate', 'active', 1767225600, 'e2@school.test', 1);"
           "INSERT INTO organizational_units (id, name, type, updated_at) VALUES ('u1', 'Kitchen', 'department', 1);"
           "INSERT INTO jobs (id, title, updated_at) VALUES ('j1', 'Teacher', 1), ('j2', 'Head Teacher', 1);"
           "INSERT INTO positions (id, position_code, job_id, department_id, status, updated_at) "
           "VALUES ('p1', 'POS-1', 'j1', 'u1', 'vacant', 1);"
           "INSERT INTO holidays (id, name, date, updated_at) VALUES ('h1', 'Spring Break', 1774000000, 1);"
           "INSERT INTO leave_types (id, code, name, updated_at) VALUES ('t1', 'AL', 'Annual Leave', 1);"
           "INSERT INTO leave_requests (id, employee_id, leave_type_id, start_date, end_date, days_requested, status, "
           "updated_at) VALUES ('lr1', 'e1', 't1', 1774000000, 1774086400, 2, 'pending', 1);"
           "INSERT INTO accrual_rules (id, leave_type_id, accrual_type, accrual_rate, effective_date, updated_at) "
           "VALUES ('a1', 't1', 'monthly', 1.75, 1767225600, 1);"
           "INSERT INTO payslips (id, employee_id, pay_period_start, pay_period_end, pay_date, gross_pay, net_pay, "
           "updated_at) VALUES ('ps1', 'e1', 1772323200, 1774915200, 1774915200, 3000, 2500, 1);"
           "INSERT INTO benefits_eligibility (id, employee_id, benefit_type, updated_at) VALUES ('b1', 'e1', 'health_insurance', 1);"
           "INSERT INTO payroll_exports (id, employee_id, pay_period_start, pay_period_end, vendor_name, export_format, "
           "updated_at) VALUES ('x1', 'e1', 1772323200, 1774915200, 'Paymaster', 'csv', 1);"
           "INSERT INTO goals (id, employee_id, title, start_date, end_date, updated_at) "
           "VALUES ('g1', 'e1', 'Reading corner', 1767225600, 1782864000, 1);"
           "INSERT INTO review_cycles (id, name, cycle_type, start_date, end_date, review_period_start, review_period_end, "
           "updated_at) VALUES ('rc1', 'Spring 2026', 'annual', 1767225600, 1782864000, 1767225600, 1782864000, 1);"
           "INSERT INTO reviews (id, employee_id, review_cycle_id, reviewer_id, review_type, updated_at) "
           "VALUES ('rv1', 'e1', 'rc1', 'e2', 'manager', 1);"
           "INSERT INTO feedback (id, employee_id, giver_id, feedback_type, content, updated_at) "
           "VALUES ('f1', 'e1', 'e2', 'praise', 'Calm mornings', 1);"
           "INSERT INTO calibration_sessions (id, review_cycle_id, name, session_date, updated_at) "
           "VALUES ('cs1', 'rc1', 'Term review', 1774000000, 1);"
           "INSERT INTO skills (id, name, updated_at) VALUES ('s1', 'Storytelling', 1);"
           "INSERT INTO employee_skills (id, employee_id, skill_id, proficiency_level, updated_at) "
           "VALUES ('es1', 'e1', 's1', 'advanced', 1);"
           "INSERT INTO talent_profiles (id, employee_id, updated_at) VALUES ('tp1', 'e1', 1);"
           "INSERT INTO career_paths (id, from_job_id, to_job_id, path_type, updated_at) VALUES ('cp1', 'j1', 'j2', 'promotion', 1);"
           "INSERT INTO talent_pools (id, name, updated_at) VALUES ('pool1', 'Future leads', 1);"
           "INSERT INTO succession_plans (id, position_id, candidate_id, updated_at) VALUES ('sp1', 'p1', 'e2', 1);"
           "INSERT INTO onboarding_checklists (id, name, updated_at) VALUES ('oc1', 'First week', 1);"
           "INSERT INTO onboarding_tasks (id, employee_id, checklist_id, title, updated_at) "
           "VALUES ('ot1', 'e1', 'oc1', 'Meet the class', 1);"
           "INSERT INTO job_requisitions (id, position_id, hiring_manager_id, requisition_number, status, updated_at) "
           "VALUES ('r1', 'p1', 'e1', 'REQ-260303-0007', 'open', 1);"
           "INSERT INTO applications (id, requisition_id, candidate_id, stage, updated_at) "
           "VALUES ('ap1', 'r1', 'e2', 'interview', 1);"
           "INSERT INTO interviews (id, application_id, scheduled_date, interview_type, interviewer_id, updated_at) "
           "VALUES ('i1', 'ap1', 1774000000, 'onsite', 'e1', 1);"
           "INSERT INTO offers (id, application_id, salary, currency, status, updated_at) "
           "VALUES ('o1', 'ap1', 50000, 'EUR', 'pending', 1);");
}

// Every tab of the people shell, opened in Arabic on a file with a record
// on each, leaves no English but what the shell writes in English in both
// languages and the stored values, in its widgets and in the cards it
// paints; each finding names the tab and the widget.
TEST_F(HrFormsReadability, EveryTabLeavesNoEnglishInArabic)
{
    useLanguage(true);
    // The shell reads the signed-in business's file.
    QTemporaryDir local;
    test::ScopedEnv localData{"LOCALAPPDATA", local.path().toUtf8()};
    AppDatabase::reinitializeForUser(QStringLiteral("nursery"));
    const auto closeFile = qScopeGuard([] { AppDatabase::closeDatabase(); });
    seedEveryTab(AppDatabase::getInstance().connection());
    const QList<test::KeptText> kept{
        {QStringLiteral("Fe1 Nasser"), "a stored name"},
        {QStringLiteral("Fe2 Candidate"), "a stored name"},
        {QStringLiteral("Nasser"), "a stored name"},
        {QStringLiteral("Candidate"), "a stored name"},
        {QStringLiteral("Kitchen"), "a stored department"},
        {QStringLiteral("Head Teacher"), "a stored job"},
        {QStringLiteral("Teacher"), "a stored job"},
        {QStringLiteral("Spring Break"), "a stored holiday"},
        {QStringLiteral("Annual Leave"), "a stored leave type"},
        {QStringLiteral("Paymaster"), "a stored vendor"},
        {QStringLiteral("Reading corner"), "a stored goal"},
        {QStringLiteral("Spring 2026"), "a stored cycle"},
        {QStringLiteral("Calm mornings"), "stored feedback"},
        {QStringLiteral("Term review"), "a stored session"},
        {QStringLiteral("Storytelling"), "a stored skill"},
        {QStringLiteral("Future leads"), "a stored pool"},
        {QStringLiteral("First week"), "a stored checklist"},
        {QStringLiteral("Meet the class"), "a stored task"},
        {QStringLiteral("REQ-260303-0007"), "a code"},
        {QStringLiteral("EUR"), "a currency code"},
        {QStringLiteral("AL"), "a leave code"},
        {QStringLiteral("POS-1"), "a position code"},
        {QStringLiteral("CSV"), "a file format's name"},
        {QStringLiteral("e2@school.test"), "an address"},
        {QStringLiteral("Career Paths"), "the shell names this tab in English in both languages"},
        {QStringLiteral("Add Career Path"), "the shell names this tab's button in English in both languages"},
    };
    HrMainPage page{&test::signedInPeopleContext, {&test::standInContactDetails, &test::standInNewContact}};
    page.resize(1180, 720);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    const auto loading = [&] {
        const auto bars = page.findChildren<QProgressBar*>();
        HrTabPage* shown = page.currentPage();
        // The record lists read on a worker: their cards come after the load.
        if (auto* records = qobject_cast<HrRecordPage*>(shown); records && records->isLoading()) return true;
        if (auto* leave = qobject_cast<LeaveManagementPage*>(shown); leave && leave->isLoading()) return true;
        return std::any_of(bars.begin(), bars.end(),
                           [&](QProgressBar* b) { return b->isVisibleTo(&page) && b->maximum() == 0; });
    };
    QStringList findings;
    const auto& categories = hrTabCategories();
    for (int c = 0; c < int(categories.size()); ++c)
        for (int t = 0; t < int(categories[c].items.size()); ++t) {
            page.onItemSelected(c, t);
            EXPECT_TRUE(QTest::qWaitFor([&] { return !loading(); }, 10000)) << c << "/" << t << " still loading";
            const QString tab = categories[c].items[t].label.english;
            for (const QString& finding : test::englishLeft(&page, kept))
                findings << tab + QStringLiteral(": ") + finding;
        }
    findings.removeDuplicates();
    EXPECT_TRUE(findings.isEmpty()) << findings.join(QLatin1Char('\n')).toStdString();
}

// The Core tabs on an empty file (their empty states) and the departments'
// org chart, in Arabic, leave no English.
TEST_F(HrFormsReadability, EmptyCoreTabsLeaveNoEnglishInArabic)
{
    useLanguage(true);
    QTemporaryDir local;
    test::ScopedEnv localData{"LOCALAPPDATA", local.path().toUtf8()};
    AppDatabase::reinitializeForUser(QStringLiteral("nursery"));
    const auto closeFile = qScopeGuard([] { AppDatabase::closeDatabase(); });
    HrMainPage page{&test::signedInPeopleContext, {&test::standInContactDetails, &test::standInNewContact}};
    page.resize(1180, 720);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    const auto loaded = [&] {
        auto* records = qobject_cast<HrRecordPage*>(page.currentPage());
        const auto bars = page.findChildren<QProgressBar*>();
        return (!records || !records->isLoading()) &&
               std::none_of(bars.begin(), bars.end(),
                            [&](QProgressBar* b) { return b->isVisibleTo(&page) && b->maximum() == 0; });
    };
    QStringList findings;
    const QList<test::KeptText> kept{
        {QStringLiteral("Career Paths"), "the shell names this tab in English in both languages"}};
    const auto& core = hrTabCategories().at(0);
    for (int t = 0; t < int(core.items.size()); ++t) {
        page.onItemSelected(0, t);
        EXPECT_TRUE(QTest::qWaitFor(loaded, 10000)) << t << " still loading";
        for (const QString& finding : test::englishLeft(&page, kept))
            findings << core.items[t].label.english + QStringLiteral(": ") + finding;
        if (core.items[t].showViewToggle) {
            page.setShowOrgChart(true);
            for (const QString& finding : test::englishLeft(&page, kept))
                findings << core.items[t].label.english + QStringLiteral(" org chart: ") + finding;
        }
    }
    findings.removeDuplicates();
    EXPECT_TRUE(findings.isEmpty()) << findings.join(QLatin1Char('\n')).toStdString();
}

}  // namespace

namespace {

// The timesheet grid under the dark theme: every cell of a day, a short day
// and a weekend among them, is dark behind light figures (they were white).
TEST_F(HrFormsReadability, TheTimesheetGridReadsInTheDarkTheme)
{
    test::applyTheme(AppTheme::darkTheme());
    TimesheetsPage page(context());
    page.resize(1000, 400);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !page.isLoading(); }, 30000));
    ASSERT_EQ(page.grid()->rowCount(), 1);
    const QModelIndex shortDay = page.grid()->index(0, 1);
    ASSERT_TRUE(page.grid()->setData(shortDay, QStringLiteral("6"), Qt::EditRole));
    ASSERT_TRUE(page.grid()->setData(page.grid()->index(0, 2), QStringLiteral("8"), Qt::EditRole));
    QCoreApplication::processEvents();
    const QImage image = page.view()->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    for (int column = 1; column <= 7; ++column) {
        const QRect cell = page.view()->visualRect(page.grid()->index(0, column));
        EXPECT_LT(QColor(image.pixel(cell.topLeft() + QPoint(3, 3))).lightness(), 128) << "day " << column;
    }
    for (int column : {1, 2}) {
        const QRect cell = page.view()->visualRect(page.grid()->index(0, column));
        EXPECT_GE(test::textContrast(image, cell.adjusted(2, 2, -2, -2)), 4.5) << "day " << column;
    }
    test::grabToPng(&page, QStringLiteral("hr_timesheets_dark"));
}

}  // namespace

namespace {

// A record card's chips and status badge under the dark theme: each pill's
// words stand out from its tint (they were drawn a shade darker than their
// colour, on a dark card).
TEST_F(HrFormsReadability, CardPillsReadInTheDarkTheme)
{
    test::applyTheme(AppTheme::darkTheme());
    (void)PayrollExportService(context()).createExport(QStringLiteral("e1"), sql::DateTime::fromLocal(2026, 3, 1),
                                                       sql::DateTime::fromLocal(2026, 3, 14), QStringLiteral("Paymaster"),
                                                       QStringLiteral("CSV"));
    std::unique_ptr<HrRecordPage> page(makePayrollExportsPage(context()));
    page->resize(900, 400);
    page->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !page->isLoading(); }, 10000));
    QWidget* viewport = page->listView()->viewport();
    const QImage image = viewport->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRect card = page->cardRect(0);
    // The texts between the leading circle and the card's buttons: the
    // title line with the badge and the chips' line under the period.
    // (The row's first and last 6 px are its margin, where the page shows.)
    const QRect line(card.left() + 70, card.top() + 6, page->buttonRect(0, HrCardAction::complete).left() - card.left() - 74,
                     card.height() - 12);
    // Inside the card, clear of the row's 6 px margin where the page shows.
    const QRgb cardColour = image.pixel(card.left() + 60, card.bottom() - 10);
    // Each pill is a run of its tint's colour; three of them: vendor, format, status.
    QList<QRect> pills;
    for (int pill = 0; pill < 3; ++pill) {
        std::map<QRgb, int> counts;
        for (int y = line.top(); y <= line.bottom(); ++y)
            for (int x = line.left(); x <= line.right(); ++x)
                if (const QRgb c = image.pixel(x, y);
                    c != cardColour && std::none_of(pills.begin(), pills.end(), [&](const QRect& r) { return r.contains(x, y); }))
                    ++counts[c];
        ASSERT_FALSE(counts.empty()) << "pill " << pill;
        const QRgb tint = std::max_element(counts.begin(), counts.end(),
                                           [](const auto& l, const auto& r) { return l.second < r.second; })->first;
        // The first run of the tint, up to the card between it and the next
        // pill (two pills of one colour share a tint on a lighter card).
        int seedX = -1, seedY = -1;
        for (int x = line.left(); x <= line.right() && seedX < 0; ++x)
            for (int y = line.top(); y <= line.bottom(); ++y)
                if (image.pixel(x, y) == tint && std::none_of(pills.begin(), pills.end(), [&](const QRect& r) { return r.contains(x, y); })) {
                    seedX = x;
                    seedY = y;
                    break;
                }
        ASSERT_GE(seedX, 0) << "pill " << pill;
        int runY = seedY;
        for (int y = line.top(); y <= line.bottom(); ++y)  // the pill's middle: its longest row of tint
            if (image.pixel(seedX + 2, y) == tint) runY = y;
        runY = (seedY + runY) / 2;
        int endX = seedX;
        while (endX < line.right() && image.pixel(endX + 1, runY) != cardColour) ++endX;
        QRect box;
        for (int y = line.top(); y <= line.bottom(); ++y)
            for (int x = seedX; x <= endX; ++x)
                if (image.pixel(x, y) == tint) box |= QRect(x, y, 1, 1);
        pills << box;
        EXPECT_GE(test::textContrast(image, box.adjusted(6, 2, -6, -2)), 4.5) << "pill " << pill;
    }
    test::grabToPng(page.get(), QStringLiteral("hr_card_pills_dark"));
}

}  // namespace

namespace {

// On an Arabic program every tab's filter menu offers its statuses in
// Arabic, as the cards' badges name them (they were English).
TEST_F(HrFormsReadability, FilterOptionsReadInArabic)
{
    useLanguage(true);
    const auto& l = AppLocalizations::of();
    static const QRegularExpression latin(QStringLiteral("[A-Za-z]"));
    QStringList english;
    for (const auto& category : hrTabCategories())
        for (const auto& item : category.items)
            for (const auto& option : item.filterOptions)
                if (option.label.in(l).contains(latin)) english << item.label.english + QStringLiteral(": ") + option.label.in(l);
    EXPECT_TRUE(english.isEmpty()) << english.join(QLatin1Char('\n')).toStdString();
}

}  // namespace

namespace {

// A pending leave card under the dark theme: its type-and-dates line reads
// against the card (it was a mid grey meant for a white card).
TEST_F(HrFormsReadability, PendingLeaveCardsReadInTheDarkTheme)
{
    test::applyTheme(AppTheme::darkTheme());
    db->connection().execute("INSERT INTO leave_types (id, code, name) VALUES ('t', 'AL', 'Annual Leave')");
    db->connection().execute("INSERT INTO leave_requests (id, employee_id, leave_type_id, start_date, end_date, "
                             "days_requested, status) VALUES ('r', 'e1', 't', ?, ?, 2, 'pending')",
                             {sql::DateTime::fromLocal(2026, 6, 20), sql::DateTime::fromLocal(2026, 6, 21)});
    LeaveManagementPage page(context());
    page.resize(1000, 560);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !page.isLoading(); }, 30000));
    ASSERT_EQ(page.cardTexts().size(), 1u);
    auto* list = page.pendingList();
    QCoreApplication::processEvents();
    const QImage image = list->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // The line under the name, beside the avatar: the card's padding, the
    // avatar and its gap, then one line down.
    const QRect row = list->visualRect(list->model()->index(0, 0));
    const QRect detail(row.left() + 60, row.top() + 4 + 12 + 18, row.width() - 90, 18);
    EXPECT_GE(test::textContrast(image, detail), 4.5);
    // Approve's white word on its violet.
    EXPECT_GE(test::textContrast(image, list->buttonRect(0, true).adjusted(3, 3, -3, -3)), 4.5);
    test::grabToPng(&page, QStringLiteral("hr_leave_pending_dark"));
}

}  // namespace

