/*
 * Builds a framed hour and minute picker whose one piece of state is time_, an optional that is
 * empty until a time is given. Arrow clicks and numbers from the inputs both end in report, which
 * stores the time, redraws and then calls the callback; setTime stores and redraws but makes no
 * such call itself. What is shown is derived from time_ in refresh, which needs the header label
 * and both wheels to exist.
 */
#include "app/features/nursery/widgets/time_picker_field.h"
#include "app/features/nursery/widgets/dialog_parts.h"
#include "app/features/nursery/widgets/school_icons.h"
#include "app/theme/readable_tone.h"

#include "app/features/nursery/models/time_constraint.h"
#include "app/features/nursery/widgets/inline_time_input.h"
#include "app/l10n/program_language.h"
#include "app/theme/app_theme.h"
#include "app/widgets/material_icons.h"
#include "app/widgets/text_look.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvo {

namespace {

// Pads with zeros to two places in base 10, so 8 gives "08" and 15 stays "15".
QString twoDigits(int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); }

}  // namespace

TimePickerField::TimePickerField(const QString& label, std::function<void(const QDateTime&)> onChanged,
                                 QWidget* parent)
    : QFrame(parent), onChanged_(std::move(onChanged))
{
    // The style sheet in refresh selects by this name, so the two must change together. The name
    // also keeps the border off the labels inside, since a QLabel is a QFrame too.
    setObjectName(QStringLiteral("timePickerField"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 10, 12, 10);
    auto* header = new QHBoxLayout;
    auto* icon = glyphLabel(this, school_icon::schedule, appColors().textSecondary, 18);
    auto* title = new QLabel(label, this);
    TextLook::apply(title, 13, QFont::DemiBold, appColors().textStrong);
    shown_ = new QLabel(this);
    header->addWidget(icon);
    header->addWidget(title);
    header->addStretch();
    header->addWidget(shown_);
    column->addLayout(header);

    // Hours left of minutes in either language, as the digits read.
    auto* wheelBox = new QWidget(this);
    wheelBox->setLayoutDirection(Qt::LeftToRight);
    auto* wheels = new QHBoxLayout(wheelBox);
    wheels->setContentsMargins(0, 0, 0, 0);
    wheels->addStretch();
    wheels->addWidget(buildWheel(0, 24));
    auto* colon = new QLabel(QStringLiteral(":"), this);
    TextLook::apply(colon, 28, QFont::Bold, appColors().textStrong);
    wheels->addWidget(colon);
    wheels->addWidget(buildWheel(1, 60));
    wheels->addStretch();
    column->addWidget(wheelBox);
    setMinimumHeight(180 + 40);
    // Has to come last: it dereferences shown_, hour_ and minute_, and the latter two are set by
    // buildWheel.
    refresh();
}

// Wheel 0 is the hours and 1 the minutes; the number also indexes up_ and down_. The bound is
// exclusive: 24 or 60.
QWidget* TimePickerField::buildWheel(int wheel, int bound)
{
    auto* box = new QWidget(this);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    // Appends to the column at once, so the order of the calls below is the order from top to
    // bottom.
    const auto arrow = [&](char16_t code) {
        auto* b = new QToolButton(box);
        b->setIcon(MaterialIcons::icon(code, appColors().textSecondary, 24));
        b->setAutoRaise(true);
        column->addWidget(b, 0, Qt::AlignHCenter);
        return b;
    };
    // 23 follows 0 going down; a minute passing 59 leaves the hour alone.
    const auto step = [this, wheel, bound](int delta) {
        // With no time yet both halves count as 0, so a first press of the upper minute arrow
        // gives 00:01.
        const int current = time_ ? (wheel == 0 ? time_->hour() : time_->minute()) : 0;
        const int next = (current + delta + bound) % bound;
        if (wheel == 0) report(next, time_ ? time_->minute() : 0);
        else report(time_ ? time_->hour() : 0, next);
    };
    up_[wheel] = arrow(school_icon::keyboardArrowUp);
    auto* input = new InlineTimeInput(bound, [this, wheel](int n) {
        if (wheel == 0) report(n, time_ ? time_->minute() : 0);
        else report(time_ ? time_->hour() : 0, n);
    }, box);
    column->addWidget(input, 0, Qt::AlignHCenter);
    down_[wheel] = arrow(school_icon::keyboardArrowDown);
    input->setAccessibleName(wheel == 0 ? inProgramLanguage("Hour", "الساعة") : inProgramLanguage("Minute", "الدقيقة"));
    up_[wheel]->setToolTip(wheel == 0 ? inProgramLanguage("Next hour", "الساعة التالية")
                                      : inProgramLanguage("Next minute", "الدقيقة التالية"));
    down_[wheel]->setToolTip(wheel == 0 ? inProgramLanguage("Previous hour", "الساعة السابقة")
                                        : inProgramLanguage("Previous minute", "الدقيقة السابقة"));
    connect(up_[wheel], &QToolButton::clicked, this, [step] { step(1); });
    // One step back is taken as bound - 1 steps forward: from hour 0, (0 + 23 + 24) % 24 = 23.
    connect(down_[wheel], &QToolButton::clicked, this, [step, bound] { step(bound - 1); });
    (wheel == 0 ? hour_ : minute_) = input;
    return box;
}

void TimePickerField::report(int hour, int minute)
{
    // Stored and drawn before the callback runs, so a callback that calls setTime has the last
    // word.
    time_ = QTime(hour, minute);
    refresh();
    if (onChanged_) onChanged_(TimeConstraint::timeOfDay(*time_));
}

void TimePickerField::setTime(std::optional<QTime> time)
{
    // Seconds are dropped: 08:15:42 is kept as 08:15:00.
    time_ = time ? std::optional<QTime>(QTime(time->hour(), time->minute())) : std::nullopt;
    refresh();
}

QString TimePickerField::headerText() const
{
    return time_ ? twoDigits(time_->hour()) + QLatin1Char(':') + twoDigits(time_->minute()) : QStringLiteral("--:--");
}

void TimePickerField::refresh()
{
    const AppColors& colors = appColors();
    const QColor accent = AppTheme::current().scheme.primary;
    // "--:--" for no time yet, quieter than a time but readable on its grey.
    const QColor unset = readableTone(colors.textHint, colors.surfaceVariant);
    shown_->setText(headerText());
    TextLook::apply(shown_, 15, QFont::Bold, time_ ? accent : unset);
    hour_->setValue(time_ ? std::optional<int>(time_->hour()) : std::nullopt);
    minute_->setValue(time_ ? std::optional<int>(time_->minute()) : std::nullopt);
    const QString digits = (time_ ? accent : unset).name();
    for (auto* input : {hour_, minute_})
        input->setStyleSheet(QStringLiteral("QLineEdit { color: %1; border: 1px solid %2; border-radius: 8px; }")
                                 .arg(digits, colors.border.name()));
    // A set time gets the thicker accent border and a faint accent fill. The fill needs HexArgb,
    // as the plain name() would lose its alpha of 20 and paint it solid.
    setStyleSheet(QStringLiteral("QFrame#timePickerField { border: %1px solid %2; border-radius: 12px; background: %3; }")
                      .arg(time_ ? 2 : 1)
                      .arg(time_ ? accent.name() : colors.border.name(),
                           time_ ? QColor(accent.red(), accent.green(), accent.blue(), 20).name(QColor::HexArgb)
                                 : colors.surfaceVariant.name()));
}

}  // namespace orvo
