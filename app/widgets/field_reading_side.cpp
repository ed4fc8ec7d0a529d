/*
 * Keeps line edits at the reading edge of their page. An application-wide filter calls place()
 * whenever a line edit is polished or changes direction, and install() does the same once for
 * those that already exist. A property on the field remembers that the alignment came from here,
 * which is what allows it to be undone.
 */
#include "app/widgets/field_reading_side.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QEvent>
#include <QLineEdit>
#include <QPointer>

namespace orvo {

namespace {

// Marks a field whose right-edge alignment was set here, so that a switch back
// to left-to-right gives it its leading alignment again.
constexpr const char* kPlaced = "orvoReadingSidePlaced";

}  // namespace

void FieldReadingSide::install(QApplication& app)
{
    // The filter belongs to the application, so the pointer turns null if the application object
    // is destroyed, and a later one can be served anew.
    static QPointer<FieldReadingSide> installed;
    if (installed) return;
    installed = new FieldReadingSide(&app);
    app.installEventFilter(installed);
    for (QWidget* widget : QApplication::allWidgets())
        if (auto* field = qobject_cast<QLineEdit*>(widget)) place(field);
}

void FieldReadingSide::place(QLineEdit* field)
{
    if (qobject_cast<QAbstractSpinBox*>(field->parentWidget())) return;
    const Qt::Alignment alignment = field->alignment();
    const Qt::Alignment vertical = alignment & Qt::AlignVertical_Mask;
    const bool placedHere = field->property(kPlaced).toBool();
    // The horizontal mask includes AlignAbsolute, so a field set to an absolute left does not
    // compare equal and keeps its side.
    const bool leading = (alignment & Qt::AlignHorizontal_Mask) == Qt::AlignLeading;
    if (field->layoutDirection() == Qt::RightToLeft) {
        if (!leading) return;
        // Without AlignAbsolute Qt would mirror AlignRight on a right-to-left field and put the
        // text at the left.
        field->setAlignment(Qt::AlignAbsolute | Qt::AlignRight | vertical);
        field->setProperty(kPlaced, true);
    } else if (placedHere) {
        field->setProperty(kPlaced, QVariant());
        // Undone only while the alignment is still the one set here; a side chosen by other code
        // in the meantime stays.
        if ((alignment & Qt::AlignHorizontal_Mask) == (Qt::AlignAbsolute | Qt::AlignRight))
            field->setAlignment(Qt::AlignLeading | vertical);
    }
}

bool FieldReadingSide::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type == QEvent::Polish || type == QEvent::LayoutDirectionChange)
        if (auto* field = qobject_cast<QLineEdit*>(watched)) place(field);
    return QObject::eventFilter(watched, event);
}

}  // namespace orvo
