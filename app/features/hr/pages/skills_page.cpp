/*
 * Builds the page that lists skills. The loader hands over the Skill records as they are, with no
 * entry type around them, because search, filter and card use nothing but the skill's own fields.
 */
#include "app/features/hr/pages/skills_page.h"

#include "app/features/hr/pages/hr_page_words.h"

#include "app/features/hr/pages/hr_record_loads.h"
#include "app/features/hr/pages/hr_record_page.h"
#include "app/features/hr/pages/talent_card_style.h"
#include "app/features/hr/services/skill_service.h"

namespace orvo {

HrRecordPage* makeSkillsPage(const HrServiceContext& context)
{
    HrRecordFamily family;
    loadRecords(family, context,
                [](const HrServiceContext& here) { return asRecords(SkillService(here).getAllSkills()); });
    family.searchTexts = [](const QVariant& record) {
        const auto s = record.value<Skill>();
        return QStringList{s.name, s.description.value_or(QString()), s.category.value_or(QString())};
    };
    family.matchesFilter = [](const QVariant& record, const QString& filter) {
        // Compares an optional with a string: a skill without a category equals no filter, not
        // even an empty one. Case counts too.
        return record.value<Skill>().category == filter;
    };
    family.card = [](const QVariant& record) {
        const auto s = record.value<Skill>();
        HrCard card;
        card.title = s.name;
        // Joining just the parts that exist avoids stray separators: category "Technical" and
        // levels "1-5" without a description give "Category: Technical  ·  Levels: 1-5", and a
        // skill with none of them gets an empty subtitle.
        QStringList parts;
        if (s.category) parts << HrPageWords()("Category: ", "الفئة: ") + *s.category;
        if (s.description) parts << *s.description;
        if (s.proficiencyLevels) parts << HrPageWords()("Levels: ", "المستويات: ") + *s.proficiencyLevels;
        card.subtitle = parts.join(QStringLiteral("  ·  "));
        card.icon = 0xe90f;  // lightbulb
        card.accent = TalentCardStyle::blue;
        return card;
    };
    family.setEmptyState(0xea4a,  // psychology: a head with gears
                         HrPageWords()("No skills found", "لا توجد مهارات"));
    family.inertButtons = true;
    return HrRecordPage::create(std::move(family), QStringLiteral("skillsPage"));
}

}  // namespace orvo
