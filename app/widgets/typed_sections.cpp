#include "app/widgets/typed_sections.h"

#include "app/utils/clock_time.h"
#include "app/utils/search_text.h"

#include <QDateTimeEdit>
#include <QEvent>
#include <QKeyEvent>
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

// Takes digits and a separator typed over the hours (or the whole text of a
// time box) as one time, shown as it grows; any other key, or leaving the
// box, ends it. On the box: keys reach it, not its line, which it feeds by a
// direct call that passes no filter of the line's.
class WholeTimeTyping : public QObject {
public:
    explicit WholeTimeTyping(QDateTimeEdit* box) : QObject(box), box_(box) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::FocusOut) typed_.clear();
        if (event->type() != QEvent::KeyPress) return QObject::eventFilter(watched, event);
        const auto* key = static_cast<QKeyEvent*>(event);
        // Shift pressed alone for the colon goes on with the time, as any modifier does.
        if (isModifierAlone(key->key())) return QObject::eventFilter(watched, event);
        const QString text = key->text();
        QChar c = text.size() == 1 ? latinDigit(text.front()) : QChar();
        if (c.isNull() && text.size() == 1 && (text.front() == u':' || text.front() == u'.')) c = u':';
        auto* line = box_->findChild<QLineEdit*>();
        if (c.isNull() || (typed_.isEmpty() && !startsTime(line))) {
            typed_.clear();
            return QObject::eventFilter(watched, event);
        }
        const QString next = typed_ + c;
        const auto time = ClockTime::readTyping(next);
        if (!time) return true;  // cannot become a time: the key is refused
        typed_ = ClockTime::isComplete(next) ? QString() : next;
        box_->setTime(*time);
        // Selected again, so what comes next goes on replacing the time.
        if (line && !(box_->displayedSections() & QDateTimeEdit::DateSections_Mask)) line->selectAll();
        else box_->setSelectedSection(QDateTimeEdit::HourSection);
        return true;
    }

private:
    [[nodiscard]] static bool isModifierAlone(int key)
    {
        switch (key) {
        case Qt::Key_Shift:
        case Qt::Key_Control:
        case Qt::Key_Alt:
        case Qt::Key_AltGr:
        case Qt::Key_Meta:
        case Qt::Key_CapsLock:
        case Qt::Key_NumLock: return true;
        default: return false;
        }
    }

    // A time box selected whole, or the hours selected (tabbed into, clicked).
    [[nodiscard]] bool startsTime(const QLineEdit* line) const
    {
        if (!line || !line->hasSelectedText()) return false;
        const bool timeOnly = !(box_->displayedSections() & QDateTimeEdit::DateSections_Mask);
        if (timeOnly && line->selectedText() == line->text()) return true;
        return box_->currentSection() == QDateTimeEdit::HourSection &&
               line->selectedText() == box_->sectionText(QDateTimeEdit::HourSection);
    }

    QDateTimeEdit* box_;
    QString typed_;
};

}  // namespace

void TypedSections::installTime(QDateTimeEdit* box)
{
    install(box);
    box->installEventFilter(new WholeTimeTyping(box));
}

void TypedSections::install(QDateTimeEdit* box)
{
    if (auto* line = box->findChild<QLineEdit*>()) line->installEventFilter(new SectionOnClick(box));
}

}  // namespace orvo
