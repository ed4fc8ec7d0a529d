// The sync settings page's "Waiting to go up" card (the unsent rows per table,
// with the reason the last run gave) and its "Conflicting edits" card (the
// conflict records of the signed-in file, newest first).
#include "app/features/sync_screens/pages/sync_settings_page.h"

#include "app/features/sync_screens/widgets/sync_result_text.h"
#include "app/features/sync_screens/widgets/sync_screen_look.h"
#include "app/l10n/app_localizations.h"
#include "app/l10n/sync_texts.h"
#include "app/services/sync/sync_status_service.h"
#include "app/theme/app_theme.h"
#include "app/widgets/deferred_delete.h"
#include "app/widgets/text_look.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvo {

namespace {

// Empties a list before it is rendered again. The widgets go through deleteAfterSignal because
// renderConflicts can be called by the click of a button that sits in one of the rows being
// removed; deleting that button on the spot would destroy it while it is still emitting.
void clear(QVBoxLayout* layout)
{
    while (QLayoutItem* item = layout->takeAt(0)) {
        deleteAfterSignal(item->widget());
        delete item;
    }
}

// Returns the holder and hands its layout back through `layout`, which the render methods fill
// later. The frame owns the holder, but the caller still has to add it to the card's body.
QWidget* box(QFrame* frame, QVBoxLayout*& layout, const QString& name)
{
    auto* holder = new QWidget(frame);
    holder->setObjectName(name);
    layout = new QVBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    return holder;
}

}  // namespace

QFrame* SyncSettingsPage::buildQueueCard()
{
    const SyncTexts& texts = AppLocalizations::of(this).sync();
    QVBoxLayout* body = nullptr;
    QFrame* frame = buildSettingsCard(texts.queueTitle(), SyncIcons::upload, body);
    body->addWidget(line(texts.queueSubtitle(), frame));
    queueBox_ = box(frame, queueLayout_, QStringLiteral("queueBox"));
    body->addWidget(queueBox_);
    return frame;
}

QFrame* SyncSettingsPage::buildConflictsCard()
{
    const SyncTexts& texts = AppLocalizations::of(this).sync();
    QVBoxLayout* body = nullptr;
    QFrame* frame = buildSettingsCard(texts.conflictsTitle(), SyncIcons::warning, body);
    body->addWidget(line(texts.conflictsSubtitle(), frame));
    conflictsBox_ = box(frame, conflictsLayout_, QStringLiteral("conflictsBox"));
    body->addWidget(conflictsBox_);
    return frame;
}

// Needs buildQueueCard to have run, since the layout is used unchecked. The rows come from the
// status service's backlog as it stands now; the last result adds only the reasons.
void SyncSettingsPage::renderQueue()
{
    const SyncTexts& texts = AppLocalizations::of(this).sync();
    clear(queueLayout_);
    const SyncStatusService& status = services_.status;
    if (status.backlog().empty()) {
        queueLayout_->addWidget(line(texts.queueEmpty(), queueBox_));
        return;
    }
    // Stays empty while there is no result to report; the rows then show plain counts.
    const auto& last = status.lastResult();
    for (const BacklogTable& table : status.backlog()) {
        // Starts as a bare count and is replaced when the last result names the same table. The
        // number is the backlog's in both cases: if contacts has 3 unsent rows now, the line says
        // 3 with the last run's reason, whatever that run counted.
        QString text = SyncResultText::countLine(table.table, table.unsent, texts);
        if (last)
            for (const SyncTableShortfall& s : last->tables)
                if (s.table == table.table) text = SyncResultText::tableLine({s.table, table.unsent, s.reason, s.detail}, texts);
        QLabel* label = line(text, queueBox_);
        label->setObjectName(QStringLiteral("queueRow"));
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        queueLayout_->addWidget(label);
    }
}

// Reads the records again on each call, so a change made by markConflictSeen shows up here and not
// through any state kept in the page. Needs buildConflictsCard to have run.
void SyncSettingsPage::renderConflicts()
{
    const SyncTexts& texts = AppLocalizations::of(this).sync();
    clear(conflictsLayout_);
    const std::vector<SyncConflict> records = options_.loadConflicts ? options_.loadConflicts() : std::vector<SyncConflict>{};
    if (records.empty()) {
        conflictsLayout_->addWidget(line(texts.noConflicts(), conflictsBox_));
        return;
    }
    const ThemeData& theme = AppTheme::current();
    for (const SyncConflict& c : records) {
        auto* row = new QWidget(conflictsBox_);
        row->setObjectName(QStringLiteral("conflictRow"));
        auto* cells = new QHBoxLayout(row);
        cells->setContentsMargins(0, 2, 0, 2);
        // Each side of the conflict is named by its device and time, so the line can tell whose
        // value was kept and whose was lost.
        const QString keptBy = texts.deviceAt(c.keptDevice, SyncResultText::when(c.keptAt, texts));
        const QString lostBy = texts.deviceAt(c.lostDevice, SyncResultText::when(c.lostAt, texts));
        auto* text = new QLabel(texts.conflictLine(c.table, c.rowId, c.column, c.keptValue, keptBy, c.lostValue, lostBy), row);
        text->setObjectName(QStringLiteral("conflictText"));
        text->setWordWrap(true);
        text->setTextInteractionFlags(Qt::TextSelectableByMouse);
        // Unseen records stand out in a heavier weight and the main text colour; seen ones stay
        // listed, but muted and without a button.
        TextLook::apply(text, 13, c.seen ? QFont::Normal : QFont::DemiBold,
                        c.seen ? theme.colors.textSecondary : theme.scheme.onSurface);
        cells->addWidget(text, 1);
        if (!c.seen) {
            auto* seen = new QPushButton(texts.markSeen(), row);
            seen->setObjectName(QStringLiteral("markConflictSeen"));
            seen->setProperty("variant", QStringLiteral("text"));
            // Copied because `c` refers into the local `records`, which is gone by the time the
            // button is clicked.
            const QString id = c.id;
            // Marks first and renders second, so the new read can already find the record seen.
            // Without a markConflictSeen function the list is just drawn again. The render removes
            // the clicked button itself, which is why clear defers the deletion.
            connect(seen, &QPushButton::clicked, this, [this, id] {
                if (options_.markConflictSeen) options_.markConflictSeen(id);
                renderConflicts();
            });
            cells->addWidget(seen, 0, Qt::AlignTop);
        }
        conflictsLayout_->addWidget(row);
    }
}

}  // namespace orvo
