/*
 * Builds the offers page and the small dialog that asks for a new expiry. The loader in
 * makeOffersPage joins each offer to its candidate's name and its expired state, and the resulting
 * OfferEntry feeds the card and the search. The moves on a card keep a copy of the context and the
 * offer's id, call the service when they run, and answer with the text to show. Accepting is the
 * one move with a second step: it reads the hire state after the change and may offer to close the
 * requisition and fill the position.
 */
#include "app/features/hr/pages/offers_page.h"

#include "app/features/hr/pages/hr_card_moves.h"
#include "app/features/hr/pages/hr_page_words.h"
#include "app/features/hr/pages/hr_record_dialogs.h"
#include "app/features/hr/pages/hr_record_loads.h"
#include "app/features/hr/pages/hr_record_page.h"
#include "app/features/hr/pages/offer_dialog.h"
#include "app/features/hr/pages/recruiting_page_style.h"
#include "app/features/hr/pages/recruiting_record_page.h"
#include "app/features/hr/services/application_service.h"
#include "app/features/hr/services/employee_service.h"
#include "app/features/hr/services/offer_hire_follow_up.h"
#include "app/features/hr/services/offer_service.h"
#include "app/features/hr/widgets/hr_day_box.h"
#include "app/l10n/bidi_text.h"
#include "app/services/money/currency_service.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvo {

namespace {

// One row of the page: the offer with what the load worked out about it, so that drawing and
// searching need no service.
struct OfferEntry {
    Offer offer;
    QString candidateName;  // empty when the application or candidate is not listed
    bool expired = false;  // as of the load
};

// Gives the icon's code point and the colour for a stored status. A status not named here, pending
// included, gets the last look.
std::pair<char16_t, QColor> offerLook(const QString& status)
{
    using namespace TalentCardStyle;
    if (status == QLatin1String("extended")) return {0xe923, blue};  // update
    if (status == QLatin1String("accepted")) return {0xe86c, green};  // check_circle
    if (status == QLatin1String("declined")) return {0xe5cd, amber};  // close
    if (status == QLatin1String("withdrawn")) return {0xe166, red};  // undo
    return {0xe54e, RecruitingPageStyle::indigo};  // local_offer
}

// Builds the detail lines first, then flattens them into the subtitle. The status sets the icon,
// accent and badge; expiry adds its own red chip and line and leaves those as they are.
HrCard offerCard(const OfferEntry& e)
{
    const Offer& o = e.offer;
    const auto [icon, color] = offerLook(o.status);
    HrCard card;
    card.title = e.candidateName.isEmpty() ? HrPageWords()("Unknown Candidate", "مرشح غير معروف") : e.candidateName;
    // A line per detail, each led by its icon; the expiry in red with a warning once it has passed.
    if (o.salary) {
        // Isolated: after Arabic words "1,500,000 LBP" was drawn "LBP 1,500,000".
        QString money = figureInLine(CurrencyService::formatInOwnCurrency(o.currency.value_or(QString()), *o.salary),
                                     !HrPageWords().english);
        // The employment type shares the salary's line, so a card without a salary shows neither.
        if (o.employmentType) money += QStringLiteral(" • ") + HrPageWords().label(Offer::employmentTypeLabel(*o.employmentType));
        card.lines.push_back({{0xe227 /* attach_money */, money}});
    }
    if (o.startDate)
        card.lines.push_back({{0xe878 /* event */, HrPageWords()("Start: ", "البدء: ") + RecruitingPageStyle::mediumDate(*o.startDate)}});
    if (o.expiresAt) {
        const QString day = RecruitingPageStyle::mediumDate(*o.expiresAt);
        card.lines.push_back({e.expired ? HrCardItem{0xe002 /* warning */, HrPageWords()("Expired: ", "انتهى: ") + day, TalentCardStyle::red}
                                        : HrCardItem{0xe192 /* schedule */, HrPageWords()("Expires: ", "ينتهي: ") + day}});
    }
    // Notes come last and carry no icon code. Empty text is skipped like none, since the dialog
    // saves blank notes as empty text.
    if (o.notes && !o.notes->isEmpty()) card.lines.push_back({{0, *o.notes}});
    // The subtitle repeats the texts of all lines in their order, without the icons.
    QStringList parts;
    for (const auto& line : card.lines)
        for (const HrCardItem& item : line) parts << item.text;
    card.subtitle = parts.join(QStringLiteral("  ·  "));
    if (e.expired) {
        card.chips << HrPageWords()("Expired", "منتهي");
        card.chipColor = TalentCardStyle::red;
    }
    card.icon = icon;
    card.accent = color;
    card.badge = HrPageWords().label(Offer::statusLabel(o.status));
    card.badgeColor = color;
    return card;
}

// Falls back to a general wording so that the sentences built around the name still read whole.
QString candidateOf(const OfferHireState& state, const HrPageWords& w)
{
    return state.candidateName.isEmpty() ? w("The candidate", "المرشح") : state.candidateName;
}

// The English wording starts in lower case because it is placed inside longer sentences. A number
// is set apart in Arabic text so that its parts keep their order.
QString requisitionOf(const OfferHireState& state, const HrPageWords& w)
{
    return w("requisition ", "طلب التوظيف ") +
           (state.requisitionNumber.isEmpty() ? w("(no number)", "(بلا رقم)") : figureInLine(state.requisitionNumber, !w.english));
}

QString positionOf(const OfferHireState& state, const HrPageWords& w)
{
    return w("position ", "الوظيفة ") +
           (state.positionCode.isEmpty() ? w("(no code)", "(بلا رمز)") : figureInLine(state.positionCode, !w.english));
}

// What the acceptance changed, and what it left as it was.
QString acceptedText(const OfferHireState& state)
{
    // Expects the state as read after the acceptance. With both left over, the English text ends
    // "Left as it was: requisition 12 is still open, position 7 is still vacant."; with neither,
    // the second sentence is dropped.
    const HrPageWords w;
    QString text = w("Offer accepted: %1's application is now Hired; the employee record stays as it was.",
                     "تم قبول العرض: أصبح طلب %1 «معيّن»؛ وبقي سجل الموظف كما هو.")
                       .arg(candidateOf(state, w));
    QStringList left;
    if (state.requisitionLeftOpen()) left << requisitionOf(state, w) + w(" is still open", " ما زال مفتوحاً");
    if (state.positionLeftUnfilled()) left << positionOf(state, w) + w(" is still vacant", " ما زالت شاغرة");
    if (!left.isEmpty()) text += QLatin1Char(' ') + w("Left as it was: ", "بقي كما كان: ") + left.join(w(", ", "، ")) + QLatin1Char('.');
    return text;
}

// Offered after an acceptance that left the requisition open or the position vacant.
std::optional<HrCardMove> closeAndFillMove(const HrServiceContext& context, const QString& offerId)
{
    // Reads the state afresh, and returns no move when neither the requisition nor the position is
    // left to deal with.
    const OfferHireState state = OfferHireFollowUp(context).stateOf(offerId);
    if (!state.requisitionLeftOpen() && !state.positionLeftUnfilled()) return std::nullopt;
    const HrPageWords w;
    // Holds one or two steps, which the question joins: "Also close requisition 12 as filled and
    // mark position 7 filled by the named candidate?" Only what is still open or vacant is
    // mentioned.
    QStringList steps;
    if (state.requisitionLeftOpen()) steps << w("close %1 as filled", "إغلاق %1 كمكتمل").arg(requisitionOf(state, w));
    // Both values go in with a single arg call, so a percent sign and digit inside a code or name
    // is not taken for a placeholder. The Arabic text uses them in the other order.
    if (state.positionLeftUnfilled())
        steps << w("mark %1 filled by %2", "تعيين %2 في %1").arg(positionOf(state, w), candidateOf(state, w));
    HrCardMove move;
    move.label = w("Close and Fill", "إغلاق وتعيين");
    // The four texts are the title, the question, the button that declines and the button that
    // confirms, in the same order as for the moves below.
    move.question = QStringList{w("Fill the Position", "شغل الوظيفة"),
                                w("Also %1?", "هل تريد أيضاً %1؟").arg(steps.join(w(" and ", " و"))),
                                w("Not Now", "ليس الآن"), w("Close and Fill", "إغلاق وتعيين")};
    // Runs after this function has returned, so the context and id are captured by value.
    move.run = [context, offerId](QWidget*) -> std::optional<QString> {
        const HrPageWords w;
        // False means that nothing was closed or filled, and the user is told the record is gone.
        if (!OfferHireFollowUp(context).closeAndFill(offerId)) return HrCardMoves::goneMessage;
        return w("The requisition is closed as filled and the position filled", "أُغلق طلب التوظيف كمكتمل وشُغلت الوظيفة");
    };
    return move;
}

// Only a pending or extended offer has moves; for the other statuses the list is empty.
std::vector<HrCardMove> offerMoves(const HrServiceContext& context, const Offer& o)
{
    if (!o.isPending() && !o.isExtended()) return {};
    // Copied because the moves outlive the reference `o`. They hold the id and not the record, so
    // each service call works on the offer as it is stored by then.
    const QString id = o.id;
    const auto expires = o.expiresAt;
    // Turns a service's yes or no into the message to show: the given text on success, the common
    // message for a vanished record otherwise.
    auto gone = [](bool changed, const QString& done) -> std::optional<QString> {
        return changed ? done : HrCardMoves::goneMessage;
    };
    // Extend has no question of its own because its dialog already asks and can be cancelled.
    return {{HrPageWords()("Extend", "تمديد"), std::nullopt,
             [context, id, expires, gone](QWidget* parent) -> std::optional<QString> {
                 // Gets the expiry known when the moves were made, while today is taken from the
                 // clock at the moment the move runs.
                 ExtendOfferDialog dialog(expires, context.now().toQDateTime().date(), parent);
                 // No text at all tells that the user cancelled and nothing was changed, unlike
                 // the message for a record that is gone.
                 if (dialog.exec() != QDialog::Accepted) return std::nullopt;
                 return gone(OfferService(context).extendOffer(id, dialog.expiry()), HrPageWords()("Offer extended", "تم تمديد العرض"));
             }},
            {HrPageWords()("Accept", "قبول"),
             QStringList{HrPageWords()("Accept Offer", "قبول العرض"),
                         HrPageWords()("Are you sure you want to mark this offer as accepted? The application moves to "
                                       "Hired; the candidate's employee record stays as it is.",
                                       "هل أنت متأكد من تعيين هذا العرض كمقبول؟ ينتقل الطلب إلى «معيّن»؛ ويبقى سجل "
                                       "الموظف الخاص بالمرشح كما هو."),
                         HrPageWords()("Cancel", "إلغاء"), HrPageWords()("Accept", "قبول")},
             [context, id, gone](QWidget*) {
                 // The offer has to be accepted before the state is read, since the message and
                 // the follow-up move both describe what the acceptance left behind.
                 if (!OfferService(context).acceptOffer(id)) return gone(false, QString());
                 return std::optional<QString>(acceptedText(OfferHireFollowUp(context).stateOf(id)));
             },
             0, {}, false,
             [context, id]() { return closeAndFillMove(context, id); }},
            {HrPageWords()("Decline", "رفض"),
             QStringList{HrPageWords()("Decline Offer", "رفض العرض"),
                         HrPageWords()("Are you sure you want to mark this offer as declined?", "هل أنت متأكد من تعيين هذا العرض كمرفوض؟"),
                         HrPageWords()("Cancel", "إلغاء"), HrPageWords()("Decline", "رفض")},
             [context, id, gone](QWidget*) {
                 return gone(OfferService(context).declineOffer(id), HrPageWords()("Offer declined", "تم رفض العرض"));
             }},
            {HrPageWords()("Withdraw", "سحب"),
             QStringList{HrPageWords()("Withdraw Offer", "سحب العرض"),
                         HrPageWords()("Are you sure you want to withdraw this offer? This action cannot be undone.", "هل أنت متأكد من سحب هذا العرض؟ لا يمكن التراجع عن هذا الإجراء."),
                         HrPageWords()("Cancel", "إلغاء"), HrPageWords()("Withdraw", "سحب")},
             [context, id, gone](QWidget*) {
                 return gone(OfferService(context).withdrawOffer(id), HrPageWords()("Offer withdrawn", "تم سحب العرض"));
             }}};
}

}  // namespace

// Both buttons merely end the dialog; the caller reads expiry() after an accepted exec().
ExtendOfferDialog::ExtendOfferDialog(const std::optional<sql::DateTime>& current, const QDate& today, QWidget* parent)
    : QDialog(parent), current_(current)
{
    const HrPageWords w;
    setObjectName(QStringLiteral("extendOfferDialog"));
    setWindowTitle(w("Extend Offer", "تمديد العرض"));
    setMinimumWidth(380);
    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel(w("Extend Offer", "تمديد العرض"), this);
    title->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: 600;"));
    layout->addWidget(title);
    layout->addWidget(new QLabel(w("Set a new expiration date for the offer:", "حدد تاريخ انتهاء جديداً للعرض:"), this));
    layout->addWidget(new QLabel(w("New Expiration Date", "تاريخ الانتهاء الجديد"), this));
    date_ = new QLineEdit(this);
    date_->setObjectName(QStringLiteral("newExpiryField"));
    const auto show = [](const QDate& day) { return HrPageWords().day(day, QStringLiteral("yyyy-MM-dd")); };
    // Worked out once and captured by the handler below, so clearing a pick brings back exactly
    // the text shown at the start. An offer without an expiry shows an empty box.
    const QString shownCurrent = current ? show(current->toQDateTime().date()) : QString();
    dayBox_ = new HrDayBox(date_, {w("New Expiration Date", "تاريخ الانتهاء الجديد"), w("Clear", "مسح"), today,
                                   today.addDays(14), show});
    // Until a day is picked (or once the pick is cleared) the box shows the expiry that stays.
    date_->setText(shownCurrent);
    // A cleared pick leaves day() without a value, and the line then returns to the current
    // expiry. expiry() makes the same test, so the text shown and the result agree.
    connect(dayBox_, &HrDayBox::dayChanged, this, [this, shownCurrent] {
        if (!dayBox_->day()) date_->setText(shownCurrent);
    });
    layout->addWidget(date_);
    auto* row = new QHBoxLayout;
    row->addStretch();
    cancel_ = new QPushButton(w("Cancel", "إلغاء"), this);
    cancel_->setObjectName(QStringLiteral("extendCancel"));
    // Only the dialog's action is filled, as on the other people forms.
    cancel_->setProperty("variant", QStringLiteral("text"));
    auto* extend = new QPushButton(w("Extend", "تمديد"), this);
    extend->setObjectName(QStringLiteral("extendAction"));
    // Enter extends the offer even if no day was picked; the expiry is then passed on as it was.
    extend->setDefault(true);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    connect(extend, &QPushButton::clicked, this, &QDialog::accept);
    row->addWidget(cancel_);
    row->addWidget(extend);
    layout->addLayout(row);
}

// Goes by the day box and not by the text, which may show the current expiry without a pick. The
// current value is returned untouched, with its time of day; only a picked day is set to midnight.
std::optional<sql::DateTime> ExtendOfferDialog::expiry() const
{
    if (const auto day = dayBox_->day()) return sql::DateTime::fromQDateTime(day->startOfDay());
    return current_;
}

// Fills the family with its loader, search and empty state, then hands it over with the functions
// for the card and the moves.
HrRecordPage* makeOffersPage(const HrServiceContext& context)
{
    HrRecordFamily family;
    // Works with the context it is handed and captures nothing from this function.
    loadRecords(family, context, [](const HrServiceContext& here) {
        const auto names = Employee::namesById(EmployeeService(here).getAllEmployees());
        // Two lookups in a row: employee id to name, then application id to that name, because an
        // offer knows only its application.
        const auto candidates =
            RecruitingPageStyle::candidatesByApplication(ApplicationService(here).getAllApplications(), names);
        // Taken once, so that all offers of a load are judged against the same moment.
        const sql::DateTime now = here.now();
        return asEntries(OfferService(here).getAllOffers(), [&](Offer& o) {
            // The offer is moved into the entry, so from here on it must be read through e.offer
            // and not through `o`.
            OfferEntry e{std::move(o), {}, false};
            e.candidateName = candidates.value(e.offer.applicationId);
            e.expired = e.offer.isExpired(now);
            return e;
        });
    });
    // The employment type is matched in its stored form: "full_time" is found as written there,
    // not by the label on the card. Salary and status are not searched.
    family.searchTexts = [](const QVariant& record) {
        const auto e = record.value<OfferEntry>();
        return QStringList{e.candidateName, e.offer.employmentType.value_or(QString()),
                           e.offer.notes.value_or(QString())};
    };
    family.setEmptyState(0xe54e,  // local_offer
                         HrPageWords()("No offers found", "لا توجد عروض"),
                         HrPageWords()("Create job offers for candidates", "أنشئ عروض عمل للمرشحين"),
                         HrPageWords()("Add Offer", "إضافة عرض"));
    // The two member pointers tell the shared page where the offer sits in an entry and where its
    // status is; the dialog type is the one opened for adding and editing.
    return makeRecruitingPage<OfferDialog>(std::move(family), context, &OfferEntry::offer,
                                           &Offer::status, offerCard, offerMoves,
                                           QStringLiteral("offersPage"));
}

}  // namespace orvo

#include "moc_offers_page.cpp"
