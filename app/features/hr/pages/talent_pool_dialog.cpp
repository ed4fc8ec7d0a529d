/*
 * Builds the form for a talent pool and saves it, with one class for both adding and editing:
 * pool_ holds the opened pool, or nothing when adding. The constructor lays out the fields, fills
 * them from pool_ and registers savePool() as the save step. savePool() then reads the fields back
 * into a fresh record, and pool_ decides again whether that record is updated or created.
 */
#include "app/features/hr/pages/talent_pool_dialog.h"

#include "app/features/hr/pages/hr_page_words.h"
#include "app/theme/muted_ink.h"

#include "app/features/hr/services/talent_pool_service.h"

#include "app/widgets/material_icons.h"

#include <QBoxLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace orvo {

namespace {

// The texts are filled by position, so their order must follow the fields of HrFormDialog::Texts.
HrFormDialog::Texts poolTexts(bool editing)
{
    return {editing ? HrPageWords()("Edit Talent Pool", "تعديل مجموعة المواهب") : HrPageWords()("Add Talent Pool", "إضافة مجموعة مواهب"), QString(),
            editing ? HrPageWords()("Save", "حفظ") : HrPageWords()("Add", "إضافة"), QStringLiteral("talent pool")};
}

// The blue box under the form, when adding and when editing.
QWidget* infoBox(QWidget* parent)
{
    auto* box = new QFrame(parent);
    box->setObjectName(QStringLiteral("poolInfoBox"));
    // The fixed height policy keeps the box at its natural height when the dialog grows.
    box->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(12, 10, 12, 10);
    auto* icon = new QLabel(box);
    icon->setObjectName(QStringLiteral("poolInfoIcon"));
    HrFormDialog::followInfoLook(box, icon);
    row->addWidget(icon);
    auto* text = new QLabel(HrPageWords()("Employees can be added to this pool after creation", "يمكن إضافة الموظفين إلى هذه المجموعة بعد إنشائها"), box);
    text->setObjectName(QStringLiteral("poolInfoText"));
    text->setWordWrap(true);
    row->addWidget(text, 1);
    return box;
}

}  // namespace

// The base class is built before the members, so has_value() is read before pool is moved into
// pool_.
TalentPoolDialog::TalentPoolDialog(HrServiceContext context, std::optional<TalentPool> pool, QWidget* parent)
    : HrFormDialog(poolTexts(pool.has_value()), parent), context_(std::move(context)), pool_(std::move(pool))
{
    setObjectName(QStringLiteral("talentPoolDialog"));
    // The check trims first, so a name of blanks alone is refused. savePool() trims the same way
    // before storing.
    name_ = addLineField(QStringLiteral("poolName"), HrPageWords()("Pool Name *", "اسم المجموعة *"),
                         HrPageWords()("e.g., High Potentials, Leadership Pipeline", "مثال: أصحاب الإمكانات العالية، مسار القيادة"), [](const QString& text) {
                             return text.trimmed().isEmpty() ? HrPageWords()("Please enter a pool name", "يرجى إدخال اسم المجموعة") : QString();
                         });
    description_ = addTextArea(QStringLiteral("poolDescription"), HrPageWords()("Description", "الوصف"),
                               HrPageWords()("Describe the purpose of this pool", "صف الغرض من هذه المجموعة"), 3);
    criteria_ = addTextArea(QStringLiteral("poolCriteria"), HrPageWords()("Selection Criteria", "معايير الاختيار"),
                            HrPageWords()("Define criteria for pool membership (optional)", "حدد معايير العضوية في المجموعة (اختياري)"), 2);
    // The example stands dimmed under its field; the information box ends the form.
    if (auto* form = qobject_cast<QBoxLayout*>(criteria_->parentWidget()->layout())) {
        auto* example = new QLabel(HrPageWords()("e.g., Performance rating > 4, Tenure > 2 years", "مثال: تقييم الأداء > 4، مدة الخدمة > سنتين"), criteria_->parentWidget());
        example->setObjectName(QStringLiteral("poolCriteriaExample"));
        example->setStyleSheet(mutedSheet(QStringLiteral("color: palette(placeholder-text); font-size: 12px;")));
        // Placed by the field's own index so that it stays right below the criteria, whatever
        // stands above. The box is appended instead, so fields added later in this constructor
        // would land under it.
        form->insertWidget(form->indexOf(criteria_) + 1, example);
        form->addSpacing(8);
        form->addWidget(infoBox(criteria_->parentWidget()));
    }
    // An absent description or criteria appears as an empty field. On saving, both pass through
    // trimmedOrNone().
    if (pool_) {
        name_->setText(pool_->name);
        description_->setPlainText(pool_->description.value_or(QString()));
        criteria_->setPlainText(pool_->criteria.value_or(QString()));
    }
    name_->setFocus();
    setSave([this] { return savePool(); });
    setErrorText([](const std::exception& error) { return HrPageWords().failure(error); });
}

QString TalentPoolDialog::savePool()
{
    // The record starts from the opened pool's identity, and the form's values are laid over it.
    TalentPool p = hr_fields::underIdentityOf(pool_);
    if (pool_) {
        // The form has no field for members, so the list is carried over from the opened pool.
        p.employeeIds = pool_->employeeIds;
    }
    p.name = name_->text().trimmed();
    p.description = trimmedOrNone(description_->toPlainText());
    p.criteria = trimmedOrNone(criteria_->toPlainText());
    // Adding and editing both stamp the time and clear the pushed mark, so an edited pool does not
    // keep the mark of its earlier state.
    p.updatedAt = context_.now();
    p.isPushed = false;
    TalentPoolService service(context_);
    if (pool_) {
        // A false result means that no pool was updated. Throwing keeps the success text from
        // being returned.
        if (!service.updateTalentPool(p)) throw HrRuleError(QStringLiteral("it no longer exists"));
        return HrPageWords()("Talent pool updated successfully", "تم تحديث مجموعة المواهب بنجاح");
    }
    (void)service.createTalentPool(p);
    return HrPageWords()("Talent pool added successfully", "تمت إضافة مجموعة المواهب بنجاح");
}

}  // namespace orvo

#include "moc_talent_pool_dialog.cpp"
