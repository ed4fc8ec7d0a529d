/*
 * Arranges title, optional description and switch in one of two shapes and turns a click into a
 * request. A click is undone at once and sent on as toggled; the owner then moves the switch
 * through toggle().
 */
#include "app/features/settings/widgets/settings_switch_row.h"

#include "app/theme/app_theme.h"
#include "app/widgets/text_look.h"
#include "app/widgets/toggle_switch.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace orvo {

SettingsSwitchRow::SettingsSwitchRow(const QString& title, const QString& description, bool value, QWidget* parent,
                                     Shape shape)
    : QWidget(parent), title_(title), switch_(new ToggleSwitch(this))
{
    const ThemeData& theme = AppTheme::current();
    setObjectName(QStringLiteral("settingsSwitchRow"));
    QBoxLayout* row = shape == Shape::stacked ? static_cast<QBoxLayout*>(new QVBoxLayout(this)) : new QHBoxLayout(this);
    // Stacked beside a field, the title lines up with the field's own label.
    row->setContentsMargins(0, shape == Shape::stacked ? 0 : 4, 0, 4);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* heading = new QLabel(title, this);
    heading->setObjectName(QStringLiteral("switchTitle"));
    TextLook::apply(heading, 14, QFont::DemiBold, theme.scheme.onSurface);
    texts->addWidget(heading);
    if (!description.isEmpty()) {
        auto* detail = new QLabel(description, this);
        detail->setObjectName(QStringLiteral("switchDescription"));
        detail->setWordWrap(true);
        TextLook::apply(detail, 12, QFont::Normal, theme.colors.textSecondary);
        texts->addWidget(detail);
    }
    // In a row the texts take the spare width and push the switch to the end; stacked, the stretch
    // added last takes the spare height instead.
    row->addLayout(texts, shape == Shape::stacked ? 0 : 1);
    switch_->setObjectName(QStringLiteral("settingsSwitch"));
    switch_->setChecked(value);
    switch_->setCursor(Qt::PointingHandCursor);
    row->addWidget(switch_, 0, shape == Shape::stacked ? Qt::AlignLeading | Qt::AlignTop : Qt::AlignVCenter);
    if (shape == Shape::stacked) row->addStretch(1);
    // The switch moves only when its owner has stored the value and says so.
    connect(switch_, &QCheckBox::clicked, this, [this](bool wanted) {
        // Runs before the signal so that an owner who sets the switch inside its slot has the last
        // word. From off, a click gives wanted = true, the switch goes back to off and
        // toggled(true) goes out. setChecked does not emit clicked, so this does not call itself.
        switch_->setChecked(!wanted);
        emit toggled(wanted);
    });
}

}  // namespace orvo

#include "moc_settings_switch_row.cpp"
