#include "app/features/hr/pages/talent_pool_dialog.h"

#include "app/features/hr/services/talent_pool_service.h"

#include <QLineEdit>
#include <QPlainTextEdit>

namespace orvo {

namespace {

HrFormDialog::Texts poolTexts(bool editing)
{
    // The subtitle carries the information line shown when adding and editing.
    return {editing ? QStringLiteral("Edit Talent Pool") : QStringLiteral("Add Talent Pool"),
            QStringLiteral("Employees can be added to this pool after creation"),
            editing ? QStringLiteral("Save") : QStringLiteral("Add"), QStringLiteral("talent pool")};
}

std::optional<QString> trimmedOrNone(const QString& text)
{
    const QString t = text.trimmed();
    return t.isEmpty() ? std::nullopt : std::optional<QString>(t);
}

}  // namespace

TalentPoolDialog::TalentPoolDialog(HrServiceContext context, std::optional<TalentPool> pool, QWidget* parent)
    : HrFormDialog(poolTexts(pool.has_value()), parent), context_(std::move(context)), pool_(std::move(pool))
{
    setObjectName(QStringLiteral("talentPoolDialog"));
    name_ = addLineField(QStringLiteral("poolName"), QStringLiteral("Pool Name *"),
                         QStringLiteral("e.g., High Potentials, Leadership Pipeline"), [](const QString& text) {
                             return text.trimmed().isEmpty() ? QStringLiteral("Please enter a pool name") : QString();
                         });
    description_ = addTextArea(QStringLiteral("poolDescription"), QStringLiteral("Description"),
                               QStringLiteral("Describe the purpose of this pool"), 3);
    criteria_ = addTextArea(QStringLiteral("poolCriteria"), QStringLiteral("Selection Criteria"),
                            QStringLiteral("Define criteria for pool membership (optional)"), 2,
                            QStringLiteral("e.g., Performance rating > 4, Tenure > 2 years"));
    if (pool_) {
        name_->setText(pool_->name);
        description_->setPlainText(pool_->description.value_or(QString()));
        criteria_->setPlainText(pool_->criteria.value_or(QString()));
    }
    name_->setFocus();
    setSave([this] { return savePool(); });
    setErrorText(&HrServiceContext::userErrorText);
}

QString TalentPoolDialog::savePool()
{
    TalentPool p;
    if (pool_) {
        p.id = pool_->id;
        p.remoteId = pool_->remoteId;
        p.employeeIds = pool_->employeeIds;
        p.createdAt = pool_->createdAt;
    }
    p.name = name_->text().trimmed();
    p.description = trimmedOrNone(description_->toPlainText());
    p.criteria = trimmedOrNone(criteria_->toPlainText());
    p.updatedAt = context_.now();
    p.isPushed = false;
    TalentPoolService service(context_);
    if (pool_) {
        if (!service.updateTalentPool(p)) throw HrRuleError(QStringLiteral("it no longer exists"));
        return QStringLiteral("Talent pool updated successfully");
    }
    (void)service.createTalentPool(p);
    return QStringLiteral("Talent pool added successfully");
}

}  // namespace orvo

#include "moc_talent_pool_dialog.cpp"
