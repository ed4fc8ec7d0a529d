// The readability helpers find what a person could not read on small
// fixtures: a label in its background's colour, painted rows in a faint
// tone (not a flag's colours), a closed combo box's faint or cut text (not a
// lone dash for "none"), and rows lower than their delegate asks.
#include "tests/support/english_left.h"
#include "tests/support/readability.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QPushButton>
#include <QLabel>
#include <QListView>
#include <QHeaderView>
#include <QPainter>
#include <QStringListModel>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace orvo::test {
namespace {

// Paints each row's text in `ink` on white, with a red and green flag
// before it when `flag` is set, and asks for `tall` pixels a row.
class InkDelegate final : public QStyledItemDelegate {
public:
    InkDelegate(QColor ink, bool flag, int tall) : ink_(ink), flag_(flag), tall_(tall) {}
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        p->fillRect(option.rect, Qt::white);
        int x = option.rect.left() + 8;
        if (flag_) {
            p->fillRect(QRect(x, option.rect.top() + 8, 18, 6), QColor(0xED1C24));
            p->fillRect(QRect(x, option.rect.top() + 14, 18, 6), QColor(0x00A651));
            x += 40;
        }
        p->setPen(ink_);
        p->drawText(QRect(x, option.rect.top(), option.rect.width() - x, option.rect.height()), Qt::AlignVCenter,
                    index.data().toString());
    }
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override { return {200, tall_}; }

private:
    QColor ink_;
    bool flag_;
    int tall_;
};

struct Shown {
    QWidget window;
    QVBoxLayout* column = new QVBoxLayout(&window);
    Shown() { window.resize(360, 240); }
    void show()
    {
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
};

TEST(ReadabilityHelpers, ALabelInItsBackgroundsColourIsFound)
{
    Shown shown;
    auto* label = new QLabel(QStringLiteral("Total due"), &shown.window);
    shown.column->addWidget(label);
    shown.show();
    EXPECT_TRUE(unreadableTexts(&shown.window).isEmpty());
    label->setStyleSheet(QStringLiteral("color: %1;").arg(shown.window.palette().color(QPalette::Window).name()));
    const QStringList findings = unreadableTexts(&shown.window);
    ASSERT_EQ(findings.size(), 1);
    EXPECT_TRUE(findings.front().contains(QStringLiteral("contrast"))) << findings.front().toStdString();
}

TEST(ReadabilityHelpers, PaintedRowsAreReadOnTheGrab)
{
    const struct {
        const char* name;
        QColor ink;
        bool flag;
        int tall;  // the delegate's ask; the rows are 40 high
        const char* found;  // empty: nothing
    } cases[] = {
        {"dark text", QColor(0x20, 0x20, 0x20), false, 40, ""},
        {"faint text", QColor(0xB0, 0xB0, 0xB0), false, 40, "painted text"},
        {"a flag beside dark text", QColor(0x20, 0x20, 0x20), true, 40, ""},
        {"a row lower than asked", QColor(0x20, 0x20, 0x20), false, 56, "cut vertically"},
    };
    for (const auto& c : cases) {
        Shown shown;
        auto* view = new QTableView(&shown.window);
        auto* model = new QStringListModel({QStringLiteral("Coffee Beans 12.50"), QStringLiteral("Honey 9.00")}, view);
        view->setModel(model);
        InkDelegate delegate(c.ink, c.flag, c.tall);
        view->setItemDelegate(&delegate);
        view->horizontalHeader()->hide();
        view->horizontalHeader()->setStretchLastSection(true);
        view->verticalHeader()->hide();
        view->setShowGrid(false);
        // The rows stand at 40 whatever the delegate asks.
        view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        view->verticalHeader()->setDefaultSectionSize(40);
        shown.column->addWidget(view);
        shown.show();
        QCoreApplication::processEvents();
        const QStringList findings = unreadablePaintedRows(&shown.window);
        if (*c.found == '\0') {
            EXPECT_TRUE(findings.isEmpty()) << c.name << ": " << findings.join(u'\n').toStdString();
        } else {
            ASSERT_FALSE(findings.isEmpty()) << c.name;
            EXPECT_TRUE(findings.front().contains(QLatin1String(c.found))) << c.name << ": " << findings.front().toStdString();
        }
    }
}

TEST(ReadabilityHelpers, AClosedComboBoxsTextIsRead)
{
    const struct {
        const char* name;
        QString text;
        QString style;
        int width;
        const char* found;
    } cases[] = {
        {"dark and wide enough", QStringLiteral("Lebanon"), {}, 200, ""},
        {"faint", QStringLiteral("Lebanon"), QStringLiteral("QComboBox { color: #C8C8C8; }"), 200, "contrast"},
        {"narrower than its text", QStringLiteral("United Arab Emirates"), {}, 90, "cut"},
        {"a faint dash for none", QStringLiteral("-"), QStringLiteral("QComboBox { color: #C8C8C8; }"), 200, ""},
    };
    for (const auto& c : cases) {
        Shown shown;
        auto* combo = new QComboBox(&shown.window);
        combo->addItem(c.text);
        combo->setStyleSheet(c.style);
        combo->setFixedWidth(c.width);
        shown.column->addWidget(combo);
        shown.show();
        const QStringList findings = unreadableComboTexts(&shown.window);
        if (*c.found == '\0') {
            EXPECT_TRUE(findings.isEmpty()) << c.name << ": " << findings.join(u'\n').toStdString();
        } else {
            ASSERT_EQ(findings.size(), 1) << c.name << ": " << findings.join(u'\n').toStdString();
            EXPECT_TRUE(findings.front().contains(QLatin1String(c.found))) << c.name << ": " << findings.front().toStdString();
        }
    }
}

// An open list shows every entry up to the box's most visible ones; one that
// stops short while it has room is found.
TEST(ReadabilityHelpers, AnOpenListThatHidesEntriesItHasRoomForIsFound)
{
    const struct {
        const char* name;
        int entries;
        int listHeight;  // 0: as the box sizes it
        bool found;
    } cases[] = {
        {"two entries, room for both", 2, 0, false},
        {"fifteen entries, ten shown as the box asks", 15, 0, false},
        {"two entries squeezed to one row", 2, 1, true},
    };
    for (const auto& c : cases) {
        Shown shown;
        auto* combo = new QComboBox(&shown.window);
        combo->setObjectName(QStringLiteral("warehouses"));
        for (int i = 0; i < c.entries; ++i) combo->addItem(QStringLiteral("Warehouse %1").arg(i + 1));
        shown.column->addWidget(combo);
        shown.show();
        combo->showPopup();
        QWidget* popup = combo->view()->window();
        ASSERT_TRUE(QTest::qWaitFor([&] { return popup->isVisible(); }, 10000)) << c.name;
        if (c.listHeight > 0) {
            popup->resize(popup->width(), combo->view()->sizeHintForRow(0) + 4);
            QCoreApplication::processEvents();
        }
        const QString finding = popupHidingEntries(combo);
        EXPECT_EQ(!finding.isEmpty(), c.found) << c.name << ": " << finding.toStdString();
        if (c.found) EXPECT_TRUE(finding.endsWith(QStringLiteral(" of 2 entries"))) << finding.toStdString();
        combo->hidePopup();
    }
}

// A notice card over a dialog's button is found; one beside them is not.
TEST(ReadabilityHelpers, ANoticeOverADialogsButtonIsFound)
{
    for (const bool over : {false, true}) {
        QDialog dialog;
        dialog.resize(420, 260);
        auto* cancel = new QPushButton(QStringLiteral("Cancel"), &dialog);
        cancel->setGeometry(200, 210, 90, 32);
        auto* card = new QWidget(&dialog);
        card->setObjectName(QStringLiteral("notificationCard"));
        card->setGeometry(over ? QRect(100, 180, 300, 60) : QRect(100, 20, 300, 60));
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        const QStringList findings = buttonsUnderNotices(&dialog);
        EXPECT_EQ(findings.size(), over ? 1 : 0) << findings.join(u'\n').toStdString();
        if (over) EXPECT_TRUE(unreadableTexts(&dialog).join(u'\n').contains(QStringLiteral("covered by a notice")));
    }
}

}  // namespace
}  // namespace orvo::test

namespace orvo::test {
namespace {

// A card list of the program's own: each row paints its stored name, a
// badge and an elided note the way the people pages' cards do.
class CardDelegate final : public QStyledItemDelegate {
public:
    explicit CardDelegate(QString badge) : badge_(std::move(badge)) {}
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        p->fillRect(option.rect, Qt::white);
        p->setPen(Qt::black);
        const QRect r = option.rect.adjusted(8, 0, -8, 0);
        p->drawText(r, Qt::AlignLeft | Qt::AlignVCenter,
                    option.fontMetrics.elidedText(index.data().toString(), Qt::ElideRight, 60));
        p->drawText(r, Qt::AlignRight | Qt::AlignVCenter, badge_);
    }
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override { return {200, 40}; }

private:
    QString badge_;
};

// The English check reads what such a delegate paints: its English badge
// is found, an Arabic one is not, and a stored name cut to its room stays.
TEST(EnglishLeft, ReadsWhatAProgramsOwnDelegatePaints)
{
    struct Case {
        const char* name;
        QString badge;
        bool found;
    };
    const Case cases[] = {{"English badge", QStringLiteral("Pending"), true},
                          {"Arabic badge", QStringLiteral("معلق"), false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget window;
        auto* view = new QListView(&window);
        QStringListModel model({QStringLiteral("Maya Haddad-Khoury"), QStringLiteral("Hala Saleh")});
        CardDelegate delegate(c.badge);
        view->setModel(&model);
        view->setItemDelegate(&delegate);
        view->setGeometry(0, 0, 300, 120);
        window.resize(300, 120);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        const QStringList findings = englishLeft(&window, {{QStringLiteral("Maya Haddad-Khoury"), "a stored name"},
                                                           {QStringLiteral("Hala Saleh"), "a stored name"}});
        EXPECT_EQ(findings.join(u'|').contains(QLatin1String("Pending")), c.found) << findings.join(u'\n').toStdString();
        EXPECT_FALSE(findings.join(u'|').contains(QLatin1String("Maya"))) << findings.join(u'\n').toStdString();
    }
}

}  // namespace
}  // namespace orvo::test
