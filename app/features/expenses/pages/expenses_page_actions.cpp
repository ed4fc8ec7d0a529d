// ExpensesPage: the filter popup and the choices it reports, the reports
// switch, adding and editing through the dialog, deleting with undo and
// restoring, and the messages that follow.
#include "app/features/expenses/pages/expenses_page.h"

#include "app/core/app_logger.h"
#include "app/core/preferences.h"
#include "app/features/expenses/services/expense_service.h"
#include "app/features/expenses/widgets/expense_card_delegate.h"
#include "app/features/expenses/widgets/expense_creation_dialog.h"
#include "app/features/expenses/widgets/expense_reports_view.h"
#include "app/features/expenses/widgets/expenses_filter_popup.h"
#include "app/features/expenses/widgets/expenses_list_view.h"
#include "app/theme/app_theme.h"
#include "app/theme/readable_tone.h"
#include "app/widgets/enhanced_snack_bar.h"
#include "app/widgets/material_icons.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvo {

namespace {

constexpr int kDefaultMessageMs = 4000;
// A day in milliseconds, 86,400,000, which still fits an int. It keeps the Undo offer on screen
// far longer than the 4 seconds an error message gets.
constexpr int kPersistentMs = 24 * 60 * 60 * 1000;

// Logs a failed write and goes on, so a choice already applied to the list stays in force for this
// session even when it could not be stored. The failure text is read as Latin-1 and must stay
// within that range.
void savePreference(const QString& key, int index, const char* failure)
{
    try {
        Preferences::setInt(key, index);
    } catch (const std::exception& error) {
        AppLogger::e(QString::fromLatin1(failure), error);
    }
}

// A question with a title, an optional information line and two buttons; true for the second.
bool ask(QWidget* parent, const QString& title, const QString& question, const QString& info, const QString& cancel,
         const QString& confirm, const QColor& color)
{
    // The dialog lives on the stack and exec() below runs a nested event loop, so timers and
    // finished loads are still handled while the question is open. Callers therefore pass their
    // own copies and check the page again afterwards. The parent must not be null: its layout
    // direction is read here.
    QDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("expenseConfirmation"));
    dialog.setWindowTitle(title);
    dialog.setLayoutDirection(parent->layoutDirection());
    auto* column = new QVBoxLayout(&dialog);
    column->setContentsMargins(24, 20, 24, 20);
    column->setSpacing(12);
    auto* heading = new QLabel(title, &dialog);
    heading->setStyleSheet(QStringLiteral("font-size:18px;font-weight:bold;"));
    column->addWidget(heading);
    auto* text = new QLabel(question, &dialog);
    text->setObjectName(QStringLiteral("question"));
    // The question holds the expense's title as typed: "<b>Rent</b>" reads as written.
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);
    column->addWidget(text);
    if (!info.isEmpty()) {
        // The tint is translucent: written as an opaque colour it would hide
        // the text, which is the same blue.
        const QColor tint = appColors().infoBackground;
        // The ink is judged against the colour the eye meets, the translucent tint laid over the
        // window colour, because the tint's own RGB is not what ends up behind the text.
        const QColor ink = readableTone(appColors().info, toneOver(tint, dialog.palette().color(QPalette::Window)));
        auto* box = new QFrame(&dialog);
        box->setObjectName(QStringLiteral("infoBox"));
        // The #infoBox selector limits the background and radius to the frame; a bare rule would
        // be inherited by the icon and note labels inside it.
        box->setStyleSheet(QStringLiteral("#infoBox{background:%1;border-radius:8px;}").arg(tint.name(QColor::HexArgb)));
        auto* row = new QHBoxLayout(box);
        row->setContentsMargins(10, 10, 10, 10);
        auto* icon = new QLabel(box);
        icon->setPixmap(MaterialIcons::pixmap(0xe88e, ink, 20));
        row->addWidget(icon, 0, Qt::AlignTop);
        auto* note = new QLabel(info, box);
        note->setObjectName(QStringLiteral("infoText"));
        note->setWordWrap(true);
        note->setStyleSheet(QStringLiteral("color:%1;").arg(ink.name()));
        row->addWidget(note, 1);
        column->addWidget(box);
    }
    // The roles decide the outcome, not the order of adding: the AcceptRole button ends in
    // accept(), the RejectRole one in reject(). The box may arrange the two differently on each
    // platform.
    auto* buttons = new QDialogButtonBox(&dialog);
    QPushButton* no = buttons->addButton(cancel, QDialogButtonBox::RejectRole);
    no->setProperty("variant", QStringLiteral("outlined"));
    no->setStyleSheet(QStringLiteral("QPushButton{border-radius:6px;padding:8px 16px;}"));
    QPushButton* yes = buttons->addButton(confirm, QDialogButtonBox::AcceptRole);
    yes->setStyleSheet(QStringLiteral("QPushButton{background:%1;color:white;border-radius:6px;padding:8px 16px;}")
                           .arg(color.name()));
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    column->addWidget(buttons);
    // Enter on the open question keeps things as they are: confirming takes a
    // click or a deliberate Tab to the confirming button.
    no->setDefault(true);
    no->setFocus(Qt::OtherFocusReason);
    // Escape and the window's close button also end in Rejected, so only the confirming button
    // gives true.
    return dialog.exec() == QDialog::Accepted;
}

}  // namespace

// Null when no popup was opened, after closeFilterPopup(), and once the popup has been destroyed,
// since a QPointer tracks it.
ExpensesFilterPopup* ExpensesPage::filterPopup() const
{
    return popup_.data();
}

// Builds a new popup each time from the proxy's present grouping, order and deleted flag, so it
// opens showing what the list shows. Its choices come back through the three callbacks while it is
// open. An older popup is closed first, which leaves one tracked at a time.
void ExpensesPage::showFilterPopup()
{
    closeFilterPopup();
    ExpensesFilterCallbacks callbacks;
    callbacks.onGroupingChanged = [this](ExpenseGroupingType g) { chooseGrouping(g); };
    callbacks.onSortOrderChanged = [this](ExpenseSortOrder o) { chooseSortOrder(o); };
    callbacks.onShowDeletedChanged = [this](bool on) { setShowDeleted(on, true); };
    auto* popup = new ExpensesFilterPopup(proxy_->grouping(), proxy_->sortOrder(), proxy_->showDeleted(),
                                          std::move(callbacks), english_, this);
    popup_ = popup;
    // The button's rectangle is taken in the top-level window's coordinates, because the left edge
    // is worked out against that window's width. Only the final point is turned into screen
    // coordinates.
    QWidget* overlay = window();
    const QRect button(filterButton_->mapTo(overlay, QPoint(0, 0)), filterButton_->size());
    // QRect::bottom() is the last row inside the rectangle, hence the + 1 before the 4 pixel gap.
    // A button at y 10 with height 32 has bottom() 41, so the panel starts at 46, leaving rows 42
    // to 45 free.
    const int left = ExpensesFilterPopup::leftEdge(button, overlay->width(), layoutDirection());
    // The panel's own rectangle, not its frame's, goes under the button.
    popup->setGeometry(QRect(overlay->mapToGlobal(QPoint(left, button.bottom() + 1 + 4)), popup->size()));
    popup->show();
}

void ExpensesPage::closeFilterPopup()
{
    if (popup_) popup_->close();
    // Drops the page's reference whether or not close() destroyed the popup; clear() itself
    // deletes nothing.
    popup_.clear();
}

// The order matters little to the proxy but the chrome comes after both changes, since
// refreshChrome() reads the proxy to label the chip and pick the view. Paging restarts because the
// cards now stand in another arrangement.
void ExpensesPage::chooseGrouping(ExpenseGroupingType grouping)
{
    proxy_->setGrouping(grouping);
    proxy_->setVisibleCount(ExpensesProxy::kFirstPage);
    refreshChrome();
    // The enumerator's number is what gets stored, so reordering ExpenseGroupingType would change
    // the meaning of values already saved. The same holds for the sort order below.
    savePreference(QStringLiteral("expense_grouping_type"), int(grouping), "Error saving grouping preference");
}

void ExpensesPage::chooseSortOrder(ExpenseSortOrder order)
{
    proxy_->setSortOrder(order);
    proxy_->setVisibleCount(ExpensesProxy::kFirstPage);
    refreshChrome();
    savePreference(QStringLiteral("expense_sort_order"), int(order), "Error saving sort preference");
}

// Unlike grouping and sort order, this choice is not written to the preferences here.
void ExpensesPage::setShowDeleted(bool showDeleted, bool fromPopup)
{
    proxy_->setShowDeleted(showDeleted);
    // The popup starts paging again; the badge's close button keeps the count.
    if (fromPopup) proxy_->setVisibleCount(ExpensesProxy::kFirstPage);
    refreshChrome();
}

// Goes through chooseGrouping(), so removing the chip also restarts paging and is remembered as
// "none".
void ExpensesPage::clearGrouping()
{
    chooseGrouping(ExpenseGroupingType::none);
}

// Serves both the reports button and the back button. Search, grouping and the deleted view are
// left alone, so the list returns as it was.
void ExpensesPage::toggleReports()
{
    showReports_ = !showReports_;
    refreshChrome();
}

// Entry point for a card's buttons, which name their expense by id. An id that is no longer in
// either list, for example after a reload, is ignored, and so is a number that matches no case
// below.
void ExpensesPage::onAction(const QString& id, int action)
{
    const Expense* found = findExpense(id);
    if (!found) return;
    const Expense expense = *found;  // the lists may be replaced while a dialog is open
    switch (ExpenseCardAction(action)) {
    case ExpenseCardAction::edit: editExpense(expense); break;
    case ExpenseCardAction::remove: deleteExpense(expense); break;
    case ExpenseCardAction::restore: restoreExpense(expense); break;
    }
}

// Searches the active list before the deleted one. The pointer leads into the proxy's own list and
// is good only until that list is replaced, so copy the expense before opening a dialog or
// loading.
const Expense* ExpensesPage::findExpense(const QString& id) const
{
    for (const auto* list : {&proxy_->activeExpenses(), &proxy_->deletedExpenses()})
        for (const Expense& e : *list)
            if (e.id == id) return &e;
    return nullptr;
}

void ExpensesPage::addExpense()
{
    editExpense(Expense{});
}

// An empty id means a new expense: the dialog then starts at selectedDate_ and gets nullopt rather
// than a blank record. With an id it starts at the expense's own time and gets the expense. The
// dialog or prompt hands back a value only when something was saved, and that alone triggers a
// reload.
void ExpensesPage::editExpense(Expense expense)
{
    const bool adding = expense.id.isEmpty();
    const QDateTime start = adding ? selectedDate_ : expense.dateTime;
    const std::optional<Expense> editing = adding ? std::nullopt : std::optional<Expense>(expense);
    std::optional<Expense> saved;
    QPointer<ExpensesPage> alive(this);
    if (prompts_.editExpense) {
        saved = prompts_.editExpense(this, start, editing);
    } else {
        ExpenseCreationDialog dialog(db_, start, editing, this);
        if (dialog.exec() == QDialog::Accepted) saved = dialog.result();
    }
    // The page is tested first, before any member is used, because it may have gone while the
    // dialog ran its event loop.
    if (alive && saved) loadExpenses();
}

// Asks, deletes by id, reloads, then offers Undo. A failed delete shows its error and returns
// early, so neither the reload nor the Undo offer follows.
void ExpensesPage::deleteExpense(Expense expense)
{
    QPointer<ExpensesPage> alive(this);
    const bool yes = prompts_.confirmDelete
                         ? prompts_.confirmDelete(this, expense)
                         : ask(this, t("Delete Expense", "حذف المصروف"),
                               t("Are you sure you want to delete the expense ", "هل أنت متأكد من حذف المصروف ") +
                                   quoted(expense.title) + t("?", "؟"),
                               t("Deleted expenses can be restored later from the deleted expenses section.",
                                 "يمكن استعادة المصروفات المحذوفة لاحقاً من قسم المصروفات المحذوفة."),
                               t("Cancel", "إلغاء"), t("Delete", "حذف"), appColors().error);
    if (!alive || !yes) return;
    try {
        ExpenseService::deleteExpenseById(db_, expense.id);
    } catch (const std::exception& error) {
        showMessage(t("Error deleting expense: ", "خطأ في حذف المصروف: ") + QString::fromUtf8(error.what()),
                    appColors().error, kDefaultMessageMs);
        return;
    }
    loadExpenses();
    // The Undo action runs long after this method has returned, so it keeps its own copies of the
    // id and title.
    const QString id = expense.id;
    const QString title = expense.title;
    // The action holds the database by reference instead of reaching it through the page: Undo
    // still restores the expense when the page is gone, and just skips the reload and message. The
    // database must therefore outlive the message.
    showMessage(english_ ? QStringLiteral("Expense ") + quoted(title) + QStringLiteral(" has been deleted")
                         : QStringLiteral("تم حذف المصروف ") + quoted(title),
                appColors().error, kPersistentMs, t("Undo", "تراجع"), [&db = db_, alive, id, title] {
                    try {
                        ExpenseService::restoreExpenseById(db, id);
                    } catch (const std::exception& error) {
                        if (alive) {
                            alive->showMessage(alive->t("Error restoring expense: ", "خطأ في استعادة المصروف: ") +
                                                   QString::fromUtf8(error.what()),
                                               appColors().error, kDefaultMessageMs);
                        }
                        return;
                    }
                    if (!alive) return;
                    alive->loadExpenses();
                    // The language is read when Undo is clicked, not when the expense was deleted.
                    alive->showMessage(alive->english_ ? QStringLiteral("Expense ") + quoted(title) +
                                                             QStringLiteral(" has been restored")
                                                       : QStringLiteral("تم استعادة المصروف ") + quoted(title),
                                       appColors().success, 2000);
                });
}

// Mirrors deleteExpense() without an information box, as the empty string leaves it out, and
// without an Undo.
void ExpensesPage::restoreExpense(Expense expense)
{
    QPointer<ExpensesPage> alive(this);
    const bool yes = prompts_.confirmRestore
                         ? prompts_.confirmRestore(this, expense)
                         : ask(this, t("Restore Expense", "استعادة المصروف"),
                               t("Are you sure you want to restore the expense ", "هل أنت متأكد من استعادة المصروف ") +
                                   quoted(expense.title) + t("?", "؟"),
                               QString(), t("Cancel", "إلغاء"), t("Restore", "استعادة"), appColors().success);
    if (!alive || !yes) return;
    try {
        ExpenseService::restoreExpenseById(db_, expense.id);
    } catch (const std::exception& error) {
        showMessage(t("Error restoring expense: ", "خطأ في استعادة المصروف: ") + QString::fromUtf8(error.what()),
                    appColors().error, kDefaultMessageMs);
        return;
    }
    loadExpenses();
    showMessage(english_ ? QStringLiteral("Expense ") + quoted(expense.title) + QStringLiteral(" has been restored")
                         : QStringLiteral("تم استعادة المصروف ") + quoted(expense.title),
                appColors().success, 3000);
}

// The one way out for the page's messages: shows the bar, then reports the same text and colour
// through messageShown. An empty action text goes with an empty callback.
void ExpensesPage::showMessage(const QString& text, const QColor& color, int durationMs, const QString& action,
                               std::function<void()> onAction)
{
    // The colour also picks the icon: exactly the theme's success colour gives the success icon,
    // and every other colour gives the error one. Callers should pass appColors().success itself,
    // not a similar green.
    const bool good = color == appColors().success;
    EnhancedSnackBar::showCustom(this, color, MaterialIcons::icon(good ? 0xe86c : 0xe000, Qt::white, 20), text, action,
                                 std::move(onAction), std::chrono::milliseconds(durationMs));
    emit messageShown(text, color);
}

}  // namespace orvo
