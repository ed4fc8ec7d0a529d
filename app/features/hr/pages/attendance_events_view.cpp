#include "app/features/hr/pages/attendance_events_view.h"

#include "app/theme/app_theme.h"
#include "app/features/hr/pages/hr_loading_pane.h"
#include "app/features/hr/pages/hr_worker_read.h"
#include "app/features/hr/services/employee_attendance_service.h"
#include "app/features/hr/services/employee_service.h"
#include "app/features/hr/widgets/employee_avatar.h"
#include "app/l10n/app_localizations.h"
#include "app/widgets/enhanced_snack_bar.h"

#include "app/widgets/card_frame_cache.h"
#include "app/widgets/cards_on_page.h"
#include "app/widgets/material_icons.h"

#include <QComboBox>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace orvo {

namespace {

const QString kAll = QStringLiteral("all");

bool inEnglish() { return AppLocalizations::of().localeName() == QLatin1String("en"); }

QString attendanceText(const char* english, const char* arabic)
{
    return QString::fromUtf8(inEnglish() ? english : arabic);
}

// The engine's name of the kind in English; its Arabic otherwise.
QString eventKind(EventType type)
{
    if (inEnglish()) return eventTypeName(type);
    switch (type) {
    case EventType::oneTime: return QStringLiteral("مرة واحدة");
    case EventType::recurring: return QStringLiteral("متكرر");
    case EventType::scheduledInterval: return QStringLiteral("فترة مجدولة");
    }
    return eventTypeName(type);
}

constexpr int kBadge = 40;

// What a line of the list holds besides its title (Qt::DisplayRole).
enum LineRole {
    idRole = Qt::UserRole,
    kindRole,       // LineKind
    subtitleRole,   // the schedule, or the event's description
    trailingRole,   // the event's kind
    initialsRole,
};
enum class LineKind { employee, event, message };

// Paints each line as a card of its own on the page: an employee with the
// initials badge, name, schedule and a chevron pointing the way the list
// reads; an event with its icon, name, two lines of description and its
// kind; a message muted and centred with the event-busy icon. The direction
// and colours are read at paint time, so a language or theme switched while
// the view is open shows at once.
class AttendanceLineDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    [[nodiscard]] QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const auto kind = LineKind(index.data(kindRole).toInt());
        return {option.rect.width(), kind == LineKind::event ? 84 : kind == LineKind::message ? 96 : 68};
    }

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const auto kind = LineKind(index.data(kindRole).toInt());
        const QPalette& pal = option.palette;
        const bool rtl = option.direction == Qt::RightToLeft;
        const QColor muted = pal.color(QPalette::PlaceholderText);
        const QString title = index.data(Qt::DisplayRole).toString();
        const QString subtitle = index.data(subtitleRole).toString();
        const qreal dpr = p->device()->devicePixelRatioF();
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        const QRect card = option.rect.adjusted(2, 3, -2, -3);
        if (kind == LineKind::message) {
            const QRect icon(card.center().x() - 20, card.top() + 8, 40, 40);
            p->drawPixmap(icon, MaterialIcons::pixmap(0xe615 /* event busy */, muted, 40, dpr));
            p->setPen(muted);
            p->drawText(QRect(card.left(), icon.bottom() + 6, card.width(), 24), Qt::AlignCenter, title);
            p->restore();
            return;
        }
        const bool hovered = option.state & QStyle::State_MouseOver;
        const bool current = (option.state & QStyle::State_HasFocus) && kind == LineKind::employee;
        frames_.paint(p, QRectF(card), 10, hovered ? cardHoverFill(pal) : cardFill(),
                      current ? pal.color(QPalette::Highlight) : pal.color(QPalette::Mid), current ? 1.5 : 1);
        const int pad = 12;
        const int lead = kind == LineKind::employee ? kBadge : 40;
        const QRect leading(rtl ? card.right() - pad - lead : card.left() + pad, card.center().y() - lead / 2, lead, lead);
        if (kind == LineKind::employee) {
            p->drawPixmap(leading, EmployeeAvatar::render({}, index.data(initialsRole).toString(), kBadge, dpr));
        } else {
            p->setPen(Qt::NoPen);
            QColor tint = pal.color(QPalette::Highlight);
            tint.setAlphaF(0.14);
            p->setBrush(tint);
            p->drawRoundedRect(leading, 8, 8);
            p->drawPixmap(leading.adjusted(8, 8, -8, -8),
                          MaterialIcons::pixmap(0xe878 /* event */, pal.color(QPalette::Highlight), 24, dpr));
        }
        // The trailing end: the chevron of an employee, the kind of an event.
        QFont small = option.font;
        small.setPixelSize(11);
        const QString trailing = index.data(trailingRole).toString();
        const int trailingWidth = kind == LineKind::employee ? 20 : QFontMetrics(small).horizontalAdvance(trailing);
        const QRect end(rtl ? card.left() + pad : card.right() - pad - trailingWidth, card.top(), trailingWidth,
                        card.height());
        if (kind == LineKind::employee) {
            p->drawPixmap(QRect(end.left(), end.center().y() - 10, 20, 20),
                          MaterialIcons::pixmap(rtl ? 0xe5cb : 0xe5cc /* chevron left / right */, muted, 20, dpr));
        } else {
            p->setFont(small);
            p->setPen(muted);
            p->drawText(end, Qt::AlignVCenter | Qt::AlignHCenter, trailing);
        }
        // Absolute: a painter would mirror a plain left or right again.
        const int align = Qt::AlignAbsolute | (rtl ? Qt::AlignRight : Qt::AlignLeft);
        const int textStart = rtl ? end.right() + 12 : leading.right() + 12;
        const int textEnd = rtl ? leading.left() - 12 : end.left() - 12;
        const int textWidth = qMax(0, textEnd - textStart);
        QFont name = option.font;
        name.setWeight(QFont::DemiBold);
        const int lines = kind == LineKind::event ? 2 : 1;
        const int blockHeight = 20 + 18 * lines;
        const int top = card.center().y() - blockHeight / 2;
        p->setFont(name);
        // The theme's title colour: a list's own text colour is the muted one of data rows.
        p->setPen(AppTheme::current().text.titleMedium.color);
        p->drawText(QRect(textStart, top, textWidth, 20), align | Qt::AlignVCenter,
                    QFontMetrics(name).elidedText(title, Qt::ElideRight, textWidth));
        p->setFont(option.font);
        p->setPen(muted);
        const QFontMetrics metrics(option.font);
        if (lines == 1) {
            p->drawText(QRect(textStart, top + 20, textWidth, 18), align | Qt::AlignVCenter,
                        metrics.elidedText(subtitle, Qt::ElideRight, textWidth));
        } else {
            // At most two lines of description, the second cut with an ellipsis.
            const QString one = wrappedPart(subtitle, metrics, textWidth);
            const QString two = subtitle.mid(one.size()).trimmed();
            p->drawText(QRect(textStart, top + 20, textWidth, 18), align | Qt::AlignVCenter, one.trimmed());
            if (!two.isEmpty())
                p->drawText(QRect(textStart, top + 38, textWidth, 18), align | Qt::AlignVCenter,
                            metrics.elidedText(two, Qt::ElideRight, textWidth));
        }
        p->restore();
    }

private:
    // The start of `text` that fits on one line `width` wide: whole words
    // where a space allows, else as many letters as fit.
    static QString wrappedPart(const QString& text, const QFontMetrics& metrics, int width)
    {
        if (metrics.horizontalAdvance(text) <= width) return text;
        int fits = 0;
        int word = 0;
        for (int i = 1; i <= text.size(); ++i) {
            if (metrics.horizontalAdvance(text.left(i)) > width) break;
            fits = i;
            if (i < text.size() && text[i] == QLatin1Char(' ')) word = i;
        }
        return text.left(word > 0 ? word : qMax(1, fits));
    }

    mutable CardFrameCache frames_;
};

}  // namespace

AttendanceEventsView::AttendanceEventsView(HrServiceContext context, QWidget* parent)
    : QWidget(parent), context_(std::move(context))
{
    setObjectName(QStringLiteral("attendanceEventsView"));
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(16, 12, 16, 12);
    selector_ = new QComboBox(this);
    selector_->setObjectName(QStringLiteral("attendanceEmployee"));
    selector_->addItem(attendanceText("All Employees", "جميع الموظفين"), kAll);
    root->addWidget(selector_);
    stack_ = new QStackedWidget(this);
    auto* loadingPane = makeHrLoadingPane(stack_);
    auto* listPane = new QWidget(stack_);
    auto* column = new QVBoxLayout(listPane);
    column->setContentsMargins(0, 0, 0, 0);
    list_ = new QListWidget(listPane);
    list_->setObjectName(QStringLiteral("attendanceList"));
    list_->setItemDelegate(new AttendanceLineDelegate(list_));
    list_->setFrameShape(QFrame::NoFrame);
    list_->setMouseTracking(true);
    list_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // The cards stand on the page, not in a filled box of their own colour.
    showCardsOnPage(*list_);
    // Cards as wide as the list: laid out again when it narrows (a split pane).
    list_->setResizeMode(QListView::Adjust);
    column->addWidget(list_, 1);
    create_ = new QPushButton(attendanceText("Create Work Schedule Event", "إنشاء حدث جدول العمل"), listPane);
    create_->setObjectName(QStringLiteral("createWorkScheduleEvent"));
    column->addWidget(create_, 0, Qt::AlignCenter);
    // Under a message the list holds only that line: the button stands right below it.
    column->addStretch(0);
    stack_->addWidget(loadingPane);
    stack_->addWidget(listPane);
    root->addWidget(stack_, 1);

    connect(selector_, &QComboBox::currentIndexChanged, this,
            [this](int index) { select(selector_->itemData(index).toString()); });
    // A tap on an employee's line chooses that employee.
    connect(list_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        const QString id = item->data(idRole).toString();
        if (!id.isEmpty()) select(id);
    });
    connect(create_, &QPushButton::clicked, this, [this] {
        const QString id = selector_->currentData().toString();
        WorkScheduleProblem problem = WorkScheduleProblem::none;
        (void)EmployeeAttendanceService(context_).createWorkScheduleEvent(id, context_.now(), &problem);
        showEvents(id);
        // A press that made nothing says why, instead of leaving the list as it was.
        if (problem != WorkScheduleProblem::none)
            EnhancedSnackBar::showError(
                this, EmployeeAttendanceService::problemText(problem, AppLocalizations::of().localeName() != "en"));
    });
    runHrRead(
        this, context_, [](const HrServiceContext& c) { return EmployeeService(c).getActiveEmployees(); },
        [this](std::optional<std::vector<Employee>> employees) {
            if (employees) employees_ = std::move(*employees);
            for (const auto& e : employees_) selector_->addItem(e.fullName(), e.id);
            loading_ = false;
            stack_->setCurrentIndex(1);
            showEmployees();
        });
}

void AttendanceEventsView::select(const QString& employeeId)
{
    const int index = selector_->findData(employeeId);
    if (index >= 0 && index != selector_->currentIndex()) return selector_->setCurrentIndex(index);
    if (employeeId == kAll) return showEmployees();
    showEvents(employeeId);
}

void AttendanceEventsView::showEmployees()
{
    list_->clear();
    list_->setMaximumHeight(QWIDGETSIZE_MAX);
    create_->hide();
    const QString noSchedule = attendanceText("No schedule defined", "لا يوجد جدول محدد");
    for (const auto& e : employees_) {
        auto* item = new QListWidgetItem(e.fullName(), list_);
        item->setData(idRole, e.id);
        item->setData(kindRole, int(LineKind::employee));
        item->setData(subtitleRole, e.workSchedule.value_or(noSchedule));
        item->setData(initialsRole, e.initials());
    }
}

void AttendanceEventsView::showEvents(const QString& employeeId)
{
    list_->clear();
    list_->setMaximumHeight(QWIDGETSIZE_MAX);
    if (employeeId.isEmpty()) {
        create_->hide();
        addMessage(attendanceText("Invalid employee ID", "معرف الموظف غير صالح"));
        return;
    }
    const auto events = EmployeeAttendanceService(context_).getEmployeeAttendanceEvents(employeeId);
    for (const auto& event : events) {
        auto* item = new QListWidgetItem(event.name, list_);
        item->setData(kindRole, int(LineKind::event));
        item->setData(subtitleRole, event.description.value_or(QString()));
        item->setData(trailingRole, eventKind(event.eventType));
        item->setFlags(item->flags() & ~Qt::ItemIsSelectable);
    }
    if (events.empty()) addMessage(attendanceText("No attendance events found", "لم يتم العثور على أحداث حضور"));
    create_->setVisible(events.empty());
}

void AttendanceEventsView::addMessage(const QString& text)
{
    auto* item = new QListWidgetItem(text, list_);
    item->setData(kindRole, int(LineKind::message));
    item->setFlags(Qt::ItemIsEnabled);
    list_->setMaximumHeight(list_->sizeHintForRow(list_->row(item)) + 2 * list_->frameWidth() + 8);
}

QStringList AttendanceEventsView::shownLines() const
{
    QStringList lines;
    for (int i = 0; i < list_->count(); ++i) {
        const QListWidgetItem* item = list_->item(i);
        QString line = item->text();
        const QString trailing = item->data(trailingRole).toString();
        if (!trailing.isEmpty()) line += QStringLiteral("  (") + trailing + QLatin1Char(')');
        if (LineKind(item->data(kindRole).toInt()) != LineKind::message)
            line += QLatin1Char('\n') + item->data(subtitleRole).toString();
        lines << line;
    }
    return lines;
}

}  // namespace orvo

#include "moc_attendance_events_view.cpp"
