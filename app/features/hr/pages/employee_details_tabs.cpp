// The employee page's tabs that show what other services know of the
// employee: attendance events, leave requests, documents and notes.
#include "app/features/hr/pages/employee_details_page.h"

#include "app/features/hr/pages/hr_page_words.h"
#include "app/features/hr/services/employee_attendance_service.h"
#include "app/theme/muted_ink.h"
#include "app/l10n/app_localizations.h"
#include "app/l10n/bidi_text.h"
#include "app/widgets/enhanced_snack_bar.h"
#include "app/widgets/material_icons.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvo {

namespace {

// The parts of a card its caller goes on filling: `texts` takes lines below the title, `row` takes
// what stands at the far end. Nothing here owns them; they belong to `frame`, which has no parent
// until the caller adds it to a column.
struct DetailCard {
    QFrame* frame;
    QVBoxLayout* texts;
    QHBoxLayout* row;
};

DetailCard detailCard(char16_t icon, const QString& title)
{
    auto* frame = new QFrame;
    frame->setObjectName(QStringLiteral("detailCard"));
    auto* row = new QHBoxLayout(frame);
    auto* glyph = new QLabel;
    glyph->setObjectName(QStringLiteral("detailIcon"));
    glyph->setProperty("glyph", int(icon));
    glyph->setPixmap(MaterialIcons::pixmap(icon, QColor(0x6B, 0x72, 0x80), 22));
    // One width for all glyphs, so the titles of cards below each other start at the same place.
    glyph->setFixedWidth(24);
    row->addWidget(glyph, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    auto* heading = new QLabel(title);
    heading->setObjectName(QStringLiteral("detailTitle"));
    texts->addWidget(heading);
    // The stretch gives the texts all the spare width, which pushes a pill or label added to the
    // row later to its far end.
    row->addLayout(texts, 1);
    return {frame, texts, row};
}

// "verified" as "Verified", the form the page's word list knows.
QString capitalised(const QString& status)
{
    // The rest is lowered as well, so "VERIFIED" and "verified" both find the same entry. An empty
    // status is returned early because at(0) needs a character.
    return status.isEmpty() ? status : status.at(0).toUpper() + status.mid(1).toLower();
}

// The stored kind in English; its Arabic on an Arabic page.
QString eventTypeShown(EventType type, const HrPageWords& w)
{
    if (w.english) return eventTypeName(type);
    switch (type) {
    case EventType::oneTime: return QStringLiteral("لمرة واحدة");
    case EventType::recurring: return QStringLiteral("متكرر");
    case EventType::scheduledInterval: return QStringLiteral("فترة مجدولة");
    }
    // Reached by a value outside the three kinds, which then shows its stored name. The switch has
    // no default, so a compiler can point out a kind added later.
    return eventTypeName(type);
}

// Makes a pill without a parent; the layout it is added to takes it over. The colours go into the
// style sheet as they are, text colour first, so both must be written as a style sheet expects.
// Upper-casing leaves Arabic words as they were.
QLabel* statusPill(const QString& status, const QString& fg, const QString& bg)
{
    auto* pill = new QLabel(status.toUpper());
    pill->setStyleSheet(QStringLiteral("color:%1;background:%2;border-radius:8px;padding:2px 8px;font-size:11px;"
                                       "font-weight:600;")
                            .arg(fg, bg));
    return pill;
}

}  // namespace

void EmployeeDetailsPage::createWorkScheduleEvent()
{
    QPointer<EmployeeDetailsPage> self(this);
    // The service logs what it made or why it made nothing; a press that
    // made nothing says why.
    WorkScheduleProblem problem = WorkScheduleProblem::none;
    (void)EmployeeAttendanceService(context_).createWorkScheduleEvent(employee_.id, context_.now(), &problem);
    // Tested before any member is used again after the service's call.
    if (!self) return;
    // Read again whether or not an event was made. As the tab was read before, it keeps its empty
    // state until the answer lands, and then the button that was pressed is deleted with it.
    reloadTab(attendanceTab);
    // The outcome is judged by `problem` alone, as the call's result is discarded. The flag is
    // true for every locale but "en".
    if (problem != WorkScheduleProblem::none)
        EnhancedSnackBar::showError(
            this, EmployeeAttendanceService::problemText(problem, AppLocalizations::of().localeName() != "en"));
}

void EmployeeDetailsPage::buildAttendanceTab(QVBoxLayout* column, const EmployeeTabRead& read)
{
    if (!hasId(column)) return;
    const HrPageWords w;
    const auto& events = read.events;
    if (events.empty()) {
        addEmptyState(column, 0xe615, w("No attendance events found", "لا توجد أحداث حضور"));  // event busy
        // A text button under the empty state, as the way out of it.
        auto* create = new QPushButton(w("Create Work Schedule Event", "إنشاء حدث جدول العمل"));
        create->setObjectName(QStringLiteral("createWorkSchedule"));
        create->setFlat(true);
        create->setIcon(MaterialIcons::icon(0xe145, QColor(0x25, 0x63, 0xEB), 18));
        create->setStyleSheet(QStringLiteral("QPushButton{background:transparent;color:#2563EB;border:none;}"));
        connect(create, &QPushButton::clicked, this, &EmployeeDetailsPage::createWorkScheduleEvent);
        column->addWidget(create, 0, Qt::AlignHCenter);
        return;
    }
    for (const auto& event : events) {
        DetailCard card = detailCard(0xe878, event.name);
        // An event without a description still gets its label, with no text in it.
        auto* description = new QLabel(event.description.value_or(QString()));
        description->setWordWrap(true);
        // Room for two lines of text and 2 pixels more: a line spacing of 16 gives 34. A longer
        // description is cut off there instead of making the card taller.
        description->setMaximumHeight(description->fontMetrics().lineSpacing() * 2 + 2);
        card.texts->addWidget(description);
        auto* type = new QLabel(eventTypeShown(event.eventType, w));
        type->setStyleSheet(mutedSheet(QStringLiteral("color:palette(placeholder-text);font-size:11px;")));
        card.row->addWidget(type, 0, Qt::AlignTop);
        column->addWidget(card.frame);
    }
}

void EmployeeDetailsPage::buildLeaveTab(QVBoxLayout* column, const EmployeeTabRead& read)
{
    if (!hasId(column)) return;
    const HrPageWords w;
    // One decimal, so that half days show: 2.5 stays "2.5" and 3 becomes "3.0".
    const auto figure = [&w](double value) { return figureInLine(QString::number(value, 'f', 1), !w.english); };
    addHeading(column, w("Leave Requests", "طلبات الإجازة"), w("Request Leave", "طلب إجازة"),
               [this] { openLeaveRequestDialog(); });
    // This year's balance, one line per leave type, under the year it counts.
    if (!read.balance.empty()) {
        auto* year = new QLabel(w("Leave balance for ", "رصيد الإجازات لعام ") +
                                figureInLine(QString::number(read.balanceYear), !w.english));
        year->setObjectName(QStringLiteral("leaveBalanceYear"));
        year->setStyleSheet(QStringLiteral("font-weight:600;"));
        column->addWidget(year);
    }
    // With 3.5 days taken, 17.5 remaining and an allowance of 21 a line reads "Annual: 3.5 days
    // taken, 17.5 of 21.0 days remaining". A type without a limit ends after the days taken.
    for (const auto& line : read.balance) {
        QString text = sentenceStart(!w.english) + textInLine(line.leaveTypeName, !w.english) + QStringLiteral(": ") +
                       figure(line.taken) + w(" days taken", " يوم مأخوذ");
        // The allowance is read below without a test of its own, so remaining() may only hold a
        // value when the allowance does.
        if (const auto left = line.remaining())
            text += w(", ", "، ") + figure(*left) + w(" of ", " من ") + figure(*line.allowance) +
                    w(" days remaining", " يوم متبقٍ");
        auto* balance = new QLabel(text);
        balance->setObjectName(QStringLiteral("leaveBalanceLine"));
        column->addWidget(balance);
    }
    const auto& requests = read.leave;
    // No return here, unlike the empty attendance tab: the heading and any balance lines are
    // already in place, and the loop below simply has nothing to do.
    if (requests.empty())
        column->addWidget(new QLabel(w("No leave requests found", "لا توجد طلبات إجازة")), 0, Qt::AlignHCenter);
    for (const auto& r : requests) {
        // A request for a single day shows its date twice, as "5/3/2024 - 5/3/2024". The whole
        // range is passed as one figure, not as two.
        DetailCard card = detailCard(0xe935, figureInLine(employeeDateText(r.startDate) + QStringLiteral(" - ") +
                                                              employeeDateText(r.endDate),
                                                          !w.english));
        card.texts->addWidget(new QLabel(w.english ? r.daysText() : figure(r.daysRequested) + QStringLiteral(" يوم")));
        if (const QString half = r.halfDaysText(); !half.isEmpty()) {
            auto* halfDays = new QLabel(w.label(half));
            halfDays->setObjectName(QStringLiteral("leaveHalfDays"));
            card.texts->addWidget(halfDays);
        }
        if (r.reason && !r.reason->isEmpty()) {
            auto* reason = new QLabel(*r.reason);
            reason->setWordWrap(true);
            card.texts->addWidget(reason);
        }
        // Compared in lower case, so the stored spelling of a status doesn't matter. Approved is
        // green and pending amber; every other status, known or not, falls to the red pill under
        // its own word, capitalised first because the word list is asked for that form.
        const QString s = r.status.toLower();
        if (s == QLatin1String("approved"))
            card.row->addWidget(statusPill(w.english ? r.status : QStringLiteral("موافق عليه"), "#059669", "#D1FAE5"), 0,
                                Qt::AlignVCenter);
        else if (s == QLatin1String("pending"))
            card.row->addWidget(statusPill(w.english ? r.status : QStringLiteral("معلق"), "#B45309", "#FEF3C7"), 0,
                                Qt::AlignVCenter);
        else
            card.row->addWidget(statusPill(w.label(capitalised(r.status)), "#DC2626", "#FEE2E2"), 0,
                                Qt::AlignVCenter);
        column->addWidget(card.frame);
    }
}

void EmployeeDetailsPage::buildDocumentsTab(QVBoxLayout* column, const EmployeeTabRead& read)
{
    if (!hasId(column)) return;
    const HrPageWords w;
    // The words are captured by value, since `w` is a local that is gone when the button is
    // pressed.
    addHeading(column, w("Documents", "المستندات"), w("Upload", "رفع"),
               [this, w] { emit messageRequested(w("Upload document - Coming soon", "رفع المستندات - قريباً")); }, 0xe2c6);
    const auto& documents = read.documents;
    if (documents.empty()) column->addWidget(new QLabel(w("No documents found", "لا توجد مستندات")), 0, Qt::AlignHCenter);
    // Taken once, so that all documents are measured against the same moment, and a document's
    // object name and its colour can't disagree.
    const sql::DateTime now = context_.now();
    for (const auto& d : documents) {
        DetailCard card = detailCard(0xe873, d.name);
        card.texts->addWidget(new QLabel(w("Type: ", "النوع: ") + d.documentType));
        // A document without an expiry date gets no such line.
        if (d.expiryDate) {
            auto* expiry = new QLabel(w("Expires: ", "ينتهي في: ") + figureInLine(employeeDateText(*d.expiryDate), !w.english));
            // The name tells the two states apart without reading the colour.
            expiry->setObjectName(d.isExpiredAt(now) ? QStringLiteral("expired") : QStringLiteral("expires"));
            expiry->setStyleSheet(d.isExpiredAt(now) ? QStringLiteral("color:#DC2626;")
                                                     : mutedSheet(QStringLiteral("color:palette(placeholder-text);")));
            card.texts->addWidget(expiry);
        }
        // Here a status that is neither verified nor uploaded is amber, whereas the leave tab
        // shows its remaining statuses in red.
        const QString s = d.status.toLower();
        if (s == QLatin1String("verified")) card.row->addWidget(statusPill(w.label(capitalised(d.status)), "#059669", "#D1FAE5"), 0, Qt::AlignVCenter);
        else if (s == QLatin1String("uploaded")) card.row->addWidget(statusPill(w.label(capitalised(d.status)), "#2563EB", "#DBEAFE"), 0, Qt::AlignVCenter);
        else card.row->addWidget(statusPill(w.label(capitalised(d.status)), "#B45309", "#FEF3C7"), 0, Qt::AlignVCenter);
        column->addWidget(card.frame);
    }
}

// Takes no read and doesn't ask hasId(), as nothing on this tab is looked up for the employee.
// That is also why reloadTab() can build it at once, without the worker.
void EmployeeDetailsPage::buildNotesTab(QVBoxLayout* column)
{
    const HrPageWords w;
    addHeading(column, w("HR Notes", "ملاحظات الموارد البشرية"), w("Add Note", "إضافة ملاحظة"),
               [this, w] { emit messageRequested(w("Add note - Coming soon", "إضافة ملاحظة - قريباً")); });
    auto* text = new QLabel(w("Notes functionality will be implemented in a future update",
                              "ستتوفر الملاحظات في تحديث قادم"));
    text->setStyleSheet(mutedSheet(QStringLiteral("color:palette(placeholder-text);")));
    column->addWidget(text, 0, Qt::AlignHCenter);
}

}  // namespace orvo
