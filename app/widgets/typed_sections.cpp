#include "app/widgets/typed_sections.h"

#include <QDateTimeEdit>
#include <QEvent>
#include <QLineEdit>

namespace orvo {

namespace {

class SectionOnClick : public QObject {
public:
    explicit SectionOnClick(QDateTimeEdit* box) : QObject(box), box_(box) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The press has placed the cursor: the section it landed in.
        if (event->type() == QEvent::MouseButtonRelease) box_->setSelectedSection(box_->currentSection());
        return QObject::eventFilter(watched, event);
    }

private:
    QDateTimeEdit* box_;
};

}  // namespace

void TypedSections::install(QDateTimeEdit* box)
{
    if (auto* line = box->findChild<QLineEdit*>()) line->installEventFilter(new SectionOnClick(box));
}

}  // namespace orvo
