/*
 * Paints an icon inside a line edit by filtering the field's paint events, with no child widget
 * involved. One painter object per field, a named direct child of it, holds the icon and reserves
 * the text margin; leadFieldWith replaces that object and fieldLeadingIcon finds it again by its
 * name.
 */
#include "app/widgets/field_icon.h"

#include <QEvent>
#include <QLineEdit>
#include <QPainter>

namespace orvo {

namespace {

constexpr int kEdge = 8;
constexpr char kPainterName[] = "leadingIconPainter";

// Paints the icon over the field once the field has painted itself.
class LeadingIconPainter : public QObject {
public:
    LeadingIconPainter(QLineEdit* field, const QIcon& icon, int size) : QObject(field), field_(field), icon_(icon), size_(size)
    {
        setObjectName(QLatin1String(kPainterName));
        keepRoom();
        field->installEventFilter(this);
    }

    [[nodiscard]] const QIcon& icon() const { return icon_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != field_) return false;
        if (event->type() == QEvent::LayoutDirectionChange) keepRoom();
        if (event->type() != QEvent::Paint) return false;
        // Called directly, event() does not pass through the filters again, so this cannot
        // recurse. The field must paint first, or its background would cover the icon.
        field_->event(event);
        QPainter painter(field_);
        // With a width of 200 and a size of 18 the icon starts at x = 8, or at 200 - 8 - 18 = 174
        // when the field runs right to left.
        const int x = field_->isRightToLeft() ? field_->width() - kEdge - size_ : kEdge;
        icon_.paint(&painter, QRect(x, (field_->height() - size_) / 2, size_, size_), Qt::AlignCenter,
                    field_->isEnabled() ? QIcon::Normal : QIcon::Disabled);
        // The field has already painted; letting the event through would paint it again over the
        // icon.
        return true;
    }

private:
    // The text starts past the icon, on the field's leading side.
    void keepRoom()
    {
        const QMargins m = field_->textMargins();
        // For size 18 this is 28: the edge of 8, the icon, and 2 pixels before the text. The
        // opposite side is set to 0, which clears the room kept there before a change of
        // direction.
        const int room = size_ + 10;
        field_->setTextMargins(field_->isRightToLeft() ? QMargins(0, m.top(), room, m.bottom())
                                                       : QMargins(room, m.top(), 0, m.bottom()));
    }

    QLineEdit* field_;
    QIcon icon_;
    int size_;
};

}  // namespace

void leadFieldWith(QLineEdit* field, const QIcon& icon, int size)
{
    if (!field) return;
    // Deleted at once and not later, so two painters never serve the same field and the name finds
    // the new one.
    delete field->findChild<QObject*>(QLatin1String(kPainterName), Qt::FindDirectChildrenOnly);
    new LeadingIconPainter(field, icon, size);
    field->update();
}

QIcon fieldLeadingIcon(const QLineEdit* field)
{
    const QObject* painter = field ? field->findChild<QObject*>(QLatin1String(kPainterName), Qt::FindDirectChildrenOnly) : nullptr;
    return painter ? static_cast<const LeadingIconPainter*>(painter)->icon() : QIcon();
}

}  // namespace orvo
