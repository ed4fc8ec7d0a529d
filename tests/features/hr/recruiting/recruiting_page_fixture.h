// Opens a record page of the recruiting or onboarding tabs offscreen over
// the fixture's file, answers its questions from a script, and reads what
// its cards and snackbar say.
#pragma once

#include "app/features/hr/pages/hr_card_moves.h"
#include "app/features/hr/pages/hr_record_list_model.h"
#include "app/features/hr/pages/hr_record_page.h"
#include "tests/features/hr/recruiting/recruiting_fixture.h"
#include "tests/support/screenshot.h"

#include <QDate>
#include <QListView>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>

#include <functional>
#include <memory>
#include <optional>

namespace orvo::test {

class RecruitingPageFixture : public RecruitingFixture {
public:
    std::unique_ptr<HrRecordPage> open(HrRecordPage* raw, const QString& search = {},
                                       std::optional<QString> filter = std::nullopt)
    {
        std::unique_ptr<HrRecordPage> page(raw);
        page->setConfirm([this](QWidget*, const QString&, const QString& text) {
            asked << text;
            return answer;
        });
        if (auto* moves = HrCardMoves::of(page.get()))
            moves->setAsk([this](QWidget*, const QStringList& question) {
                asked << question.value(1);
                return answer;
            });
        messages = std::make_unique<QSignalSpy>(page.get(), &HrTabPage::messageRequested);
        page->resize(900, 560);
        page->show();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !page->isLoading(); }));
        page->setValues(HrPageValues{search, std::move(filter)});
        return page;
    }
    // Runs a move as a user does, by the card's "Actions" button and its
    // menu, and waits for the reload it starts.
    void move(HrRecordPage& page, int row, const QString& label)
    {
        ASSERT_TRUE(clickMove(page, row, label)) << label.toStdString();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !page.isLoading(); }));
    }
    // Clicks the card's "Actions" button, then the menu entry `label`; false
    // when the card shows no button or its menu no such entry.
    static bool clickMove(HrRecordPage& page, int row, const QString& label)
    {
        QWidget* viewport = page.listView()->viewport();
        page.listView()->scrollTo(page.listModel()->index(row, 0));
        // Moves shown as buttons on the card: the one whose tooltip is the label.
        if (!page.moveButtonRect(row, 0).isEmpty()) {
            for (int i = 0; !page.moveButtonRect(row, i).isEmpty(); ++i) {
                const QRect move = page.moveButtonRect(row, i);
                if (page.toolTipAt(move.center()) != label) continue;
                QTest::mouseClick(viewport, Qt::LeftButton, {}, move.center());
                QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
                return true;
            }
            return false;
        }
        const QRect button = page.buttonRect(row, HrCardAction::actions);
        if (button.isEmpty()) return false;
        QTest::mouseClick(viewport, Qt::LeftButton, {}, button.center());
        QMenu* menu = HrCardMoves::of(&page)->openMenu();
        if (!menu || !menu->isVisible()) return false;
        QAction* chosen = nullptr;
        for (QAction* action : menu->actions())
            if (action->text() == label) chosen = action;
        if (!chosen) {
            menu->close();
            return false;
        }
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(chosen).center());
        // The move runs as a queued call once the menu has closed.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
        return true;
    }
    // The entries of the card's "Actions" menu as shown; empty when the card
    // has no button.
    [[nodiscard]] static QStringList menuLabels(HrRecordPage& page, int row)
    {
        const QRect button = page.buttonRect(row, HrCardAction::actions);
        if (button.isEmpty() || !HrCardMoves::of(&page)->movesAt(row).size()) return {};
        QTest::mouseClick(page.listView()->viewport(), Qt::LeftButton, {}, button.center());
        QMenu* menu = HrCardMoves::of(&page)->openMenu();
        if (!menu) return {};
        QStringList out;
        for (QAction* action : menu->actions()) out << action->text();
        menu->close();
        return out;
    }
    [[nodiscard]] static QStringList titles(const HrRecordPage& page)
    {
        QStringList out;
        for (int i = 0; i < page.listModel()->rowCount(); ++i) out << page.listModel()->cardAt(i).title;
        return out;
    }
    [[nodiscard]] static QStringList titlesUnder(HrRecordPage& page, const QString& search,
                                                 std::optional<QString> filter = std::nullopt)
    {
        page.setValues(HrPageValues{search, std::move(filter)});
        return titles(page);
    }
    [[nodiscard]] static int rowOf(const HrRecordPage& page, const QString& title)
    {
        for (int i = 0; i < page.listModel()->rowCount(); ++i)
            if (page.listModel()->cardAt(i).title == title) return i;
        ADD_FAILURE() << "no card " << title.toStdString();
        return -1;
    }
    [[nodiscard]] static QStringList moveLabels(HrRecordPage& page, int row)
    {
        QStringList out;
        for (const HrCardMove& m : HrCardMoves::of(&page)->movesAt(row)) out << m.label;
        return out;
    }
    [[nodiscard]] QString lastMessage() const
    {
        return messages && !messages->isEmpty() ? messages->last().at(0).toString() : QString();
    }
    static void grabBoth(QWidget* widget, const QString& name)
    {
        grabToPng(widget, name);
        widget->setLayoutDirection(Qt::RightToLeft);
        grabToPng(widget, name + QStringLiteral("_rtl"));
        widget->setLayoutDirection(Qt::LeftToRight);
    }

    // Stands in for a day box's calendar: keeps where each ask opened and
    // its first day, and answers `answer` (none: dismissed).
    struct DayPicks {
        QList<QPair<QDate, QDate>> asks;  // initial, first
        std::optional<QDate> answer;
        [[nodiscard]] std::function<std::optional<QDate>(QWidget*, QDate, QDate)> picker()
        {
            return [this](QWidget*, QDate initial, QDate first) {
                asks << qMakePair(initial, first);
                return answer;
            };
        }
    };

    QStringList asked;
    bool answer = true;
    std::unique_ptr<QSignalSpy> messages;
};

}  // namespace orvo::test
