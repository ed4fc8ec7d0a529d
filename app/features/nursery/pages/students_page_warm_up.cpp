#include "app/features/nursery/pages/students_page.h"

#include "app/features/nursery/pages/student_card_delegate.h"
#include "app/features/nursery/pages/student_list_model.h"
#include "app/l10n/program_language.h"
#include "app/theme/app_theme.h"
#include "app/widgets/idle_warm_up.h"
#include "app/widgets/card_tab_strip.h"
#include "app/widgets/material_icons.h"
#include "app/widgets/cards_on_page.h"

#include <QApplication>
#include <QFontInfo>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolButton>

#include <memory>

namespace orvo {

namespace {

QFont pointFont(int points, QFont::Weight weight)
{
    QFont f = QApplication::font();
    f.setPointSize(points);
    f.setWeight(weight);
    return f;
}

QWidget* warmTabBar()
{
    auto* tabs = new CardTabStrip;
    tabs->addCardTab(inProgramLanguage("Students", "الطلاب"), 0xe80c, AppTheme::current().scheme.primary);
    tabs->addCardTab(inProgramLanguage("Groups", "المجموعات"), 0xe7ef, QColor(0x8E, 0x44, 0xAD));
    return tabs;
}

// The header's kinds of widget, as the page styles them.
QWidget* warmHeader()
{
    auto* header = new QWidget;
    auto* row = new QHBoxLayout(header);
    auto* title = new QLabel(inProgramLanguage("Students & Groups", "الطلاب والمجموعات"), header);
    QFont f = title->font();
    f.setPointSize(15);
    f.setWeight(QFont::DemiBold);
    title->setFont(f);
    auto* count = new QLabel(QStringLiteral("5000"), header);
    count->setStyleSheet(QStringLiteral("padding: 2px 8px; border-radius: 8px; background: rgba(33,150,243,40);"));
    auto* search = new QLineEdit(header);
    search->setPlaceholderText(inProgramLanguage("Search students...", "بحث في الطلاب..."));
    auto* button = new QToolButton(header);
    button->setAutoRaise(true);
    button->setIcon(MaterialIcons::icon(0xe8b6, header->palette().color(QPalette::ButtonText), 20));
    auto* add = new QPushButton(inProgramLanguage("Add Student", "إضافة طالب"), header);
    add->setIcon(MaterialIcons::icon(0xe145, AppTheme::current().scheme.onPrimary, 18));
    for (QWidget* w : std::initializer_list<QWidget*>{title, count, search, button, add}) row->addWidget(w);
    return header;
}

// The list with two cards, as the page's list paints them.
QWidget* warmList()
{
    auto* list = new QListView;
    auto* model = new StudentListModel(list);
    std::vector<db::Student> students(2);
    students[0].id = 1;
    students[0].firstName = QStringLiteral("Kid0001");
    students[0].lastName = QStringLiteral("Haddad");
    students[1] = students[0];
    students[1].id = 2;
    model->setStudents(std::move(students));
    model->setSelectedId(1);
    list->setModel(model);
    list->setItemDelegate(new StudentCardDelegate(list));
    list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    showCardsOnPage(*list);
    return list;
}

}  // namespace

void StudentsPage::warmUp()
{
    IdleWarmUp::addAfterSignIn(QStringLiteral("students_page"), [] {
        std::vector<IdleWarmUp::Step> steps;
        // Every letter, since names use them all, and the info line's bullet:
        // a glyph first drawn in a list paint was rasterised there.
        const QString sample = QStringLiteral("Kid0001 Haddad ACTIVE DELETED Parent 12 Class A 0123456789 3/4 ID: \u2022 "
                                              "abcdefghijklmnopqrstuvwxyz BFGJKLMNOPQRSUWXYZ");
        // The fields and buttons; the cards' avatar, name, badge and info line;
        // the side panel's summary and labels; the title.
        steps.push_back(IdleWarmUp::drawText(QApplication::font(), sample));
        // The panel's avatars: the page's own font in bold.
        QFont bold = QApplication::font();
        bold.setBold(true);
        steps.push_back(IdleWarmUp::drawText(bold, sample));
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
        // The page's kinds of widget, one a turn.
        steps.push_back(IdleWarmUp::renderOffScreen(&warmTabBar, {1176, 40}));
        steps.push_back(IdleWarmUp::renderOffScreen(&warmHeader, {1176, 48}));
        steps.push_back(IdleWarmUp::renderOffScreen([] { return new QStackedWidget; }, {780, 200}));
        steps.push_back(IdleWarmUp::renderOffScreen(&warmList, {780, 200}));
        return steps;
    });
}

}  // namespace orvo
