#include "app/features/nursery/pages/students_page.h"

#include "app/widgets/idle_warm_up.h"
#include "app/widgets/material_icons.h"

#include <QApplication>
#include <QFontInfo>

namespace orvo {

namespace {

QFont pointFont(int points, QFont::Weight weight)
{
    QFont f = QApplication::font();
    f.setPointSize(points);
    f.setWeight(weight);
    return f;
}

}  // namespace

void StudentsPage::warmUp()
{
    IdleWarmUp::add(QStringLiteral("students_page"), [] {
        std::vector<IdleWarmUp::Step> steps;
        const QString sample = QStringLiteral("Kid0001 Haddad ACTIVE DELETED Parent 12 Class A 0123456789 3/4");
        // The fields and buttons; the cards' avatar, name, badge and info line;
        // the side panel's summary and labels; the title.
        steps.push_back(IdleWarmUp::drawText(QApplication::font(), sample));
        for (const auto& [points, weight] :
             {std::pair{12, QFont::Bold}, {11, QFont::DemiBold}, {7, QFont::DemiBold}, {9, QFont::Normal},
              {13, QFont::DemiBold}, {8, QFont::DemiBold}, {8, QFont::Normal}, {10, QFont::Normal},
              {10, QFont::DemiBold}, {12, QFont::DemiBold}, {15, QFont::DemiBold}})
            steps.push_back(IdleWarmUp::drawText(pointFont(points, weight), sample));
        // The icon font at the tabs', the cards' badge and the cards' buttons' sizes.
        for (const int size : {18, 13, 16})
            steps.push_back([size] {
                (void)MaterialIcons::pixmap(MaterialIcons::person, Qt::black, size);
                return true;
            });
        // A parent's phone leads with its country's flag, in the colour emoji
        // font: opened in one turn, drawn in the next.
        QFont phone = pointFont(9, QFont::Normal);
        phone.setFamilies({QFontInfo(phone).family(), QStringLiteral("Noto Color Emoji")});
        const QString number = QStringLiteral("\U0001F1F1\U0001F1E7 +961 70 123 456");
        steps.push_back(IdleWarmUp::layOutText(phone, number));
        steps.push_back(IdleWarmUp::drawText(phone, number));
        return steps;
    });
}

}  // namespace orvo
