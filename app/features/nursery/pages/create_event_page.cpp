/*
 * Builds the event form, fills it from an optional event and keeps its visible parts in step with
 * the state behind them. The constructor runs in a fixed order: the build methods create the
 * widgets, loadEventData copies the event into widgets and members, the refresh methods draw from
 * both, and collectValues takes the baseline. After that the badges, swatches and dialogs change a
 * member first and then call the refresh methods that depend on it. Name, description and location
 * are edited in their own widgets, while type, colour, capacity and dates are held in members. The
 * back button runs goBack, which asks first when there are edits and hands over to leave.
 */
#include "app/features/nursery/pages/create_event_page.h"
#include "app/features/nursery/widgets/nearest_navigator.h"
#include "app/features/nursery/widgets/school_icons.h"

#include "app/core/app_logger.h"
#include "app/features/nursery/widgets/capacity_dialog.h"
#include "app/features/nursery/widgets/event_badge.h"
#include "app/features/nursery/widgets/choice_row_keys.h"
#include "app/features/nursery/widgets/event_colors.h"
#include "app/features/nursery/widgets/event_type_dialog.h"
#include "app/features/shared_contacts/widgets/contact_prompts.h"
#include "app/l10n/program_language.h"
#include "app/theme/app_theme.h"
#include "app/widgets/material_icons.h"
#include "app/widgets/navigator.h"
#include "app/widgets/text_look.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvo {

namespace {

// Shared by the form's side margins and scheduleWidth, which must subtract exactly what the layout
// takes.
constexpr int kFormMargin = 24;

// For log lines: an absent value is written as "null" so it stands out from a real date.
QString shownDate(const std::optional<QDateTime>& value)
{
    return value ? value->toString(Qt::ISODate) : QStringLiteral("null");
}

QLabel* sectionTitle(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    TextLook::apply(label, 16, QFont::Bold, appColors().textStrong);
    return label;
}

QLabel* fieldLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    TextLook::apply(label, 13, QFont::DemiBold, appColors().textStrong);
    return label;
}

}  // namespace

// Clicks arrive only after construction, but the steps inside depend on each other: loading needs
// the widgets, and the refreshes need the loaded state.
CreateEventPage::CreateEventPage(db::AppDatabaseBase& db, CreateEventOptions options, QWidget* parent)
    : QWidget(parent), db_(db), options_(std::move(options)), clock_([] { return QDateTime::currentDateTime(); })
{
    setObjectName(QStringLiteral("createEventPage"));
    setAutoFillBackground(true);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildHeader());
    auto* scroll = new QScrollArea(this);
    // Makes the body follow the viewport's width, so the form reflows instead of scrolling
    // sideways while it fits.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* body = new QWidget(scroll);
    auto* form = new QVBoxLayout(body);
    form->setContentsMargins(kFormMargin, 16, kFormMargin, 24);
    form->setSpacing(16);
    form->addWidget(buildBadges());
    form->addWidget(buildBasicInformation());
    form->addWidget(buildSchedule());
    form->addStretch();
    scroll->setWidget(body);
    viewport_ = scroll->viewport();
    // The viewport's events, resizes among them, pass through this page's eventFilter; the page's
    // own resize event would not tell when a scroll bar narrows the form.
    viewport_->installEventFilter(this);
    column->addWidget(scroll, 1);
    // Must follow the build calls, since it writes straight into name_, description_ and the
    // location fields. A template without an id is loaded too, yet the page keeps its "Create"
    // wording because isEditing() also asks for an id.
    if (options_.event) loadEventData(*options_.event);
    title_->setText(title());
    save_->setText(isEditing() ? inProgramLanguage("Update", "تحديث") : inProgramLanguage("Create", "إنشاء"));
    refreshBadges();
    refreshSwatches();
    // Needed even after loading: with no location the box stays at index 0, no change signal
    // fires, and the rows would keep their initial visibility.
    refreshLocation();
    refreshSchedule();
    // Fills in the default only when the host gave none; goBack uses prompts without a null check.
    if (!options_.prompts) options_.prompts = ContactPrompts::dialogs();
    // Taken last, so the loaded values count as the unedited state. Taken before loadEventData, an
    // untouched event would look edited.
    saved_ = collectValues();
}

CreateEventPage::~CreateEventPage() = default;

// An event with id 7 gives "7". No event and a template without an id both give "new", so a host
// can't tell two unsaved templates apart by this key.
QString CreateEventPage::embeddedKey(const std::optional<AttendanceEvent>& event)
{
    return event && event->id ? QString::number(*event->id) : QStringLiteral("new");
}

// The viewport less both side margins: 948 pixels leave 948 - 2 * 24 = 900 for the schedule.
int CreateEventPage::scheduleWidth() const { return viewport_->width() - 2 * kFormMargin; }

QString CreateEventPage::title() const { return isEditing() ? inProgramLanguage("Edit Event", "تعديل الفعالية") : inProgramLanguage("Create Event", "إنشاء فعالية"); }

// Converts to local time before taking the date. A clock giving 23:30 UTC on the 4th means the 5th
// for a user at UTC+3.
QDate CreateEventPage::today() const { return clock_().toLocalTime().date(); }

// Copies the event into the form without refreshing badges, swatches or schedule; the constructor
// does that afterwards. Absent values leave the member defaults or an empty field.
void CreateEventPage::loadEventData(const AttendanceEvent& event)
{
    AppLogger::i(QStringLiteral("=== LOADING EVENT DATA ==="));
    AppLogger::i(QStringLiteral("Event ID: ") + (event.id ? QString::number(*event.id) : QStringLiteral("null")) +
                 QStringLiteral(", type: ") + eventTypeName(event.eventType) + QStringLiteral(", eventDate: ") +
                 shownDate(event.eventDate));
    name_->setText(event.name);
    description_->setPlainText(event.description.value_or(QString()));
    eventType_ = event.eventType;
    // No capacity becomes empty text, which the badge shows as unlimited. A capacity of 0 becomes
    // "0" and remains a real limit.
    capacityText_ = event.capacity ? QString::number(*event.capacity) : QString();
    requiresCheckout_ = event.requiresCheckout;
    selectedColor_ = event.color;
    if (event.location) {
        // The numbers are positions in the list filled by buildLocation. Any type other than
        // physical selects the virtual entry. Changing the index also runs refreshLocation through
        // the signal.
        locationType_->setCurrentIndex(event.location->type == LocationType::physical ? 1 : 2);
        // Name, address and URL are all filled whatever the type, so a value whose row is hidden
        // appears if the user switches type.
        locationName_->setText(event.location->name.value_or(QString()));
        locationAddress_->setPlainText(event.location->address.value_or(QString()));
        locationUrl_->setText(event.location->url.value_or(QString()));
    }
    if (const auto& hours = event.timeConstraint) {
        openTimeOn_ = hours->isOpenTime;
        // Only the time of day is kept: a start of 2024-05-01 09:30 gives 09:30, and its date is
        // not used to fill eventDate_.
        if (hours->startTime) startTime_ = hours->startTime->time();
        if (hours->endTime) endTime_ = hours->endTime->time();
        usePerDayTimes_ = hours->usePerDayTimes;
        if (hours->dayTimeOverrides) dayTimeOverrides_ = *hours->dayTimeOverrides;
        AppLogger::i(QStringLiteral("Loaded timeConstraint - isOpenTime: ") +
                     QLatin1String(openTimeOn_ ? "true" : "false") + QStringLiteral(", startTime: ") +
                     shownDate(hours->startTime) + QStringLiteral(", endTime: ") + shownDate(hours->endTime));
    } else {
        AppLogger::i(QStringLiteral("No timeConstraint in event"));
    }
    // One-time events use eventDate_ alone, the other types the start and end dates. When
    // eventDate is missing, eventDate_ stays empty and the log tells whether a start time was
    // there.
    if (event.eventType == EventType::oneTime) {
        if (event.eventDate) eventDate_ = event.eventDate->date();
        else if (startTime_) AppLogger::w(QStringLiteral("⚠️ eventDate is NULL but startTime exists"));
        else AppLogger::w(QStringLiteral("⚠️ Both eventDate and startTime are NULL for one-time event!"));
    } else {
        if (event.recurrenceStartDate) startDate_ = event.recurrenceStartDate->date();
        // The event's own end date wins; the pattern's end date is used only when the event has
        // none.
        if (event.recurrenceEndDate) endDate_ = event.recurrenceEndDate->date();
        else if (event.recurrencePattern && event.recurrencePattern->endDate) endDate_ = event.recurrencePattern->endDate->date();
    }
    if (event.recurrencePattern) {
        pattern_ = event.recurrencePattern;
        // A stored occurrence count also turns the limit on, so the flag and the number are loaded
        // together.
        if (pattern_->occurrences) {
            useOccurrences_ = true;
            occurrences_ = pattern_->occurrences;
        }
    }
    AppLogger::i(QStringLiteral("=== FINAL STATE AFTER LOAD ==="));
}

QWidget* CreateEventPage::buildHeader()
{
    auto* header = new QWidget(this);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(16, 10, 16, 10);
    back_ = new QToolButton(header);
    back_->setObjectName(QStringLiteral("backButton"));
    back_->setIcon(MaterialIcons::icon(school_icon::arrowBack, appColors().textStrong, 24));
    back_->setToolTip(inProgramLanguage("Back", "رجوع"));
    back_->setAutoRaise(true);
    connect(back_, &QToolButton::clicked, this, &CreateEventPage::goBack);
    // Title and save button get their text in the constructor, once the rest of the form is
    // loaded.
    title_ = new QLabel(header);
    TextLook::apply(title_, 20, QFont::DemiBold, appColors().textStrong);
    save_ = new QPushButton(header);
    save_->setObjectName(QStringLiteral("saveButton"));
    save_->setIcon(MaterialIcons::icon(school_icon::save, Qt::white, 18));
    save_->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border-radius: 8px; "
                                        "padding: 8px 18px; font-weight: 600; } QPushButton:disabled { background: %2; }")
                             .arg(AppTheme::current().scheme.primary.name(), appColors().textDisabled.name()));
    connect(save_, &QPushButton::clicked, this, &CreateEventPage::saveEvent);
    row->addWidget(back_);
    // The stretch gives the title all spare width and keeps the save button at the far edge.
    row->addWidget(title_, 1);
    row->addWidget(save_);
    return header;
}

// Creates the three badges without content; refreshBadges must run before they show anything. Type
// and capacity open a dialog, while check-out flips at once on a click.
QWidget* CreateEventPage::buildBadges()
{
    auto* bar = new QWidget(this);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    typeBadge_ = new EventBadge([this] { showEventTypeDialog(); }, bar);
    checkoutBadge_ = new EventBadge([this] {
        requiresCheckout_ = !requiresCheckout_;
        refreshBadges();
    }, bar);
    capacityBadge_ = new EventBadge([this] { showCapacityDialog(); }, bar);
    row->addWidget(typeBadge_);
    row->addWidget(checkoutBadge_);
    row->addWidget(capacityBadge_);
    row->addStretch();
    return bar;
}

// Redraws all three badges from the members. Call it after changing eventType_, pattern_,
// requiresCheckout_ or capacityText_, as none of them redraws by itself.
void CreateEventPage::refreshBadges()
{
    const AppColors& colors = appColors();
    const EventTypeBadgeText type = EventTypeDialog::badgeText(eventType_, pattern_);
    // The last branch of the colour choice, and of the icon choice below, takes every type that is
    // neither one-time nor recurring.
    const QColor typeColor = eventType_ == EventType::oneTime    ? colors.info
                             : eventType_ == EventType::recurring ? AppTheme::current().scheme.secondary
                                                                  : colors.accentPurple;
    const char16_t typeIcon = eventType_ == EventType::oneTime    ? school_icon::event
                              : eventType_ == EventType::recurring ? school_icon::repeat
                                                                   : school_icon::dateRange;
    typeBadge_->show(typeIcon, inProgramLanguage("Type", "النوع"), type.label, type.detail, typeColor, true, type.tooltip(), school_icon::edit);
    checkoutBadge_->show(requiresCheckout_ ? school_icon::checkCircle : school_icon::radioUnchecked, inProgramLanguage("Check-out", "تسجيل الخروج"),
                         requiresCheckout_ ? inProgramLanguage("Required", "مطلوب") : inProgramLanguage("Optional", "اختياري"), {}, colors.success,
                         requiresCheckout_,
                         inProgramLanguage("Requires Check-out: ", "يتطلب تسجيل الخروج: ") +
                             (requiresCheckout_ ? inProgramLanguage("Enabled", "مفعّل") : inProgramLanguage("Disabled", "معطّل")),
                         requiresCheckout_ ? school_icon::checkCircle : school_icon::radioUnchecked);
    // The badge shows the parsed number, not the typed text: "30" shows 30 and "0" shows 0, while
    // "-5" or an empty text shows Unlimited.
    const std::optional<qint64> capacity = capacityOf(capacityText_);
    const QString shown = capacity ? QString::number(*capacity) : inProgramLanguage("Unlimited", "غير محدود");
    capacityBadge_->show(school_icon::people, inProgramLanguage("Capacity", "السعة"), shown, {}, colors.info,
                         capacity.has_value(),
                         inProgramLanguage("Capacity: ", "السعة: ") + shown, school_icon::edit);
}

QWidget* CreateEventPage::buildBasicInformation()
{
    auto* section = new QWidget(this);
    auto* column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(sectionTitle(inProgramLanguage("Basic Information", "المعلومات الأساسية"), section));
    column->addWidget(fieldLabel(inProgramLanguage("Event Name *", "اسم الفعالية *"), section));
    name_ = new QLineEdit(section);
    name_->setObjectName(QStringLiteral("nameField"));
    name_->setPlaceholderText(inProgramLanguage("Enter event name", "أدخل اسم الفعالية"));
    column->addWidget(name_);
    nameError_ = new QLabel(section);
    TextLook::apply(nameError_, 12, QFont::Normal, appColors().error);
    nameError_->hide();
    column->addWidget(nameError_);
    // The complaint goes as soon as there is a name to save.
    connect(name_, &QLineEdit::textChanged, nameError_, [this](const QString& text) {
        if (!text.trimmed().isEmpty()) nameError_->hide();
    });
    column->addWidget(fieldLabel(inProgramLanguage("Description (Optional)", "الوصف (اختياري)"), section));
    description_ = new QPlainTextEdit(section);
    description_->setPlaceholderText(inProgramLanguage("Add event description", "أضف وصف الفعالية"));
    // Room for three text lines plus 16 pixels for frame and padding: with a line spacing of 17
    // that is 3 * 17 + 16 = 67.
    description_->setFixedHeight(3 * description_->fontMetrics().lineSpacing() + 16);
    column->addWidget(description_);
    column->addWidget(buildColorPicker());
    column->addWidget(buildLocation());
    return section;
}

QWidget* CreateEventPage::buildColorPicker()
{
    auto* box = new QWidget(this);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(fieldLabel(inProgramLanguage("Event Color", "لون الفعالية"), box));
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    for (const QString& color : EventColors::palette()) {
        auto* swatch = new QToolButton(box);
        // mid(1) leaves out the colour's first character, so the object name holds only the rest.
        swatch->setObjectName(QStringLiteral("swatch_") + color.mid(1));
        swatch->setFixedSize(36, 36);
        swatch->setIconSize(QSize(20, 20));
        swatch->setToolTip(color);
        // The colour is captured as a copy, because the loop's reference is gone by the time of a
        // click.
        connect(swatch, &QToolButton::clicked, this, [this, color] {
            selectedColor_ = color;
            refreshSwatches();
        });
        // Swatches are stored in palette order; refreshSwatches and markedSwatch rely on index i
        // meaning the same colour in both lists.
        swatches_.push_back(swatch);
        row->addWidget(swatch);
    }
    // One Tab stop for the colours; the arrows move the choice.
    swatchKeys_ = new ChoiceRowKeys({swatches_.begin(), swatches_.end()}, box);
    row->addStretch();
    column->addLayout(row);
    return box;
}

// While the user has picked nothing, the colour follows the event type and pattern, so a type
// change can change it. An explicit choice stays.
QString CreateEventPage::effectiveColor() const
{
    return selectedColor_.value_or(EventColors::defaultColor(eventType_, pattern_));
}

// Upper-cases the colour before an exact search, so "#ff8800" finds an entry "#FF8800"; palette
// entries need upper case to match. Gives -1 for a colour outside the palette, and a default
// colour that is in the palette gets marked too.
int CreateEventPage::markedSwatch() const
{
    return static_cast<int>(EventColors::palette().indexOf(effectiveColor().toUpper()));
}

void CreateEventPage::refreshSwatches()
{
    const int marked = markedSwatch();
    // Keeps the keyboard's idea of the choice equal to the marked swatch, with -1 passed on when
    // none is marked.
    if (swatchKeys_) swatchKeys_->setChosen(marked);
    for (int i = 0; i < static_cast<int>(swatches_.size()); ++i) {
        const QString color = EventColors::palette().at(i);
        const bool on = i == marked;
        // The empty icon removes the check mark from the swatch chosen before.
        swatches_[i]->setIcon(on ? MaterialIcons::icon(school_icon::check, EventColors::checkMarkColor(color), 20) : QIcon());
        // A radius of 18 is half the fixed 36 pixel size, which makes the swatch a circle. The
        // inner %1 is filled before the outer text is, so the two don't mix.
        swatches_[i]->setStyleSheet(QStringLiteral("QToolButton { background: %1; border-radius: 18px; border: %2; }")
                                        .arg(color, on ? QStringLiteral("3px solid %1").arg(appColors().textStrong.name())
                                                       : QStringLiteral("none")));
    }
}

QWidget* CreateEventPage::buildLocation()
{
    auto* box = new QWidget(this);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(fieldLabel(inProgramLanguage("Location (Optional)", "الموقع (اختياري)"), box));
    locationType_ = new QComboBox(box);
    locationType_->setObjectName(QStringLiteral("locationType"));
    // The order is a rule: loadEventData and refreshLocation both take 0 as none, 1 as physical
    // and 2 as virtual.
    locationType_->addItems({inProgramLanguage("No Location", "بدون موقع"), inProgramLanguage("PHYSICAL", "حضوري"), inProgramLanguage("VIRTUAL", "افتراضي")});
    // Connected after the items are added. Adding to an empty box moves its index from -1 to 0,
    // and refreshLocation would then run while the row pointers are still null.
    connect(locationType_, &QComboBox::currentIndexChanged, this, [this] { refreshLocation(); });
    column->addWidget(locationType_);
    // Wraps a label and its field in one widget and returns it, so both can be shown or hidden
    // together. The field is created without a parent and gets its owner here.
    const auto row = [&](const QString& label, QWidget* field) {
        auto* r = new QWidget(box);
        auto* c = new QVBoxLayout(r);
        c->setContentsMargins(0, 0, 0, 0);
        c->addWidget(fieldLabel(label, r));
        field->setParent(r);
        c->addWidget(field);
        column->addWidget(r);
        return r;
    };
    locationName_ = new QLineEdit;
    locationName_->setPlaceholderText(inProgramLanguage("Enter location name", "أدخل اسم الموقع"));
    locationNameRow_ = row(inProgramLanguage("Location Name", "اسم الموقع"), locationName_);
    locationAddress_ = new QPlainTextEdit;
    locationAddress_->setPlaceholderText(inProgramLanguage("Enter physical address", "أدخل العنوان الفعلي"));
    locationAddress_->setFixedHeight(2 * locationAddress_->fontMetrics().lineSpacing() + 16);
    locationAddressRow_ = row(inProgramLanguage("Address", "العنوان"), locationAddress_);
    locationUrl_ = new QLineEdit;
    locationUrl_->setPlaceholderText(inProgramLanguage("Enter virtual meeting URL", "أدخل رابط الاجتماع الافتراضي"));
    locationUrlRow_ = row(inProgramLanguage("URL", "الرابط"), locationUrl_);
    return box;
}

// Hides rows without clearing them: an address typed under physical is still there after switching
// to virtual and back.
void CreateEventPage::refreshLocation()
{
    const int type = locationType_->currentIndex();
    locationNameRow_->setVisible(type > 0);
    locationAddressRow_->setVisible(type == 1);
    locationUrlRow_->setVisible(type == 2);
}

void CreateEventPage::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Focus moves only on the first showing; when the page is shown again, the focus is not pulled
    // back to the name.
    if (shownOnce_) return;
    shownOnce_ = true;
    name_->setFocus(Qt::OtherFocusReason);
}

// open() returns at once, so the outcome is handled in the accepted handler. The dialog works from
// a copy of the state, and cancelling changes nothing here.
void CreateEventPage::showEventTypeDialog()
{
    EventTypeState state{eventType_, pattern_, startDate_, eventDate_};
    auto* dialog = new EventTypeDialog(state, !isEditing(), today(), this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QDialog::accepted, this, [this, dialog] {
        // Closing only schedules the dialog's deletion, so its result can still be read here. An
        // accepted dialog must hold a result, as it is dereferenced unchecked.
        const EventTypeState& next = *dialog->result();
        eventType_ = next.type;
        pattern_ = next.pattern;
        startDate_ = next.startDate;
        // endDate_ and the occurrence limit are not part of the dialog's state and keep their
        // values.
        eventDate_ = next.eventDate;
        // Type and pattern feed the badge text, the default colour and the schedule, so all three
        // are redrawn.
        refreshBadges();
        refreshSwatches();
        refreshSchedule();
    });
    dialog->open();
}

void CreateEventPage::showCapacityDialog()
{
    auto* dialog = new CapacityDialog(capacityText_, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QDialog::accepted, this, [this, dialog] {
        // Keeps the text as typed; capacityOf decides what it means when the badge is drawn.
        capacityText_ = dialog->text();
        refreshBadges();
    });
    dialog->open();
}

void CreateEventPage::goBack()
{
    if (!hasUnsavedChanges()) {
        leave();
        return;
    }
    // The answer may come after the page has been destroyed; the guarded pointer is then null and
    // the answer is dropped.
    QPointer<CreateEventPage> self(this);
    options_.prompts->askUnsavedChanges(this, inProgramLanguage("Save & Exit", "حفظ وخروج"), [self](ContactPrompts::Unsaved answer) {
        if (!self) return;
        // Any answer other than discard or save leaves the page open with its edits.
        if (answer == ContactPrompts::Unsaved::discard) self->leave();
        else if (answer == ContactPrompts::Unsaved::save) self->saveEvent();
    });
}

// An embedded page is closed by its host through onClose. Without that callback even an embedded
// page falls through to the navigator.
void CreateEventPage::leave()
{
    if (options_.isEmbedded && options_.onClose) {
        options_.onClose();
        return;
    }
    // The search starts at the parent; when no navigator is found, nothing happens and the page
    // stays.
    if (auto* navigator = nearestNavigator(parentWidget())) navigator->pop();
}

}  // namespace orvo
