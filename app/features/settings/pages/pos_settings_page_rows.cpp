// The rows every card of PosSettingsPage is built from: the card frame, the
// information box, a switch row and a number field bound to a setting.
#include "app/features/settings/pages/pos_settings_page.h"

#include "app/features/settings/widgets/highlightable_settings_card.h"
#include "app/features/settings/widgets/settings_icons.h"
#include "app/features/settings/widgets/settings_switch_row.h"
#include "app/theme/app_theme.h"
#include "app/widgets/material_icons.h"
#include "app/widgets/text_look.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

namespace orvo {

// The highlight notifier comes from the page's context, so each card made here is tied to the same
// one.
HighlightableSettingsCard* PosSettingsPage::settingsCard(const QString& title, char16_t icon, QWidget* content,
                                                         bool showDivider)
{
    return new HighlightableSettingsCard({title, icon, context_.highlightNotifier, {}, showDivider}, content);
}

QWidget* PosSettingsPage::infoBox(const QString& text)
{
    const ThemeData& theme = AppTheme::current();
    auto* box = new QFrame;
    // The style rule below selects by this name. QLabel derives from QFrame, so a plain QFrame
    // rule would also draw the border around the icon and the text inside the box.
    box->setObjectName(QStringLiteral("posInfoBox"));
    QColor tint = theme.colors.info;
    tint.setAlpha(24);
    QColor edge = theme.colors.info;
    edge.setAlpha(90);
    // HexArgb keeps the alpha set above, 24 of 255 for the fill (about 9%) and 90 for the border
    // (about 35%). The default name() drops alpha and would give solid colours.
    box->setStyleSheet(QStringLiteral("QFrame#posInfoBox { background:%1; border:1px solid %2; border-radius:8px; }")
                           .arg(tint.name(QColor::HexArgb), edge.name(QColor::HexArgb)));
    auto* row = new QHBoxLayout(box);
    auto* icon = new QLabel(box);
    icon->setPixmap(MaterialIcons::pixmap(SettingsIcons::info, theme.colors.info, 18));
    row->addWidget(icon, 0, Qt::AlignTop);
    row->addWidget(makeWrappedText(text, 12, QFont::Normal, theme.scheme.onSurface, box), 1);
    return box;
}

// The member pointer ties the row to one bool of the page's values: it gives the starting position
// here and is where each toggle writes back.
SettingsSwitchRow* PosSettingsPage::switchRowFor(const QString& title, const QString& description,
                                                 bool PosSettingsValues::*field, bool stacked)
{
    auto* row = new SettingsSwitchRow(title, description, state_.values().*field, nullptr,
                                      stacked ? SettingsSwitchRow::Shape::stacked : SettingsSwitchRow::Shape::row);
    connect(row, &SettingsSwitchRow::toggled, this, [this, field](bool wanted) {
        // Turning returns off must also clear allowUnreferencedReturns, which the setter does and
        // a plain write through the pointer would not.
        if (field == &PosSettingsValues::enablePosReturns)
            state_.setEnablePosReturns(wanted);
        else
            state_.values().*field = wanted;
        edited();
    });
    switches_.emplace_back(field, row);
    return row;
}

// The field starts empty, so its text has to be set separately. textEdited fires for typing but
// not for setText(), so filling the field does not count as an edit. The input hint restrains no
// input: the raw text is stored as typed, and validate() judges it when saving.
QLineEdit* PosSettingsPage::numberFieldFor(const QString& objectName, QString PosSettingsValues::*field, QWidget* parent)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(objectName);
    edit->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    connect(edit, &QLineEdit::textEdited, this, [this, field](const QString& text) {
        state_.values().*field = text;
        edited();
    });
    return edit;
}

}  // namespace orvo
