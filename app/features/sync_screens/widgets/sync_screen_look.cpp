/*
 * Builds small widgets and button style sheets from the theme that is current at the moment of the
 * call. infoBox() is put together from box() and iconLabel(), and rgba() supplies the translucent
 * colours for boxes and disabled buttons. The colours are written into the style sheets and
 * pixmaps as fixed values, so a later theme change reaches a widget only if it is built or styled
 * again.
 */
#include "app/features/sync_screens/widgets/sync_screen_look.h"

#include "app/theme/app_theme.h"
#include "app/widgets/material_icons.h"
#include "app/widgets/text_look.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace orvo {

namespace {

// Writes a colour with the given opacity as style sheet text. The colour is taken by value, so
// setting its alpha leaves the theme's own colour alone.
QString rgba(QColor color, qreal alpha)
{
    color.setAlphaF(alpha);
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(color.red()).arg(color.green()).arg(color.blue()).arg(color.alphaF());
}

}  // namespace

QLabel* SyncScreenLook::iconLabel(char16_t icon, const QColor& color, int size, QWidget* parent)
{
    auto* label = new QLabel(parent);
    // The glyph is drawn for the parent's pixel ratio so that it stays sharp on a scaled screen;
    // without a parent the ratio is taken as 1.
    label->setPixmap(MaterialIcons::pixmap(icon, color, size, parent ? parent->devicePixelRatioF() : 1.0));
    label->setFixedSize(size, size);
    return label;
}

QFrame* SyncScreenLook::box(const QString& objectName, const QColor& accent, QWidget* parent)
{
    auto* frame = new QFrame(parent);
    frame->setObjectName(objectName);
    // The selector names the object because QLabel is itself a QFrame: a plain QFrame rule would
    // also put the border and tint on the labels inside the box.
    frame->setStyleSheet(QStringLiteral("QFrame#%1{background:%2;border:1px solid %3;border-radius:8px}")
                             .arg(objectName, rgba(accent, 0.06), rgba(accent, 0.35)));
    return frame;
}

QFrame* SyncScreenLook::infoBox(const QString& text, QWidget* parent)
{
    const ThemeData& theme = AppTheme::current();
    auto* frame = box(QStringLiteral("infoBox"), theme.scheme.primary, parent);
    auto* row = new QHBoxLayout(frame);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(8);
    // Aligned to the top, so the icon stays beside the first line when the text wraps over
    // several.
    row->addWidget(iconLabel(SyncIcons::info, theme.scheme.primary, 18, frame), 0, Qt::AlignTop);
    auto* label = new QLabel(text, frame);
    label->setObjectName(QStringLiteral("infoText"));
    label->setWordWrap(true);
    TextLook::apply(label, 12, QFont::Normal, theme.scheme.onSurface);
    row->addWidget(label, 1);
    return frame;
}

void SyncScreenLook::styleFilled(QPushButton* button)
{
    const ThemeData& theme = AppTheme::current();
    // name() gives the colour without its alpha, which suits the solid enabled state; the disabled
    // state goes through rgba() to fade the same two colours.
    button->setStyleSheet(QStringLiteral("QPushButton{background:%1;color:%2;font-weight:600;padding:8px 18px;"
                                         "border-radius:6px;border:none}"
                                         "QPushButton:disabled{background:%3;color:%4}")
                              .arg(theme.scheme.primary.name(), theme.scheme.onPrimary.name(),
                                   rgba(theme.scheme.primary, 0.45), rgba(theme.scheme.onPrimary, 0.85)));
}

void SyncScreenLook::styleOutlined(QPushButton* button)
{
    const ThemeData& theme = AppTheme::current();
    // Each placeholder is used twice, so text and border share one colour in both the enabled and
    // the disabled state.
    button->setStyleSheet(QStringLiteral("QPushButton{background:transparent;color:%1;font-weight:600;padding:8px 18px;"
                                         "border-radius:6px;border:1px solid %1}"
                                         "QPushButton:disabled{color:%2;border-color:%2}")
                              .arg(theme.scheme.primary.name(), rgba(theme.scheme.primary, 0.45)));
}

void SyncScreenLook::styleText(QPushButton* button)
{
    const ThemeData& theme = AppTheme::current();
    button->setFlat(true);
    button->setStyleSheet(QStringLiteral("QPushButton{background:transparent;color:%1;font-weight:600;"
                                         "padding:8px 12px;border:none}")
                              .arg(theme.scheme.primary.name()));
}

}  // namespace orvo
