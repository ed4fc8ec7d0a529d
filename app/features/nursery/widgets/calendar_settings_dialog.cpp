/*
 * Builds the dialog from the given settings and keeps no settings object of its own: result()
 * reads the answer from the two time fields and effectiveInterval(). The interval is held as two
 * values, selected_ for a preset and custom_ for the free field, and chooseInterval() changes
 * them. A chip click, a typed interval or a changed time ends in refresh(), which restyles the
 * chips, shows or hides the custom field and rewrites the preview. refresh() reads all these
 * widgets, so it may run only after the constructor has made them.
 */
#include "app/features/nursery/widgets/calendar_settings_dialog.h"
#include "app/features/nursery/widgets/dialog_parts.h"

#include "app/features/nursery/widgets/time_field.h"
#include "app/l10n/program_language.h"
#include "app/theme/app_theme.h"
#include "app/theme/readable_tone.h"
#include "app/utils/search_text.h"
#include "app/widgets/material_icons.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTimeEdit>
#include <QVariantAnimation>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace orvo {

namespace {

// Minutes per chip, in the same order as chips_ and the chip texts in the constructor. 0 is not a
// length but the mark for Custom, which chooseInterval() and refresh() test for.
constexpr int kChoices[4] = {15, 30, 60, 0};

// The dialog's words are English in both languages: on an Arabic desktop a
// label would align by its own direction, away from the symbol before it.
Qt::Alignment readingSide()
{
    // AlignAbsolute stops Qt from mirroring left and right on a right-to-left layout. Without it
    // the side picked here would be flipped a second time.
    return Qt::AlignAbsolute | Qt::AlignVCenter | (QGuiApplication::isRightToLeft() ? Qt::AlignRight : Qt::AlignLeft);
}

QLabel* englishLabel(const QString& text, const QString& name, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setAlignment(readingSide());
    return label;
}

QLabel* sectionTitle(const QString& text, const QString& name, QWidget* parent)
{
    auto* label = englishLabel(text, name, parent);
    QFont f = label->font();
    f.setWeight(QFont::DemiBold);
    label->setFont(f);
    return label;
}

// A symbol before a title, both in one row.
QHBoxLayout* withSymbol(char16_t icon, const QColor& colour, QWidget* title, QWidget* parent)
{
    auto* row = new QHBoxLayout;
    row->setSpacing(6);
    auto* symbol = new QLabel(parent);
    // The title must have its object name by now: "intervalTitle" gives "intervalTitleSymbol".
    symbol->setObjectName(title->objectName() + QStringLiteral("Symbol"));
    symbol->setPixmap(MaterialIcons::icon(icon, colour, 18).pixmap(18, 18));
    row->addWidget(symbol);
    row->addWidget(title, 1);
    return row;
}

// Adds a captioned time field to `row`. Returns the inner edit, not the box with the arrows around
// it, since the constructor needs the edit for its time and its timeChanged signal.
QTimeEdit* timeTile(QBoxLayout* row, char16_t icon, const QString& label, const QString& name, QTime time,
                    QWidget* parent)
{
    auto* tile = new QVBoxLayout;
    tile->addLayout(withSymbol(icon, appColors().textSecondary, englishLabel(label, name, parent), parent));
    // Hours first in either language, typed whole, with its arrows beside it.
    auto* edit = TimeField::make(time, QString(), parent);
    edit->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    edit->setAlignment(Qt::AlignCenter);
    QFont f = edit->font();
    f.setPixelSize(18);
    f.setWeight(QFont::DemiBold);
    edit->setFont(f);
    QWidget* box = TimeField::withArrows(edit, parent);
    box->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    tile->addWidget(box);
    // Both tiles get the same stretch, so Start and End share the width that the arrow between
    // them leaves.
    row->addLayout(tile, 1);
    return edit;
}

}  // namespace

// The fields get their values before their change signals are connected, so filling them does not
// call refresh() while start_, end_ or preview_ is still null. One call at the end brings
// everything in line.
CalendarSettingsDialog::CalendarSettingsDialog(const CalendarSettings& settings, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("calendarSettingsDialog"));
    setWindowTitle(QStringLiteral("Calendar Settings"));
    setMaximumWidth(400);
    selected_ = settings.intervalMinutes;
    // A length without a chip of its own opens as Custom: 45 sets custom_ and is put into the
    // field, while 30 lights the second chip.
    custom_ = settings.intervalMinutes != 15 && settings.intervalMinutes != 30 && settings.intervalMinutes != 60;

    auto* column = new QVBoxLayout(this);
    column->addWidget(buildHeader());

    const QColor primary = AppTheme::current().scheme.primary;
    column->addLayout(withSymbol(0xe425, primary, sectionTitle(QStringLiteral("Time Interval"), QStringLiteral("intervalTitle"), this), this));
    auto* chipsRow = new QHBoxLayout;
    const QString texts[4] = {QStringLiteral("15 min"), QStringLiteral("30 min"), QStringLiteral("1 hour"),
                              QStringLiteral("Custom")};
    for (int i = 0; i < 4; ++i) {
        // A button's words are laid out in the desktop's direction whatever its
        // own: isolated, "30 min" does not read "min 30" on an Arabic desktop.
        chips_[i] = new QPushButton(QGuiApplication::isRightToLeft() ? QChar(0x2066) + texts[i] + QChar(0x2069) : texts[i],
                                    this);
        chips_[i]->setObjectName(QStringLiteral("intervalChip%1").arg(i));
        // `i` is captured by value, since the loop variable is gone by the time a click comes. The
        // last chip passes 0.
        connect(chips_[i], &QPushButton::clicked, this, [this, i] { chooseInterval(kChoices[i]); });
        chipsRow->addWidget(chips_[i], 1);
    }
    column->addLayout(chipsRow);
    customBox_ = new QWidget(this);
    auto* customRow = new QHBoxLayout(customBox_);
    customField_ = new QLineEdit(customBox_);
    customField_->setObjectName(QStringLiteral("customInterval"));
    customField_->setFixedWidth(60);
    customField_->setAlignment(Qt::AlignCenter);
    customField_->setPlaceholderText(QStringLiteral("30"));
    // After a preset the field starts empty. Choosing Custom then counts as 30 through
    // customInterval(), the number the placeholder shows.
    if (custom_) customField_->setText(QString::number(settings.intervalMinutes));
    connect(customField_, &QLineEdit::textChanged, this, &CalendarSettingsDialog::refresh);
    customRow->addWidget(customField_);
    customRow->addWidget(englishLabel(QStringLiteral("minutes"), QStringLiteral("minutesLabel"), customBox_));
    customRow->addStretch(1);
    column->addWidget(customBox_);

    column->addLayout(withSymbol(0xe8b5, primary, sectionTitle(QStringLiteral("Working Hours"), QStringLiteral("hoursTitle"), this), this));
    auto* hours = new QHBoxLayout;
    start_ = timeTile(hours, 0xe518, QStringLiteral("Start"), QStringLiteral("startLabel"), settings.dayStart, this);
    // From start to end, in the page's reading direction.
    hours->addWidget(new QLabel(isRightToLeft() ? QStringLiteral("\u2190") : QStringLiteral("\u2192"), this));
    end_ = timeTile(hours, 0xe51c, QStringLiteral("End"), QStringLiteral("endLabel"), settings.dayEnd, this);
    connect(start_, &QTimeEdit::timeChanged, this, &CalendarSettingsDialog::refresh);
    connect(end_, &QTimeEdit::timeChanged, this, &CalendarSettingsDialog::refresh);
    column->addLayout(hours);
    preview_ = new QLabel(this);
    preview_->setObjectName(QStringLiteral("slotPreview"));
    const QColor info = appColors().info;
    QColor tint = info;
    // 30 of 255, about 12 percent. The same alpha is written into the style below, and the two
    // must stay equal, or the ink is worked out for another background than the one drawn.
    tint.setAlpha(30);
    // The information hue in a shade that reads on its tint: darkened for
    // every theme, it stood at about 2:1 on the dark one.
    const QColor ink = readableTone(info, toneOver(tint, palette().color(QPalette::Window)));
    preview_->setStyleSheet(QStringLiteral("background:rgba(%1,%2,%3,30);color:%4;padding:8px;border-radius:6px;")
                                .arg(info.red()).arg(info.green()).arg(info.blue()).arg(ink.name()));
    column->addWidget(preview_);

    auto* footer = new QHBoxLayout;
    auto* cancel = new QPushButton(inProgramLanguage("Cancel", "إلغاء"), this);
    cancel->setObjectName(QStringLiteral("cancelSettings"));
    cancel->setProperty("variant", QStringLiteral("outlined"));
    auto* save = new QPushButton(inProgramLanguage("Save", "حفظ"), this);
    save->setObjectName(QStringLiteral("saveSettings"));
    save->setDefault(true);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Save only accepts the dialog. The fields live on as its children, so the caller can still
    // read result() afterwards.
    connect(save, &QPushButton::clicked, this, &QDialog::accept);
    footer->addWidget(cancel, 1);
    footer->addWidget(save, 1);
    column->addLayout(footer);
    refresh();
}

QWidget* CalendarSettingsDialog::buildHeader()
{
    const auto& scheme = AppTheme::current().scheme;
    auto* header = new QWidget(this);
    header->setAutoFillBackground(true);
    // The style has no selector, so it reaches the labels inside the header too and gives them the
    // onPrimary text colour.
    header->setStyleSheet(QStringLiteral("background:%1;color:%2;border-radius:8px;")
                              .arg(scheme.primary.name(), scheme.onPrimary.name()));
    auto* headerRow = new QHBoxLayout(header);
    auto* symbol = new QLabel(header);
    symbol->setObjectName(QStringLiteral("settingsSymbol"));
    symbol->setPixmap(MaterialIcons::icon(0xe8f3, scheme.onPrimary, 24).pixmap(24, 24));
    headerRow->addWidget(symbol);
    auto* titles = new QVBoxLayout;
    titles->addWidget(sectionTitle(QStringLiteral("Calendar Settings"), QStringLiteral("settingsTitle"), header));
    titles->addWidget(englishLabel(QStringLiteral("Configure view preferences"), QStringLiteral("settingsSubtitle"), header));
    headerRow->addLayout(titles, 1);
    headerRow->addWidget(closeCross(this, header, scheme.onPrimary));
    return header;
}

// toInt() reports failure through `ok`, which tells unreadable text from a typed 0. Empty text or
// "abc" gives 30, "0" and "3" give 5, "45" stays 45 and "200" gives 120. The field itself is not
// rewritten, so it can show 200 while 120 is in force.
int CalendarSettingsDialog::customInterval(const QString& text)
{
    bool ok = false;
    const int value = latinNumberText(text.trimmed()).toInt(&ok);
    return std::clamp(ok ? value : kBlankInterval, kMinInterval, kMaxInterval);
}

// Custom leaves selected_ as it was; the value is ignored while custom_ is set and overwritten by
// the next preset.
void CalendarSettingsDialog::chooseInterval(int minutes)
{
    custom_ = minutes == 0;
    if (!custom_) selected_ = minutes;
    refresh();
}

int CalendarSettingsDialog::effectiveInterval() const
{
    return custom_ ? customInterval(customField_->text()) : selected_;
}

// Reads the fields as they stand at the moment of the call. previewText() goes through here too,
// so the preview counts the slots of just what Save would hand back.
CalendarSettings CalendarSettingsDialog::result() const
{
    return {effectiveInterval(), start_->time(), end_->time()};
}

QString CalendarSettingsDialog::previewText() const
{
    return QStringLiteral("Calendar will display %1 time slots per day").arg(WeekCalendarLayout::slotCount(result()));
}

namespace {

// A linear blend of each channel: t = 0 gives `from`, t = 1 gives `to`, and a channel going from
// 0.2 to 0.6 stands at 0.3 when t is 0.25. Alpha is not blended; the result is opaque.
QColor mixed(const QColor& from, const QColor& to, double t)
{
    return QColor::fromRgbF(float(from.redF() + (to.redF() - from.redF()) * t),
                            float(from.greenF() + (to.greenF() - from.greenF()) * t),
                            float(from.blueF() + (to.blueF() - from.blueF()) * t));
}

// A chip's look `chosen` of the way from unchosen (0) to chosen (1).
QString chipLook(double chosen)
{
    const auto& scheme = AppTheme::current().scheme;
    const auto& colors = appColors();
    // The colours glide with `chosen`, while border width and font weight switch at the halfway
    // mark: 0.4 gives 1px and 400, 0.5 gives 1.5px and 600.
    return QStringLiteral("background:%1;color:%2;border:%3px solid %4;font-weight:%5;border-radius:8px;padding:6px;")
        .arg(mixed(colors.surfaceVariant, scheme.primary, chosen).name(), mixed(colors.textSecondary, scheme.onPrimary, chosen).name())
        .arg(chosen >= 0.5 ? QStringLiteral("1.5") : QStringLiteral("1"))
        .arg(mixed(colors.border, scheme.primary, chosen).name())
        .arg(chosen >= 0.5 ? 600 : 400);
}

}  // namespace

// Each chip's "chosen" property remembers the state it was last given, so only chips whose state
// differs are animated. Typing in the custom field changes no chip and just updates the preview.
void CalendarSettingsDialog::refresh()
{
    for (int i = 0; i < 4; ++i) {
        QPushButton* chip = chips_[i];
        // custom_ wins over selected_: a kept selected_ of 30 does not light its chip while Custom
        // is on, so two chips are never chosen together.
        const bool chosen = kChoices[i] == 0 ? custom_ : !custom_ && selected_ == kChoices[i];
        const QVariant was = chip->property("chosen");
        chip->setProperty("chosen", chosen);
        // A chip without the property is on its first refresh, from the constructor: it gets its
        // look at once, as there is no earlier state to animate from.
        if (!was.isValid() || was.toBool() == chosen) {
            if (!was.isValid()) chip->setStyleSheet(chipLook(chosen ? 1.0 : 0.0));
            continue;
        }
        // The change of choice over 150 ms; a change under way is taken over from where it stands.
        double from = chosen ? 0.0 : 1.0;
        for (auto* running : chip->findChildren<QVariantAnimation*>(QStringLiteral("intervalChipChange"))) {
            // Read before stop(), because the animation was started with DeleteWhenStopped and is
            // given up for deletion once it stops.
            from = running->currentValue().toDouble();
            running->stop();
        }
        auto* change = new QVariantAnimation(chip);
        change->setObjectName(QStringLiteral("intervalChipChange"));
        // The time is in proportion to the way left: a change turned back at 0.5 takes 75 ms. The
        // minimum of 1 covers one turned back before it moved, where the way is 0.
        change->setDuration(std::max(1, int(150 * std::abs((chosen ? 1.0 : 0.0) - from))));
        change->setStartValue(from);
        change->setEndValue(chosen ? 1.0 : 0.0);
        // The chip is both the context of this connection and the parent of the animation, so no
        // value reaches the lambda once the chip is gone.
        connect(change, &QVariantAnimation::valueChanged, chip,
                [chip](const QVariant& value) { chip->setStyleSheet(chipLook(value.toDouble())); });
        chip->setStyleSheet(chipLook(from));
        change->start(QAbstractAnimation::DeleteWhenStopped);
    }
    customBox_->setVisible(custom_);
    preview_->setText(previewText());
}

}  // namespace orvo
