/*
 * Gives the cards of an HrRecordPage their moves, as a menu or as inline buttons. The moves are
 * computed from the row's record whenever they are needed and are not stored here. A right-click
 * and the page's own signal both lead to popUpMenu, while an inline button goes through run(); all
 * of them end in runMove, which asks, runs, reports and reloads.
 */
#include "app/features/hr/pages/hr_card_moves.h"

#include "app/features/hr/pages/hr_page_words.h"

#include "app/features/hr/pages/hr_record_page.h"
#include "app/features/hr/services/hr_service_context.h"
#include "app/widgets/material_icons.h"

#include <QListView>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>

namespace orvo {

namespace {

bool askWithButtons(QWidget* parent, const QStringList& q)
{
    // value() gives an empty string for a missing entry, so a short list shows blank texts and
    // does not read out of range.
    QMessageBox box(QMessageBox::Question, q.value(0), q.value(1), QMessageBox::NoButton, parent);
    // The question names people and records as typed: a name is never markup.
    box.setTextFormat(Qt::PlainText);
    box.addButton(q.value(2), QMessageBox::RejectRole);
    QPushButton* yes = box.addButton(q.value(3), QMessageBox::AcceptRole);
    box.exec();
    // Only the accept button counts as yes; closing the box any other way is a no.
    return box.clickedButton() == yes;
}

}  // namespace

HrCardMoves::HrCardMoves(HrRecordPage* page, MovesOf movesOf)
    : QObject(page), page_(page), movesOf_(std::move(movesOf)), ask_(askWithButtons)
{
    // of() finds the helper by this name among the page's direct children, so the two must match.
    setObjectName(QStringLiteral("hrCardMoves"));
    QListView* view = page->listView();
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(view, &QWidget::customContextMenuRequested, this, &HrCardMoves::showMenu);
    page->setCardActions([this](int row) { return !movesAt(row).empty(); });
    connect(page, &HrRecordPage::cardActionsRequested, this, &HrCardMoves::popUpMenu);
}

void HrCardMoves::showAsButtons()
{
    page_->setInlineCardMoves([this](int row) {
        std::vector<HrCardButton> buttons;
        for (const HrCardMove& move : movesAt(row)) buttons.push_back({move.icon, move.iconColor, move.label});
        return buttons;
    });
    connect(page_, &HrRecordPage::cardMoveRequested, this, [this](int row, int index) {
        // Computed again at the click, so an index that no longer fits is dropped: index 2 on a
        // card with two moves does nothing.
        const auto moves = movesAt(row);
        if (index >= 0 && index < int(moves.size())) run(row, moves[std::size_t(index)].label);
    });
}

HrCardMoves* HrCardMoves::attach(HrRecordPage* page, MovesOf movesOf)
{
    return new HrCardMoves(page, std::move(movesOf));
}

HrCardMoves* HrCardMoves::of(HrRecordPage* page)
{
    return page->findChild<HrCardMoves*>(QStringLiteral("hrCardMoves"), Qt::FindDirectChildrenOnly);
}

std::vector<HrCardMove> HrCardMoves::movesAt(int row) const
{
    const auto* model = page_->listModel();
    // The range is checked first because cardAt needs a real row; headings carry no moves.
    if (row < 0 || row >= model->rowCount() || model->cardAt(row).heading) return {};
    return movesOf_(model->recordAt(row));
}

bool HrCardMoves::run(int row, const QString& label)
{
    // The first match wins, so labels must differ within a card. True means the label was found,
    // even if the user then declined or the move failed.
    for (const HrCardMove& move : movesAt(row)) {
        if (move.label != label) continue;
        runMove(move);
        return true;
    }
    return false;
}

void HrCardMoves::showMenu(const QPoint& pos)
{
    const QModelIndex index = page_->listView()->indexAt(pos);
    if (!index.isValid()) return;
    // indexAt works in viewport coordinates, so the global point is mapped from the viewport too.
    popUpMenu(index.row(), page_->listView()->viewport()->mapToGlobal(pos));
}

void HrCardMoves::popUpMenu(int row, const QPoint& globalPos)
{
    const auto moves = movesAt(row);
    if (moves.empty()) return;
    // At most one menu is open; the QPointer turns null by itself once a closed menu is deleted.
    if (menu_) menu_->close();
    // Not modal: the menu closes itself and the page stays responsive.
    auto* menu = new QMenu(page_);
    menu->setObjectName(QStringLiteral("cardActionsMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    for (const HrCardMove& move : moves) {
        QAction* action = move.icon ? menu->addAction(MaterialIcons::icon(move.icon, move.iconColor, 18), move.label)
                                    : menu->addAction(move.label);
        // Queued: the move may reload the page, which must not happen while
        // the menu is still handling its click.
        connect(action, &QAction::triggered, this, [this, move] { runMove(move); }, Qt::QueuedConnection);
        if (move.dividerAfter) menu->addSeparator();
    }
    menu_ = menu;
    menu->popup(globalPos);
}

void HrCardMoves::runMove(const HrCardMove& move)
{
    if (move.question && !ask_(page_, *move.question)) return;
    // Kept outside the try so the follow-up starts after the reload and handles its own failures.
    std::optional<HrCardMove> next;
    try {
        const auto message = move.run(page_);
        // No value means the user stepped back: no reload and no follow-up. An empty string is a
        // success without a message and still reloads.
        if (!message) return;
        if (!message->isEmpty()) emit page_->messageRequested(*message);
        if (move.then) next = move.then();
    } catch (const std::exception& error) {
        emit page_->messageRequested(HrPageWords()("Error: ", "خطأ: ") + HrPageWords().failure(error));
        // A refusal often means another device moved the record on: the
        // cards show it as it now stands.
        page_->reload();
        return;
    }
    page_->reload();
    // The follow-up asks its own question; declining it leaves the first move done.
    if (next) runMove(*next);
}

}  // namespace orvo

#include "moc_hr_card_moves.cpp"
