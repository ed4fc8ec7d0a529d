/*
 * Builds the form for adding or editing an offer and turns its widgets back into the OfferFields
 * that OfferService stores. The constructor creates the fields, fills the choices from the
 * services, and only then selects values: those of the given offer, or the defaults of a new one.
 * Whether offer_ holds a value decides between edit and add here and again in saveOffer, which is
 * registered as the form's save step. salaryFromText serves both the field's check and the save,
 * so the two read a typed amount alike.
 */
#include "app/features/hr/pages/offer_dialog.h"

#include "app/features/hr/pages/hr_page_words.h"

#include "app/features/hr/services/application_service.h"
#include "app/features/hr/services/employee_service.h"
#include "app/features/hr/services/offer_service.h"
#include "app/services/money/currency_service.h"
#include "app/utils/search_text.h"

#include <QLineEdit>
#include <QRegularExpression>

#include <cmath>
#include <QPlainTextEdit>

namespace orvo {

namespace {

HrFormDialog::Texts offerTexts(bool editing)
{
    return {editing ? HrPageWords()("Edit Offer", "تعديل العرض") : HrPageWords()("Add Offer", "إضافة عرض"), QString(),
            editing ? HrPageWords()("Save", "حفظ") : HrPageWords()("Add Offer", "إضافة عرض"), QStringLiteral("offer")};
}

}  // namespace

// Blank text and refused text both return none, so a caller has to look at `ok` to tell them
// apart.
std::optional<double> OfferDialog::salaryFromText(const QString& text, bool* ok)
{
    *ok = true;
    // Digits of either keyboard and one point only: "50,000" is refused, not
    // read as fifty thousand or as none, and so are signs and exponents.
    const QString trimmed = latinNumberText(text.trimmed());
    if (trimmed.isEmpty()) return std::nullopt;
    // At least one digit is needed, on either side of the point: "50000", "50000." and ".5" match,
    // a lone "." does not.
    static const QRegularExpression plainAmount(QStringLiteral("^([0-9]+(\\.[0-9]*)?|\\.[0-9]+)$"));
    const double value = plainAmount.match(trimmed).hasMatch() ? trimmed.toDouble(ok) : kSalaryLimit;
    if (!*ok || !(value < kSalaryLimit)) {
        *ok = false;
        return std::nullopt;
    }
    return value;
}

OfferDialog::OfferDialog(HrServiceContext context, std::optional<Offer> offer, QWidget* parent)
    : HrFormDialog(offerTexts(offer.has_value()), parent), context_(std::move(context)), offer_(std::move(offer))
{
    setObjectName(QStringLiteral("offerDialog"));
    application_ = addChoice(QStringLiteral("application"), HrPageWords()("Application *", "الطلب *"),
                             HrPageWords()("Select application", "اختر الطلب"), HrPageWords()("Please select an application", "يرجى اختيار طلب"));
    salary_ = addLineField(QStringLiteral("salary"), HrPageWords()("Salary", "الراتب"), HrPageWords()("e.g., 50000", "مثال: 50000"),
                           [](const QString& text) {
                               // The check keeps only the verdict; the amount is read again on
                               // saving.
                               bool ok = true;
                               (void)salaryFromText(text, &ok);
                               if (ok) return QString();
                               // Picks the message for refused text by converting it more loosely
                               // than salaryFromText does. "1e15" fails the pattern but converts
                               // here, so it gets the message about the limit; "50,000" does not
                               // convert, gives 0 and gets the one about digits.
                               if (latinNumberText(text.trimmed()).toDouble() >= kSalaryLimit)
                                   return HrPageWords()("The salary must be below 1,000,000,000,000",
                                                        "يجب أن يكون الراتب أقل من 1,000,000,000,000");
                               return HrPageWords()("Please enter the amount as digits, e.g., 50000", "يرجى إدخال المبلغ بالأرقام، مثال: 50000");
                           });
    currency_ = addChoice(QStringLiteral("currency"), HrPageWords()("Currency", "العملة"), QString());
    type_ = addChoice(QStringLiteral("employmentType"), HrPageWords()("Employment Type", "نوع التوظيف"), QString());
    pairFields(QStringLiteral("salary"), QStringLiteral("currency"));
    start_ = addLineField(QStringLiteral("startDate"), HrPageWords()("Start Date", "تاريخ البدء"),
                          HrPageWords()("Select date", "اختر التاريخ"));
    expires_ = addLineField(QStringLiteral("expiresAt"), HrPageWords()("Expires At", "ينتهي في"),
                            HrPageWords()("Select date", "اختر التاريخ"));
    pairFields(QStringLiteral("startDate"), QStringLiteral("expiresAt"));
    // Today comes from the context's clock, and both calendars count from it: with today the 1st,
    // the start date opens on the 15th and the expiry on the 8th.
    const QDate today = context_.now().toQDateTime().date();
    const auto show = [](const QDate& day) { return HrPageWords().day(day, QStringLiteral("MMM d, yyyy")); };
    startBox_ = new HrDayBox(start_, {HrPageWords()("Start Date", "تاريخ البدء"), HrPageWords()("Clear", "مسح"), today,
                                      today.addDays(14), show});
    expiresBox_ = new HrDayBox(expires_, {HrPageWords()("Expires At", "ينتهي في"), HrPageWords()("Clear", "مسح"), today,
                                          today.addDays(7), show});
    notes_ = addTextArea(QStringLiteral("notes"), HrPageWords()("Notes", "ملاحظات"), HrPageWords()("Additional notes (optional)", "ملاحظات إضافية (اختياري)"), 3);

    // Candidates are looked up among the employees, by candidateId.
    QHash<QString, QString> names = Employee::namesById(EmployeeService(context_).getAllEmployees());
    std::vector<HrChoice> choices;
    for (const Application& a : ApplicationService(context_).getAllApplications())
        if (!a.isHired() && !a.isRejected())
            choices.push_back({names.value(a.candidateId, HrPageWords()("Unknown Candidate", "مرشح غير معروف")), a.id});
    application_->setChoices(choices);
    std::vector<HrChoice> currencies;
    for (const QString& c : Offer::currencies) currencies.push_back({c, c});
    currency_->setChoices(currencies);
    std::vector<HrChoice> types;
    for (const QString& t : Offer::employmentTypes) types.push_back({HrPageWords().label(Offer::employmentTypeLabel(t)), t});
    type_->setChoices(types);

    if (offer_) {
        // The offer's application may be hired or rejected by now and so missing from the choices
        // above, which is why a label goes along with the id.
        application_->select(offer_->applicationId, HrPageWords()("Unknown Candidate", "مرشح غير معروف"));
        application_->setEnabled(false);
        // Fixed notation matters: the default format would write 1234567 as "1.23457e+06", which
        // salaryFromText refuses.
        if (offer_->salary) salary_->setText(QString::number(*offer_->salary, 'f', 2));
        // An offer without a currency or employment type shows the same defaults as a new one, and
        // a save takes what is shown.
        const QString code = offer_->currency.value_or(QStringLiteral("USD"));
        currency_->select(code, code);
        const QString type = offer_->employmentType.value_or(QStringLiteral("full_time"));
        type_->select(type, HrPageWords().label(Offer::employmentTypeLabel(type)));
        if (offer_->startDate) startBox_->setDay(offer_->startDate->toQDateTime().date());
        if (offer_->expiresAt) expiresBox_->setDay(offer_->expiresAt->toQDateTime().date());
        notes_->setPlainText(offer_->notes.value_or(QString()));
    } else {
        // A new offer starts with no application picked, so the user has to choose one.
        application_->setCurrentIndex(-1);
        currency_->select(QStringLiteral("USD"));
        type_->select(QStringLiteral("full_time"));
    }
    // saveOffer either returns the message for a finished save or throws; the second callback puts
    // the exception into words.
    setSave([this] { return saveOffer(); });
    setErrorText([](const std::exception& error) { return HrPageWords().failure(error); });
}

// Reads every field afresh from the widgets, so offer_ supplies just the id of the record to
// update.
QString OfferDialog::saveOffer()
{
    bool ok = true;
    OfferFields fields;
    fields.salary = salaryFromText(salary_->text(), &ok);
    // Has to be read before the salary is rounded, because the rounding goes by the currency.
    fields.currency = currency_->value();
    // Stored as it is shown: a typed 50000.125 showed 50,000.13 on the card
    // and came back as 50000.12 when the offer was edited.
    if (fields.salary) fields.salary = CurrencyService::roundInOwnCurrency(fields.currency.value_or(QString()), *fields.salary);
    fields.employmentType = type_->value();
    // A day becomes its local midnight, the inverse of the toQDateTime().date() used when the form
    // is filled. A box without a day stays none.
    const auto localStart = [](const std::optional<QDate>& day) -> std::optional<sql::DateTime> {
        if (!day) return std::nullopt;
        return sql::DateTime::fromQDateTime(day->startOfDay());
    };
    fields.startDate = localStart(startBox_->day());
    fields.expiresAt = localStart(expiresBox_->day());
    fields.notes = notes_->toPlainText();
    OfferService service(context_);
    if (offer_) {
        // A false result is raised as an error; otherwise the form would report an update that
        // reached no record.
        if (!service.updateOffer(offer_->id, fields)) throw HrRuleError(QStringLiteral("it no longer exists"));
        return HrPageWords()("Offer updated", "تم تحديث العرض");
    }
    (void)service.createOffer(application_->value().value_or(QString()), fields);
    return HrPageWords()("Offer created", "تم إنشاء العرض");
}

}  // namespace orvo

#include "moc_offer_dialog.cpp"
