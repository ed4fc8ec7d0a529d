// The student details page's body: the tabs' fields, the header card of the
// narrow layout and the sidebar of the wide one.
// A student's page: its Overview, Parent and Medical tabs and the figures
// cards above them.
#include "app/features/nursery/pages/student_details_page.h"

#include "app/data/app_database.h"
#include "app/data/data_service/model_conversions.h"
#include "app/features/nursery/widgets/student_attendance_dialog.h"
#include "app/features/nursery/widgets/student_notes_tab.h"
#include "app/features/nursery/widgets/student_status_sheet.h"
#include "app/l10n/bidi_text.h"
#include "app/l10n/program_language.h"
#include "app/pages/screen_parts.h"
#include "app/theme/app_theme.h"
#include "app/theme/readable_tone.h"
#include "app/widgets/flow_layout.h"
#include "app/widgets/material_icons.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDialog>
#include <QGraphicsOpacityEffect>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPropertyAnimation>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvo {

namespace {

// The width of a figures card on the Overview tab.
constexpr int kStatCardWidth = 180;

// Handed to choiceField as both the value list and the label list, so blood types read the same in
// either language. Gender, by contrast, pairs the plain values "male" and "female" with translated
// labels.
const QStringList kBloodTypes = {QStringLiteral("A+"), QStringLiteral("A-"), QStringLiteral("B+"), QStringLiteral("B-"),
                                 QStringLiteral("AB+"), QStringLiteral("AB-"), QStringLiteral("O+"), QStringLiteral("O-")};

// A column of titled sections, two items to a row.
class SectionColumn {
public:
    // Fills the tab with a frameless scroll area whose inner widget carries the column. Sections
    // go into that column, so a long tab scrolls instead of stretching the page.
    explicit SectionColumn(QWidget* tab)
    {
        auto* scroll = new QScrollArea(tab);
        // Lets the inner widget follow the viewport's width. Without it the widget would stay at
        // its size hint and the two grid columns would not widen with the page.
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        auto* inner = new QWidget(scroll);
        column_ = new QVBoxLayout(inner);
        column_->setContentsMargins(16, 16, 16, 16);
        column_->setSpacing(24);
        // The column layout is already installed on the inner widget here. QScrollArea expects the
        // layout to be there before it takes the widget.
        scroll->setWidget(inner);
        auto* outer = new QVBoxLayout(tab);
        outer->setContentsMargins(0, 0, 0, 0);
        outer->addWidget(scroll);
        inner_ = inner;
    }
    // The stretch must come after the last section, where it takes the spare height and keeps the
    // sections packed at the top. Each tab builder holds this object as a local, so the stretch is
    // added as the builder returns.
    ~SectionColumn() { column_->addStretch(); }
    // A copy would share the same column and add a second stretch when destroyed.
    SectionColumn(const SectionColumn&) = delete;
    SectionColumn& operator=(const SectionColumn&) = delete;

    QWidget* parent() const { return inner_; }
    // Puts a title, an optional note and a two-column grid in one box at the end of the column.
    // With an empty item list only the heading shows, which the builders use before placing a
    // full-width widget with add().
    void section(const QString& title, const QList<QWidget*>& items, const QString& note = {})
    {
        auto* box = new QWidget(inner_);
        auto* v = new QVBoxLayout(box);
        v->setContentsMargins(0, 0, 0, 0);
        v->addWidget(ScreenParts::sectionTitle(title, box));
        if (!note.isEmpty()) {
            auto* n = new QLabel(note, box);
            n->setStyleSheet(QStringLiteral("font-style: italic; color: %1;").arg(AppTheme::current().colors.textHint.name()));
            v->addWidget(n);
        }
        auto* grid = new QGridLayout;
        grid->setHorizontalSpacing(16);
        grid->setVerticalSpacing(12);
        // Equal stretch on both columns lets paired fields share the width evenly.
        grid->setColumnStretch(0, 1);
        grid->setColumnStretch(1, 1);
        for (int i = 0; i < items.size(); ++i) {
            items[i]->setParent(box);
            // Fills row by row: items 0 to 4 land at (0,0), (0,1), (1,0), (1,1) and (2,0), so an
            // odd last item sits alone in the first column.
            grid->addWidget(items[i], i / 2, i % 2);
        }
        v->addLayout(grid);
        column_->addWidget(box);
    }
    // Gives the widget the column's full width instead of half a row. The layout reparents it to
    // the inner widget.
    void add(QWidget* widget) { column_->addWidget(widget); }

private:
    QWidget* inner_ = nullptr;
    QVBoxLayout* column_ = nullptr;
};

// Runs an action when the watched card is clicked.
class CardClick : public QObject {
public:
    // The card is the parent, so the filter is destroyed with it and callers need not keep the
    // pointer.
    CardClick(QWidget* card, std::function<void()> action) : QObject(card), action_(std::move(action))
    {
        card->installEventFilter(this);
        card->setCursor(Qt::PointingHandCursor);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Releases over the card's labels arrive here as well, because a plain QLabel ignores
        // mouse events and Qt passes them up to the card.
        if (event->type() == QEvent::MouseButtonRelease) {
            // Waits until the release has been fully handled, so an action that opens a dialog
            // does not run inside the card's event delivery. With this object as context, a card
            // destroyed in the meantime cancels the pending action.
            QTimer::singleShot(0, this, action_);
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> action_;
};

}  // namespace

// Returns a tab without a parent, for the caller to place. The editable fields receive addresses
// of members of values_, while the ID is plain text taken from current_. It also builds the
// figures cards, so notesTab_ must exist before this is called.
QWidget* StudentDetailsPage::buildOverviewTab()
{
    auto* tab = new QWidget;
    SectionColumn c(tab);
    c.section(inProgramLanguage("Student Information", "معلومات الطالب"),
              {readOnlyField(inProgramLanguage("Student ID", "معرف الطالب"),
                             current_.studentId ? *current_.studentId : inProgramLanguage("Not synced", "غير متزامن")),
               dateField(),
               choiceField(QStringLiteral("gender"), inProgramLanguage("Gender", "الجنس"), &values_.gender,
                           {QStringLiteral("male"), QStringLiteral("female")},
                           {inProgramLanguage("Male", "ذكر"), inProgramLanguage("Female", "أنثى")}),
               choiceField(QStringLiteral("bloodType"), inProgramLanguage("Blood Type", "فصيلة الدم"), &values_.bloodType,
                           kBloodTypes, kBloodTypes),
               textField(QStringLiteral("nationality"), inProgramLanguage("Nationality", "الجنسية"), &values_.nationality),
               groupField()});
    // The cards go in through add() because they wrap in a FlowLayout of their own rather than sit
    // in the two-column grid.
    c.section(inProgramLanguage("Quick Stats", "إحصائيات سريعة"), {});
    c.add(buildStatisticsCards());
    return tab;
}

QWidget* StudentDetailsPage::buildParentTab()
{
    auto* tab = new QWidget;
    SectionColumn c(tab);
    c.section(inProgramLanguage("Primary Parent/Guardian", "ولي الأمر الأساسي"), {parentContactField()});
    c.section(inProgramLanguage("Secondary Parent/Guardian", "ولي الأمر الثانوي"),
              {textField(QStringLiteral("parentName"), inProgramLanguage("Parent Name", "اسم ولي الأمر"), &values_.parentName),
               textField(QStringLiteral("parentPhone"), inProgramLanguage("Phone", "الهاتف"), &values_.parentPhone),
               textField(QStringLiteral("parentEmail"), inProgramLanguage("Email", "البريد الإلكتروني"), &values_.parentEmail),
               textField(QStringLiteral("parentOccupation"), inProgramLanguage("Occupation", "المهنة"), &values_.parentOccupation),
               textField(QStringLiteral("parentAddress"), inProgramLanguage("Address", "العنوان"), &values_.parentAddress)},
              inProgramLanguage("Enter details for an additional parent, guardian, or emergency contact",
                          "أدخل بيانات ولي أمر إضافي أو وصي أو جهة اتصال للطوارئ"));
    c.section(inProgramLanguage("Emergency Contact", "جهة اتصال الطوارئ"),
              {textField(QStringLiteral("emergencyContactName"), inProgramLanguage("Contact Name", "اسم جهة الاتصال"),
                         &values_.emergencyContactName),
               textField(QStringLiteral("emergencyContactPhone"), inProgramLanguage("Phone", "الهاتف"), &values_.emergencyContactPhone),
               textField(QStringLiteral("emergencyContactRelation"), inProgramLanguage("Relationship", "صلة القرابة"),
                         &values_.emergencyContactRelation),
               textField(QStringLiteral("pickupAuthorizedPersons"), inProgramLanguage("Pickup Authorized", "المصرح لهم بالاستلام"),
                         &values_.pickupAuthorizedPersons)});
    return tab;
}

QWidget* StudentDetailsPage::buildMedicalTab()
{
    auto* tab = new QWidget;
    SectionColumn c(tab);
    // Uses the same values_.bloodType as the Overview tab but under its own key,
    // "medicalBloodType", so the two fields stay distinct while sharing one value.
    c.section(inProgramLanguage("Medical Information", "المعلومات الطبية"),
              {choiceField(QStringLiteral("medicalBloodType"), inProgramLanguage("Blood Type", "فصيلة الدم"), &values_.bloodType,
                           kBloodTypes, kBloodTypes),
               textField(QStringLiteral("allergies"), inProgramLanguage("Allergies", "الحساسية"), &values_.allergies),
               textField(QStringLiteral("medications"), inProgramLanguage("Medications", "الأدوية"), &values_.medications),
               textField(QStringLiteral("dietaryRestrictions"), inProgramLanguage("Dietary Restrictions", "القيود الغذائية"),
                         &values_.dietaryRestrictions)});
    c.section(inProgramLanguage("Doctor Information", "معلومات الطبيب"),
              {textField(QStringLiteral("doctorName"), inProgramLanguage("Doctor Name", "اسم الطبيب"), &values_.doctorName),
               textField(QStringLiteral("doctorPhone"), inProgramLanguage("Doctor Phone", "هاتف الطبيب"), &values_.doctorPhone)});
    c.section(inProgramLanguage("Medical Notes", "ملاحظات طبية"), {});
    // Added outside the grid so the notes field spans the whole column.
    c.add(textField(QStringLiteral("medicalInfo"), inProgramLanguage("Medical Notes", "ملاحظات طبية"), &values_.medicalInfo, true));
    return tab;
}

// Builds four cards from the state held at this moment: current_, stats_, linkedEvents_ and the
// notes tab. The texts are computed once during the build.
QWidget* StudentDetailsPage::buildStatisticsCards()
{
    const auto& theme = AppTheme::current();
    auto* box = new QWidget;
    auto* grid = new FlowLayout(box, 12);
    // One reading of the clock serves the age, the enrolment and the month, so the cards cannot
    // disagree if midnight passes during the build.
    const QDateTime now = QDateTime::currentDateTime();
    const bool arabic = programIsArabic();
    // The locale is named explicitly so the month follows the program's language rather than the
    // system's. September is written in full in Arabic and as "Sep" in English.
    const QString month = arabic ? QLocale(QLocale::Arabic).monthName(now.date().month(), QLocale::LongFormat)
                                 : QLocale(QLocale::English).monthName(now.date().month(), QLocale::ShortFormat);
    QString attendance = QStringLiteral("—");
    QString monthText = month;
    // Loading is tested first, so figures still held in stats_ are not shown while it lasts. The
    // dash remains when nothing is loading and stats_ is empty; 18 present of 20 gives "18/20".
    if (loadingAttendance_) {
        attendance = QStringLiteral("...");
    } else if (!stats_.isEmpty()) {
        attendance = QStringLiteral("%1/%2").arg(stats_.value(QStringLiteral("present"))).arg(stats_.value(QStringLiteral("total")));
        // No suffix is added for zero events. In English, one event gives "Sep • 1 event" and
        // three give "Sep • 3 events".
        if (linkedEvents_ > 0)
            monthText += arabic ? QStringLiteral(" • %1 فعالية").arg(figureInLine(QString::number(linkedEvents_), true))
                                : QStringLiteral(" • %1 event%2").arg(linkedEvents_).arg(linkedEvents_ >= 2 ? QStringLiteral("s") : QString());
    }
    // Captures locals by reference, so it may only be called within this method. The name becomes
    // the style sheet selector and the stem of child names: "ageCard" yields "ageCardIcon" and
    // "ageCardValue".
    const auto card = [&](const QString& name, char16_t icon, const QString& title, const QString& value,
                          const QString& subtitle, const QColor& accent) {
        auto* f = new QFrame(box);
        f->setObjectName(name);
        f->setFixedWidth(kStatCardWidth);
        // Writes the accent as #AARRGGBB, the form that carries alpha into a style sheet: #102030
        // at 0.15 becomes #26102030.
        const auto wash = [&accent](double alpha) {
            QColor c = accent;
            c.setAlphaF(float(alpha));
            return c.name(QColor::HexArgb);
        };
        // The selector names the frame because QLabel derives from QFrame: a bare QFrame rule
        // would give every label its own gradient and border.
        f->setStyleSheet(QStringLiteral("QFrame#%1 { background: qlineargradient(x1: 0, y1: 0, x2: 1, y2: 1, stop: 0 %2,"
                                        " stop: 1 %3); border: 1.5px solid %4; border-radius: 12px; }"
                                        " QLabel { background: transparent; border: none; }")
                             .arg(name, wash(0.05), wash(0.15), wash(0.3)));
        auto* v = new QVBoxLayout(f);
        v->setContentsMargins(14, 12, 14, 12);
        v->setSpacing(4);
        auto* tile = new QLabel(f);
        tile->setObjectName(name + QStringLiteral("Icon"));
        tile->setFixedSize(36, 36);
        tile->setAlignment(Qt::AlignCenter);
        tile->setPixmap(MaterialIcons::pixmap(icon, Qt::white, 20));
        tile->setStyleSheet(QStringLiteral("QLabel { background: %1; border-radius: 10px; }").arg(accent.name()));
        // Leading alignment keeps the tile at its own size on the side where text starts, which is
        // the right in an Arabic layout.
        v->addWidget(tile, 0, Qt::AlignLeading);
        // Grey and accent texts deepened to read on the strongest part of the wash (over the page's background).
        QColor strongest = accent;
        // Must equal the gradient's last stop above, 0.15; if only one changes, the text is toned
        // for a wash the card does not have.
        strongest.setAlphaF(0.15f);
        QColor page = palette().color(QPalette::Window);
        // Keeps the darkest of the window, background and surface colours: luminances of 0.9, 1.0
        // and 0.8 would select the last.
        for (const QColor& c : {theme.scheme.background, theme.scheme.surface})
            if (toneLuminance(c) < toneLuminance(page)) page = c;
        const QColor behind = toneOver(strongest, page);
        const QString grey = readableTone(theme.colors.textSecondary, behind).name();
        auto* t = new QLabel(title, f);
        t->setStyleSheet(QStringLiteral("QLabel { color: %1; font-size: 12px; }").arg(grey));
        auto* val = new QLabel(value, f);
        val->setObjectName(name + QStringLiteral("Value"));
        // The accent as text, deepened where it would not read on the card (amber on white).
        val->setStyleSheet(QStringLiteral("QLabel { color: %1; font-size: 22px; font-weight: bold; }")
                               .arg(readableTone(accent, behind).name()));
        auto* sub = new QLabel(subtitle, f);
        // The card is fixed at 180 wide with margins of 14 on both sides, leaving at most 152 for
        // text, so a month with its event count may need a second line.
        sub->setWordWrap(true);
        sub->setStyleSheet(QStringLiteral("QLabel { color: %1; font-size: 11px; }").arg(grey));
        // Figures such as "6 y 7 m" would follow their own direction; they keep the page's side.
        const Qt::Alignment side = Qt::AlignAbsolute | (layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft);
        // AlignAbsolute stops Qt from mirroring the side again: in a right-to-left layout a plain
        // AlignRight would end up on the left.
        for (QLabel* label : {t, val, sub}) {
            label->setAlignment(side | Qt::AlignVCenter);
            v->addWidget(label);
        }
        return f;
    };
    const QDateTime born = current_.dateOfBirth.toQDateTime();
    grid->addWidget(card(QStringLiteral("ageCard"), 0xe7e9, inProgramLanguage("Age", "العمر"),
                         student_details::ageText(born.date(), now.date()),
                         inProgramLanguage("Born ", "تاريخ الميلاد ") + student_details::dayMonthYear(born), theme.colors.info));
    const QDateTime enrolled = current_.enrollmentDate.toQDateTime();
    grid->addWidget(card(QStringLiteral("enrolledCard"), 0xe80c, inProgramLanguage("Enrolled", "مسجل"),
                         student_details::enrolmentText(enrolled, now),
                         inProgramLanguage("Since ", "منذ ") + student_details::dayMonthYear(enrolled), theme.colors.success));
    auto* attendanceCard = card(QStringLiteral("attendanceCard"), 0xe86c, inProgramLanguage("Attendance", "الحضور"), attendance,
                                monthText, theme.colors.warningDark);
    // The QPointer turns null when the page is destroyed, and the action then does nothing instead
    // of reaching through a dead page pointer.
    new CardClick(attendanceCard, [this, self = QPointer<StudentDetailsPage>(this)] {
        if (self) StudentAttendanceDialog::show(this, db_, current_.id, current_.firstName + QLatin1Char(' ') + current_.lastName);
    });
    grid->addWidget(attendanceCard);
    // Asks the notes tab for both its loading state and its count, so a count is shown only once
    // loading has ended.
    auto* notes = card(QStringLiteral("notesCard"), 0xe06f, inProgramLanguage("Notes", "ملاحظات"),
                       notesTab_->isLoading() ? QStringLiteral("...") : QString::number(notesTab_->noteCount()),
                       inProgramLanguage("View notes", "عرض الملاحظات"), theme.colors.amber);
    new CardClick(notes, [this, self = QPointer<StudentDetailsPage>(this)] {
        if (self) showNotesDialog();
    });
    grid->addWidget(notes);
    return box;
}

}  // namespace orvo
