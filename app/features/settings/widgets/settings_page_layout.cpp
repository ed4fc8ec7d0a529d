/*
 * Builds the labels and the scrolling column of a settings page and empties a layout so that it
 * can be filled again. The widgets made here belong to the given parent through Qt's object tree.
 */
#include "app/features/settings/widgets/settings_page_layout.h"

#include "app/theme/app_theme.h"
#include "app/widgets/text_look.h"

#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace orvo {

QLabel* makeWrappedText(const QString& text, int pixelSize, QFont::Weight weight, const QColor& color, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    // Some are the user's or a server's own texts (a payment method, a
    // printer): shown as they are, never read as markup.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    TextLook::apply(label, pixelSize, weight, color);
    return label;
}

QLabel* makeHeading(const QString& text, int pixelSize, QWidget* parent)
{
    auto* heading = new QLabel(text, parent);
    TextLook::apply(heading, pixelSize, QFont::DemiBold, AppTheme::current().scheme.onSurface);
    return heading;
}

ScrollingColumn makeScrollingColumn(QWidget* parent)
{
    auto* scroll = new QScrollArea(parent);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* body = new QWidget(scroll);
    auto* column = new QVBoxLayout(body);
    scroll->setWidget(body);
    return {scroll, body, column};
}

ScrollingColumn fillPageWithScrollingColumn(QWidget* page)
{
    // The page must not have a layout yet, as Qt refuses a second one.
    auto* outer = new QVBoxLayout(page);
    outer->setContentsMargins(0, 0, 0, 0);
    const ScrollingColumn area = makeScrollingColumn(page);
    area.column->setContentsMargins(0, 0, 0, 24);
    outer->addWidget(area.scroll);
    return area;
}

void clearColumnLater(QLayout* layout)
{
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        // takeAt hands the item over to the caller, and deleting it leaves its widget alive, which
        // is why the widget gets its own deleteLater. An item without a widget, such as a stretch,
        // is just deleted.
        delete item;
    }
}

}  // namespace orvo
