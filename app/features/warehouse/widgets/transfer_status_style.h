// How a transfer order's status looks and which steps its card offers: the
// colour of each status, the chip texts and the action buttons per status.
// Shared by the transfers page and the details dialog, in the active language.
#pragma once

#include <QColor>
#include <QString>

#include <vector>

namespace orvo {

class TransferStatusStyle {
public:
    struct Action {
        QString label;
        // The status the step moves to; empty for the dialogs ("Partial", "Cancel").
        QString targetStatus;
        enum class Kind { status, partialReceive, cancel } kind = Kind::status;
        QColor fill;
        QColor foreground;
        char16_t icon = 0;
    };

    [[nodiscard]] static QColor color(const QString& status);
    // "in_transit" reads IN TRANSIT on the page's cards; an Arabic page names
    // the known statuses and steps in Arabic.
    [[nodiscard]] static QString cardChipText(const QString& status);
    // The details dialog keeps the underscores: IN_TRANSIT.
    [[nodiscard]] static QString detailsChipText(const QString& status);
    [[nodiscard]] static std::vector<Action> actions(const QString& status);
};

}  // namespace orvo
