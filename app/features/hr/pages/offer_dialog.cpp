#include "app/features/hr/pages/offer_dialog.h"

#include "app/features/hr/pages/recruiting_page_style.h"
#include "app/features/hr/services/application_service.h"
#include "app/features/hr/services/employee_service.h"
#include "app/features/hr/services/offer_service.h"

#include <QLineEdit>
#include <QLocale>

#include <cmath>
#include <QPlainTextEdit>

namespace orvo {

namespace {

HrFormDialog::Texts offerTexts(bool editing)
{
    return {editing ? QStringLiteral("Edit Offer") : QStringLiteral("Add Offer"), QString(),
            editing ? QStringLiteral("Save") : QStringLiteral("Add Offer"), QStringLiteral("offer")};
}

QString checkDay(const QString& text)
{
    bool ok = true;
    (void)RecruitingPageStyle::dayFromText(text, &ok);
    return ok ? QString() : QStringLiteral("Please enter a date as YYYY-MM-DD");
}

}  // namespace

std::optional<double> OfferDialog::salaryFromText(const QString& text, bool* ok)
{
    *ok = true;
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) return std::nullopt;
    // Digits and one point only: "50,000" is refused, not read as fifty thousand or as none.
    QLocale plain = QLocale::c();
    plain.setNumberOptions(QLocale::RejectGroupSeparator);
    const double value = plain.toDouble(trimmed, ok);
    if (!*ok || !std::isfinite(value) || value < 0) {
        *ok = false;
        return std::nullopt;
    }
    return value;
}

OfferDialog::OfferDialog(HrServiceContext context, std::optional<Offer> offer, QWidget* parent)
    : HrFormDialog(offerTexts(offer.has_value()), parent), context_(std::move(context)), offer_(std::move(offer))
{
    setObjectName(QStringLiteral("offerDialog"));
    application_ = addChoice(QStringLiteral("application"), QStringLiteral("Application *"),
                             QStringLiteral("Select application"), QStringLiteral("Please select an application"));
    salary_ = addLineField(QStringLiteral("salary"), QStringLiteral("Salary"), QStringLiteral("e.g., 50000"),
                           [](const QString& text) {
                               bool ok = true;
                               (void)salaryFromText(text, &ok);
                               return ok ? QString() : QStringLiteral("Please enter the amount as digits, e.g., 50000");
                           });
    currency_ = addChoice(QStringLiteral("currency"), QStringLiteral("Currency"), QString());
    type_ = addChoice(QStringLiteral("employmentType"), QStringLiteral("Employment Type"), QString());
    start_ = addLineField(QStringLiteral("startDate"), QStringLiteral("Start Date"),
                          QStringLiteral("YYYY-MM-DD (optional)"), checkDay);
    expires_ = addLineField(QStringLiteral("expiresAt"), QStringLiteral("Expires At"),
                            QStringLiteral("YYYY-MM-DD (optional)"), checkDay);
    notes_ = addTextArea(QStringLiteral("notes"), QStringLiteral("Notes"), QStringLiteral("Additional notes (optional)"), 3);

    QHash<QString, QString> names = RecruitingPageStyle::namesById(EmployeeService(context_).getAllEmployees());
    std::vector<HrChoice> choices;
    for (const Application& a : ApplicationService(context_).getAllApplications())
        if (!a.isHired() && !a.isRejected())
            choices.push_back({names.value(a.candidateId, QStringLiteral("Unknown Candidate")), a.id});
    application_->setChoices(choices);
    std::vector<HrChoice> currencies;
    for (const QString& c : Offer::currencies) currencies.push_back({c, c});
    currency_->setChoices(currencies);
    std::vector<HrChoice> types;
    for (const QString& t : Offer::employmentTypes) types.push_back({Offer::employmentTypeLabel(t), t});
    type_->setChoices(types);

    if (offer_) {
        application_->select(offer_->applicationId, QStringLiteral("Unknown Candidate"));
        application_->setEnabled(false);
        if (offer_->salary) salary_->setText(QString::number(*offer_->salary, 'f', 2));
        const QString code = offer_->currency.value_or(QStringLiteral("USD"));
        currency_->select(code, code);
        const QString type = offer_->employmentType.value_or(QStringLiteral("full_time"));
        type_->select(type, Offer::employmentTypeLabel(type));
        start_->setText(RecruitingPageStyle::isoDay(offer_->startDate));
        expires_->setText(RecruitingPageStyle::isoDay(offer_->expiresAt));
        notes_->setPlainText(offer_->notes.value_or(QString()));
    } else {
        application_->setCurrentIndex(-1);
        currency_->select(QStringLiteral("USD"));
        type_->select(QStringLiteral("full_time"));
    }
    setSave([this] { return saveOffer(); });
    setErrorText(&HrServiceContext::userErrorText);
}

QString OfferDialog::saveOffer()
{
    bool ok = true;
    OfferFields fields;
    fields.salary = salaryFromText(salary_->text(), &ok);
    fields.currency = currency_->value();
    fields.employmentType = type_->value();
    fields.startDate = RecruitingPageStyle::dayFromText(start_->text());
    fields.expiresAt = RecruitingPageStyle::dayFromText(expires_->text());
    fields.notes = notes_->toPlainText();
    OfferService service(context_);
    if (offer_) {
        if (!service.updateOffer(offer_->id, fields)) throw HrRuleError(QStringLiteral("it no longer exists"));
        return QStringLiteral("Offer updated");
    }
    (void)service.createOffer(application_->value().value_or(QString()), fields);
    return QStringLiteral("Offer created");
}

}  // namespace orvo

#include "moc_offer_dialog.cpp"
