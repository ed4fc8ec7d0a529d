// The "Rows waiting to sync" card of the sync settings page: the pulled rows
// the sync parked, each with its reason and how often it was tried again.
#include "app/data/app_database.h"

#include "app/widgets/deferred_delete.h"
#include "app/core/app_logger.h"
#include "app/features/sync_screens/pages/sync_settings_page.h"
#include "app/features/sync_screens/widgets/sync_screen_look.h"

#include <QFrame>
#include <QLabel>
#include <QVBoxLayout>

namespace orvo {

// Makes the card with an empty box; renderParked fills the box, so the rows can be read again
// without building the card anew.
QFrame* SyncSettingsPage::buildParkedCard()
{
    QVBoxLayout* body = nullptr;
    QFrame* frame = buildSettingsCard(tr2("Rows waiting to sync", "صفوف بانتظار المزامنة"), SyncIcons::warning, body);
    body->addWidget(line(tr2("Rows from the server that could not be stored yet; they are tried again on their own",
                             "صفوف من الخادم لم يمكن حفظها بعد؛ تتم إعادة المحاولة تلقائياً"),
                         frame));
    parkedBox_ = new QWidget(frame);
    parkedBox_->setObjectName(QStringLiteral("parkedBox"));
    parkedLayout_ = new QVBoxLayout(parkedBox_);
    parkedLayout_->setContentsMargins(0, 0, 0, 0);
    parkedLayout_->setSpacing(4);
    body->addWidget(parkedBox_);
    return frame;
}

// Rebuilds the whole list from a fresh loadParked read, keeping nothing between calls. Before
// buildParkedCard has run there is no layout, and the call does nothing.
void SyncSettingsPage::renderParked()
{
    if (!parkedLayout_) return;
    // takeAt gives up the layout item but does not delete its widget, so the two are released
    // separately. The loop ends when takeAt returns null.
    while (QLayoutItem* item = parkedLayout_->takeAt(0)) {
        deleteAfterSignal(item->widget());
        delete item;
    }
    const std::vector<ParkedRow> rows = options_.loadParked ? options_.loadParked() : std::vector<ParkedRow>{};
    if (rows.empty()) {
        parkedLayout_->addWidget(line(tr2("None", "لا يوجد"), parkedBox_));
        return;
    }
    for (const ParkedRow& r : rows) {
        // The four texts go in with one arg call, so a "%1" inside a reason is shown as it is and
        // not replaced by a later value. The attempts are filled in beforehand: 3 gives "(tried 3
        // times)".
        QLabel* label = line(QStringLiteral("%1 %2: %3 (%4)")
                                 .arg(r.entity, r.rowId, r.reason, tr2("tried %1 times", "%1 محاولات").arg(r.attempts)),
                             parkedBox_);
        label->setObjectName(QStringLiteral("parkedRow"));
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        parkedLayout_->addWidget(label);
    }
}

}  // namespace orvo
