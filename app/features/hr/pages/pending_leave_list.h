// The Leave tab's waiting requests as painted cards in one list view (a few
// hundred card widgets took a third of a second to build and polish): the
// avatar, name, type, dates and days, its half days, the reason, a Pending badge, and
// Reject and Approve, which the list reports by row. By keyboard the list is
// one Tab stop: the arrows move between cards and Enter or Space on a card
// the user may decide offers Approve and Reject in a menu. Assistive tools
// read each card as a list item named by whose request it is, its type,
// dates and days and who decides it, holding Reject and Approve as buttons
// where the user may decide. UI thread; owned by its page.
#pragma once

#include "app/widgets/accessible_parts.h"

#include <QListView>
#include <QString>
#include <QStringList>

#include <vector>

namespace orvo {

// What one card shows, made on the worker.
struct PendingLeaveCard {
    QString requestId;
    QString employeeName;
    QString initials;
    QString detail;  // "<type> • <dates> (<days>)"
    QString reason;  // empty: no reason line
    // False: the signed-in user may not decide it; the card shows who
    // decides in place of Reject and Approve.
    bool mayDecide = true;
    // Who decides, where the user does not ("Decided by Hala Haddad, her
    // manager"); empty: the general wording.
    QString decidedBy;
    QString halfDays;  // which ends are half days; empty: no such line
};

class PendingLeaveList : public QListView, public AccessibleRowParts {
    Q_OBJECT
public:
    explicit PendingLeaveList(QWidget* parent = nullptr);

    void setCards(std::vector<PendingLeaveCard> cards);
    [[nodiscard]] const std::vector<PendingLeaveCard>& cards() const;
    // Each card's text lines, top to bottom.
    [[nodiscard]] std::vector<QStringList> cardTexts() const;
    // Where a card's Approve (or Reject) button is, in viewport pixels; empty
    // on a card the user may not decide.
    [[nodiscard]] QRect buttonRect(int row, bool approve) const;
    // The decision menu for `row`, as Enter opens it; false on a card the
    // user may not decide (nothing opens).
    bool offerDecision(int row);
    // What a reader hears for `row`'s card.
    [[nodiscard]] QString accessibleCardName(int row) const;

    [[nodiscard]] QList<AccessibleParts::Part> accessibleRowParts(int row) const override;
    void pressAccessibleRowPart(int row, int index) override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

signals:
    void approveClicked(int row);
    void rejectClicked(int row);
};

}  // namespace orvo
