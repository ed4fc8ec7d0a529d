#include "app/features/chat/widgets/reactors_sheet.h"

#include "app/features/chat/models/chat_texts.h"
#include "app/features/chat/widgets/emoji_font.h"
#include "app/features/chat/widgets/panel_style.h"
#include "app/features/chat/widgets/reactions_row.h"
#include "app/theme/app_theme.h"
#include "app/theme/readable_tone.h"
#include "app/widgets/bottom_sheet_place.h"
#include "app/widgets/plain_tool_tip.h"

#include "chat/state/future_reply.h"
#include "chat/utils/logger.h"

#include <QApplication>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QScreen>
#include <QSet>
#include <QVBoxLayout>

#include <algorithm>

namespace orvo {

ReactorsSheet::ReactorsSheet(const QString& reactions, const QString& currentUserId, const Names& names,
                             std::function<void(const QString& emoji)> remove, QWidget* parent)
    : QDialog(parent), me_(currentUserId), remove_(std::move(remove))
{
    setObjectName(QStringLiteral("reactorsSheet"));
    setWindowTitle(chat_text::pick("Reactions", "التفاعلات"));
    // A sheet on the bottom edge of the window, its upper corners rounded;
    // modal, as the window behind it answers nothing while it is open.
    setWindowFlag(Qt::FramelessWindowHint);
    setMinimumWidth(360);
    setMaximumWidth(560);
    BottomSheetPlace::keep(this, {}, 20);
    const ThemeData& theme = AppTheme::current();
    setStyleSheet(QStringLiteral("#reactorsSheet { background: %1; border: 1px solid %2; border-bottom: none;"
                                 " border-top-left-radius: 20px; border-top-right-radius: 20px; }")
                      .arg(theme.cardColor.name(), theme.colors.border.name()));
    QStringList badgeTexts;
    QStringList ids;
    QSet<QString> seen;
    for (const auto& [emoji, users] : ReactionsRow::parse(reactions)) {
        if (users.isEmpty()) continue;
        badgeTexts << QStringLiteral("%1  %2").arg(emoji).arg(users.size());
        for (const QString& u : users) {
            pairs_.emplace_back(emoji, u);
            if (!seen.contains(u)) {
                seen.insert(u);
                ids << u;
            }
        }
    }
    badgeTexts.prepend(chat_text::pick("All: %1", "الكل: %1").arg(pairs_.size()));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(8);
    // The badges: "All" in the primary on its tint, one per emoji on the
    // neutral container (the surface is the sheet's own colour). The emoji
    // in the colour font, the figures in the page's: an emoji font's digits
    // are keycaps, spaced wide, and the page's font draws a plain heart.
    auto* badgeRow = new QHBoxLayout;
    badgeRow->setSpacing(8);
    QColor allTint = theme.scheme.primary;
    allTint.setAlpha(38);  // 15 %
    for (int i = 0; i < badgeTexts.size(); ++i) {
        const bool all = i == 0;
        const QColor back = all ? toneOver(allTint, theme.cardColor) : theme.colors.surfaceVariant;
        const QColor ink = readableTone(all ? theme.scheme.primary : theme.scheme.onSurface, back);
        auto* badge = new QLabel(this);
        badge->setObjectName(QStringLiteral("reactorsBadge"));
        if (all) {
            badge->setTextFormat(Qt::PlainText);
            badge->setText(badgeTexts[i]);
        } else {
            const qsizetype gap = badgeTexts[i].lastIndexOf(QStringLiteral("  "));
            badge->setTextFormat(Qt::RichText);
            badge->setText(QStringLiteral("<span style=\"font-family: '%1';\">%2</span>&nbsp;&nbsp;%3")
                               .arg(QString::fromLatin1(EmojiFont::kFamily), badgeTexts[i].left(gap).toHtmlEscaped(),
                                    badgeTexts[i].mid(gap + 2).toHtmlEscaped()));
        }
        badge->setStyleSheet(QStringLiteral("QLabel { font-weight: %1; background: %2; color: %3;"
                                            " border-radius: 12px; padding: 4px 10px; }")
                                 .arg(all ? QStringLiteral("600") : QStringLiteral("400"), back.name(), ink.name()));
        badgeRow->addWidget(badge);
        badges_ << badge;
    }
    badgeTexts_ = badgeTexts;
    badgeRow->addStretch(1);
    column->addLayout(badgeRow);
    auto* divider = new QFrame(this);
    divider->setObjectName(QStringLiteral("reactorsDivider"));
    divider->setFixedHeight(1);
    divider->setStyleSheet(QStringLiteral("#reactorsDivider { background: %1; border: none; }").arg(theme.colors.divider.name()));
    column->addWidget(divider);
    progress_ = new QProgressBar(this);
    progress_->setRange(0, 0);
    column->addWidget(progress_);
    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("reactorsList"));
    // Rows answer a click only: none is drawn as the current one.
    list_->setFocusPolicy(Qt::NoFocus);
    list_->setSelectionMode(QAbstractItemView::NoSelection);
    connect(list_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) { tapRow(list_->row(item)); });
    list_->setFrameShape(QFrame::NoFrame);
    // No higher than two fifths of the screen; the sheet is as tall as its rows.
    const QScreen* on = parent && parent->screen() ? parent->screen() : QGuiApplication::primaryScreen();
    listCap_ = on ? on->availableGeometry().height() * 2 / 5 : 320;
    list_->setMaximumHeight(listCap_);
    column->addWidget(list_);
    list_->hide();
    if (ids.isEmpty() || !names) {
        fill({});
        return;
    }
    ++reads_;
    chat::onFutureReply(names(ids), this, [this](QFuture<QHash<QString, QString>> done) {
        QHash<QString, QString> found;
        try {
            found = done.result();
        } catch (const std::exception& e) {
            chat::Logger::warning(QStringLiteral("Reactor names: %1").arg(QString::fromUtf8(e.what())));
        }
        fill(found);
    });
}

void ReactorsSheet::fill(const QHash<QString, QString>& names)
{
    loading_ = false;
    progress_->hide();
    list_->show();
    const QColor primary = AppTheme::current().scheme.primary;
    // The letter on its primary tint and the hint in a shade that reads on the list's rows.
    QColor rows = AppTheme::current().components.dataTable.rows;
    if (!rows.isValid()) rows = list_->palette().color(QPalette::Base);
    QColor tint = primary;
    tint.setAlpha(51);
    const QColor letterInk = readableTone(primary, toneOver(tint, rows));
    const QColor hintInk = readableTone(QColor(Qt::gray), rows);
    const QString you = chat_text::pick("You", "أنت"), tapToRemove = chat_text::pick("tap to remove", "اضغط للإزالة");
    for (const auto& [emoji, user] : pairs_) {
        const QString name = names.value(user).isEmpty() ? user : names.value(user);
        const bool mine = !me_.isEmpty() && user == me_;
        auto* item = new QListWidgetItem(list_);
        item->setData(Qt::UserRole, mine ? you + QLatin1Char('|') + tapToRemove + QLatin1Char('|') + emoji
                                         : name + QLatin1Char('|') + emoji);
        auto* row = new QWidget(list_);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(8, 6, 12, 6);
        auto* letter = new QLabel(name.isEmpty() ? QStringLiteral("?") : name.left(1).toUpper(), row);
        letter->setFixedSize(36, 36);
        letter->setAlignment(Qt::AlignCenter);
        letter->setStyleSheet(QStringLiteral("border-radius: 18px; background: %1; color: %2; font-weight: 600;")
                                  .arg(cssTint(primary, 51), letterInk.name()));
        line->addWidget(letter);
        auto* shown = new QLabel(row);
        shown->setTextFormat(Qt::PlainText);
        // A name not found shows the raw id: cut, so the emoji keeps its place at the row's end.
        shown->setText(mine ? you : shown->fontMetrics().elidedText(name, Qt::ElideMiddle, 200));
        shown->setToolTip(mine ? QString() : plainToolTip(name));
        if (mine) {
            shown->setStyleSheet(QStringLiteral("font-weight: 600;"));
            line->addWidget(shown);
            auto* hint = new QLabel(tapToRemove, row);
            hint->setStyleSheet(QStringLiteral("font-size: 11px; font-style: italic; color: %1;").arg(hintInk.name()));
            line->addWidget(hint);
            line->addStretch(1);
        } else {
            // Takes what the row leaves; a narrow sheet clips the name, never the emoji.
            shown->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
            line->addWidget(shown, 1);
        }
        // The key is what the reacting member's client sent: never markup.
        auto* mark = new QLabel(row);
        mark->setTextFormat(Qt::PlainText);
        mark->setText(emoji);
        mark->setStyleSheet(QStringLiteral("font-family: \"%1\"; font-size: 24px;").arg(QString::fromLatin1(EmojiFont::kFamily)));
        line->addWidget(mark);
        // As wide as the list: the rows never scroll sideways.
        item->setSizeHint(QSize(0, row->sizeHint().height()));
        list_->setItemWidget(item, row);
        // A tap is read from the click: no row is drawn as chosen, the user's own neither.
        item->setFlags(item->flags() & ~Qt::ItemIsSelectable);
    }
    // As tall as its rows up to the cap, so the sheet takes only what it shows.
    int rowsHeight = 2 * list_->frameWidth();
    for (int i = 0; i < list_->count(); ++i) rowsHeight += list_->sizeHintForRow(i);
    list_->setFixedHeight(std::min(rowsHeight, listCap_));
}

QStringList ReactorsSheet::badges() const { return badgeTexts_; }

QStringList ReactorsSheet::rows() const
{
    QStringList out;
    for (int i = 0; i < list_->count(); ++i) out << list_->item(i)->data(Qt::UserRole).toString();
    return out;
}

void ReactorsSheet::tapRow(int index)
{
    if (loading_ || index < 0 || index >= int(pairs_.size())) return;
    const auto& [emoji, user] = pairs_[std::size_t(index)];
    if (me_.isEmpty() || user != me_) return;  // only the user's own rows react
    const QString chosen = emoji;
    const auto remove = remove_;
    accept();
    if (remove) remove(chosen);
}

}  // namespace orvo
