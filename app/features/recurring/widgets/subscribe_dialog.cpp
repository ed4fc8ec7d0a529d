/*
 * Collects one subscription from the user: customer, optional student, product, price plan,
 * quantity, dates and notes. The constructor builds the form section by section, and some choices
 * drive others: a customer brings its students, a product its plans. Rows of the lists and boxes
 * are turned back into data by index, so each must keep the order of the container behind it.
 * confirm checks the fields, fills choice_ and accepts; the dialog stores no subscription itself.
 * Students and plans are read from the database when first needed and then kept for as long as the
 * dialog lives.
 */
#include "app/features/recurring/widgets/subscribe_dialog.h"

#include "app/core/app_logger.h"
#include "app/data/app_database.h"
#include "app/features/recurring/services/recurrence_period.h"
#include "app/features/recurring/services/recurring_page_data.h"
#include "app/features/recurring/services/recurring_page_filters.h"
#include "app/features/recurring/services/recurring_price_service.h"
#include "app/features/recurring/widgets/in_language.h"
#include "app/l10n/calendar_locale.h"
#include "app/services/money/currency_service.h"
#include "app/theme/app_theme.h"
#include "app/theme/readable_tone.h"
#include "app/utils/search_text.h"
#include "app/widgets/day_picker_dialog.h"
#include "app/widgets/enhanced_snack_bar.h"
#include "app/widgets/enter_activates.h"
#include "app/widgets/escape_keeps_edits.h"
#include "app/widgets/material_icons.h"
#include "app/widgets/text_look.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvo {

namespace {

// An information note: the info icon before its text, both in `ink`; the
// label is `name`, its icon `name` + "Icon". A pixel size of 0 keeps the font's.
QHBoxLayout* infoNote(QWidget* parent, const QString& text, const QColor& ink, const QString& name, int pixelSize)
{
    // The row has no parent yet, so the caller must add it to a layout, which then owns it. The
    // two labels belong to `parent`.
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    auto* icon = new QLabel(parent);
    icon->setObjectName(name + QStringLiteral("Icon"));
    // The icon stands a little taller than the text: 16 pixels for 12 pixel text, and 18 when the
    // font keeps its own size. The device pixel ratio is passed for screens with a scale factor.
    icon->setPixmap(MaterialIcons::pixmap(MaterialIcons::info, ink, pixelSize ? pixelSize + 4 : 18,
                                          parent->devicePixelRatioF()));
    row->addWidget(icon, 0, Qt::AlignTop);
    auto* note = new QLabel(text, parent);
    note->setObjectName(name);
    note->setWordWrap(true);
    note->setStyleSheet(pixelSize ? QStringLiteral("color:%1;font-size:%2px;").arg(ink.name()).arg(pixelSize)
                                  : QStringLiteral("color:%1;").arg(ink.name()));
    row->addWidget(note, 1);
    return row;
}

}  // namespace

namespace {

// Gives for example "1 month - Standard ($30.00)". The text is for the plan box only; the chosen
// plan is found by its row, so the wording can change freely.
QString planLine(const RecurringPrice& plan)
{
    return RecurrencePeriod::formatPeriod(plan.periodValue, plan.periodUnit) + QStringLiteral(" - ") + plan.priceList +
           QStringLiteral(" (") + CurrencyService::formatMainCurrency(plan.price) + QLatin1Char(')');
}

// No button is the dialog's default: Enter in a field would otherwise press
// the first one after it (a date picker, or a subscription made unasked).
// Enter on a focused button still presses it.
void noDefault(QPushButton* button)
{
    // A QPushButton inside a QDialog is auto-default from the start, so every push button added to
    // this form has to pass through here.
    button->setAutoDefault(false);
    EnterActivates::install(button);
}

// `primary` marks a box that holds a chosen value; refreshDates uses it for an end date that is
// set.
QString dateBoxStyle(bool primary)
{
    const auto& theme = AppTheme::current();
    return QStringLiteral("QPushButton{background:transparent;border:1px solid %1;border-radius:8px;text-align:left;"
                          "padding:10px;color:%2;font-weight:400;}")
        .arg(theme.colors.border.name(), primary ? theme.scheme.primary.name() : theme.scheme.onSurface.name());
}

}  // namespace

// `db` is kept as a reference and must outlive the dialog, while the lists are moved in and owned.
// The build calls set the order on screen and, by creation order, the Tab order. start_ begins as
// the current moment with its time of day, unlike a picked day, which starts at its first moment.
SubscribeDialog::SubscribeDialog(AppDatabase& db, std::vector<Contact> customers, std::vector<Product> products,
                                 QHash<QString, std::vector<RecurringPrice>> plans, bool nurseryOn, bool english,
                                 QWidget* parent)
    : QDialog(parent),
      db_(db),
      customers_(std::move(customers)),
      products_(std::move(products)),
      plans_(std::move(plans)),
      nurseryOn_(nurseryOn),
      english_(english),
      start_(QDateTime::currentDateTime())
{
    setObjectName(QStringLiteral("subscribeDialog"));
    setWindowTitle(words("Subscribe Customer", "اشتراك عميل"));
    auto* column = new QVBoxLayout(this);
    auto* head = new QHBoxLayout;
    auto* icon = new QLabel(this);
    icon->setPixmap(MaterialIcons::pixmap(0xe7fe, AppTheme::current().colors.success, 26));
    head->addWidget(icon);
    auto* title = new QLabel(words("Subscribe Customer", "اشتراك عميل"), this);
    QFont bold = title->font();
    bold.setPixelSize(18);
    bold.setBold(true);
    title->setFont(bold);
    head->addWidget(title, 1);
    column->addLayout(head);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* body = new QWidget(scroll);
    // The body is 20 pixels narrower than the scroll area's minimum width, which leaves room for
    // the vertical scroll bar beside the fields.
    body->setFixedWidth(500);
    auto* form = new QVBoxLayout(body);
    form->setSpacing(6);
    // Taller than the window: the form scrolls instead of squeezing its fields.
    form->setSizeConstraint(QLayout::SetMinimumSize);
    buildCustomer(form);
    buildStudent(form);
    buildProduct(form);
    form->addWidget(label(words("Quantity", "الكمية")));
    quantity_ = new QLineEdit(this);
    quantity_->setObjectName(QStringLiteral("quantity"));
    // The placeholder tells the truth about an empty field: confirm counts it as 1.
    quantity_->setPlaceholderText(QStringLiteral("1"));
    form->addWidget(quantity_);
    buildDates(form);
    form->addWidget(label(words("Notes (Optional)", "ملاحظات (اختياري)")));
    notes_ = new QPlainTextEdit(this);
    notes_->setPlaceholderText(words("Add any notes...", "أضف أي ملاحظات..."));
    TextLook::fitLines(notes_, 3);
    form->addWidget(notes_);
    form->addStretch(1);
    scroll->setWidget(body);
    scroll->setMinimumWidth(520);
    column->addWidget(scroll, 1);
    buildButtons(column);
    resize(540, 640);
    // Must stay last: `opened` is a snapshot taken here, and entered reads widgets that the build
    // calls create. The dialog counts as edited while the current values differ from that
    // snapshot, so typing something and removing it again leaves it unedited.
    EscapeKeepsEdits::install(this, [this, opened = entered()] { return entered() != opened; }, english_);
}

// The form's state as plain strings, made only to be compared with an earlier result. A new input
// field has to be added here too, or the Escape check will not notice edits to it. studentBox_ is
// tested because it is built only with the nursery feature on.
QStringList SubscribeDialog::entered() const
{
    return {customerField_->text(),
            studentBox_ ? studentBox_->currentText() : QString(),
            productBox_->currentText(),
            planBox_->currentText(),
            quantity_->text(),
            notes_->toPlainText(),
            start_.toString(Qt::ISODate),
            end_ ? end_->toString(Qt::ISODate) : QString()};
}

QString SubscribeDialog::words(const char* inEnglish, const char* inArabic) const
{
    return recurring_page::inLanguage(english_, inEnglish, inArabic);
}

// The day's figures stay Western in Arabic, as the page's other dates.
QString SubscribeDialog::formDate(const QDateTime& d) const
{
    // English gives "Mar 05, 2025". In the Arabic branch the day has no leading zero, and arg with
    // a plain %1 formats numbers in the C locale, which keeps the figures Western whatever the
    // system language.
    if (english_) return QLocale(QLocale::English).toString(d, QStringLiteral("MMM dd, yyyy"));
    return QStringLiteral("%1 %2، %3")
        .arg(d.date().day())
        .arg(QLocale(QLocale::Arabic).monthName(d.date().month(), QLocale::LongFormat))
        .arg(d.date().year());
}

QLabel* SubscribeDialog::label(const QString& text)
{
    auto* l = new QLabel(text, this);
    QFont semi = l->font();
    semi.setWeight(QFont::DemiBold);
    l->setFont(semi);
    return l;
}

// Typing filters the list below the field, but only a click or Enter on a row sets customer_. The
// typed text alone never selects anyone, even if it equals a name.
void SubscribeDialog::buildCustomer(QVBoxLayout* form)
{
    form->addWidget(label(words("Customer *", "العميل *")));
    customerField_ = new QLineEdit(this);
    customerField_->setObjectName(QStringLiteral("customerSearch"));
    customerField_->setPlaceholderText(words("Search by name, phone, or username", "البحث بالاسم أو الهاتف أو اسم المستخدم"));
    customerField_->addAction(MaterialIcons::icon(0xe8b6, AppTheme::current().colors.textSecondary, 18),
                              QLineEdit::LeadingPosition);
    customerField_->setClearButtonEnabled(true);
    form->addWidget(customerField_);
    suggestionList_ = new QListWidget(this);
    suggestionList_->setObjectName(QStringLiteral("customerSuggestions"));
    suggestionList_->setMaximumSize(476, 250);
    suggestionList_->hide();
    form->addWidget(suggestionList_);
    connect(customerField_, &QLineEdit::textEdited, this, &SubscribeDialog::customerEdited);
    // The clear button empties the field without an edit signal.
    connect(customerField_, &QLineEdit::textChanged, this, [this](const QString& text) {
        // setText also raises textChanged, so pickCustomer sets the flag while it writes. Without
        // it, picking a customer whose name is empty would clear that choice at once. Deleting the
        // last character by hand runs customerEdited twice, with the same result.
        if (!settingCustomerText_ && text.isEmpty()) customerEdited(text);
    });
    connect(suggestionList_, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { pickCustomer(suggestionList_->row(item)); });
    // By keyboard: Down from the field into the list, Enter takes the row
    // and the form goes on with the next field.
    customerField_->installEventFilter(this);
    // pickCustomer hides the list that has the focus, so the focus is first put back on the field;
    // focusNextChild then starts from there and reaches the field after the customer.
    EnterOpensCurrentRow::install(suggestionList_, [this](const QModelIndex& row) {
        pickCustomer(row.row());
        customerField_->setFocus(Qt::TabFocusReason);
        focusNextChild();
    });
    // Fills the list at once, though it stays hidden until the first edit.
    refreshSuggestions();
}

// Takes over only the Down key, and only while suggestions are on screen; other events go on to
// QDialog. Returning true keeps the key from reaching the line edit as well.
bool SubscribeDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == customerField_ && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Down && suggestionList_->isVisible() &&
        suggestionList_->count() > 0) {
        // A current row is needed before the focus moves, so that Enter has something to take
        // straight away.
        suggestionList_->setCurrentRow(0);
        suggestionList_->setFocus(Qt::TabFocusReason);
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// Emptying the field drops the customer and the student that belongs to it. customer_ must be
// reset before refreshStudents, which reads it to decide between the prompt and a student list.
void SubscribeDialog::customerEdited(const QString& text)
{
    if (text.isEmpty()) {
        customer_.reset();
        student_.reset();
        refreshStudents();
    }
    refreshSuggestions();
    // With no match the list is hidden rather than shown as an empty frame.
    suggestionList_->setVisible(suggestionList_->count() > 0);
}

// Rebuilds the list rows and shownCustomers_ together: entry n of shownCustomers_ is the index in
// customers_ of row n. If customers 2 and 5 match, rows 0 and 1 map to 2 and 5. Adding a row to
// one without the other would make pickCustomer choose the wrong person.
void SubscribeDialog::refreshSuggestions()
{
    shownCustomers_.clear();
    suggestionList_->clear();
    const QString text = customerField_->text();
    for (size_t i = 0; i < customers_.size(); ++i) {
        const Contact& c = customers_[i];
        if (!RecurringPageFilters::customerMatches(c, text)) continue;
        shownCustomers_.push_back(int(i));
        // The second line holds whichever of phone and "@username" exist, joined by a bullet when
        // both do; with neither, the row is the name alone.
        QStringList second;
        if (c.phoneNumber && !c.phoneNumber->isEmpty()) second << *c.phoneNumber;
        if (c.username && !c.username->isEmpty()) second << QLatin1Char('@') + *c.username;
        auto* item = new QListWidgetItem(second.isEmpty() ? c.name : c.name + QLatin1Char('\n') + second.join(QStringLiteral(" • ")));
        // The pixmap stays null both without a picture and when the bytes cannot be decoded, so
        // either case shows the person icon.
        QPixmap avatar;
        if (c.image && !c.image->isEmpty()) avatar.loadFromData(*c.image);
        item->setIcon(avatar.isNull() ? MaterialIcons::icon(MaterialIcons::person, AppTheme::current().colors.textSecondary, 36)
                                      : QIcon(avatar.scaled(36, 36, Qt::KeepAspectRatioByExpanding)));
        suggestionList_->addItem(item);
    }
}

// Names in the order of the list rows, so a position here can be passed to pickCustomer.
QStringList SubscribeDialog::suggestions() const
{
    QStringList out;
    for (int i : shownCustomers_) out << customers_[size_t(i)].name;
    return out;
}

void SubscribeDialog::pickCustomer(int suggestionRow)
{
    // Covers a row that no longer exists, and the -1 Qt gives for no row.
    if (suggestionRow < 0 || suggestionRow >= int(shownCustomers_.size())) return;
    customer_ = customers_[size_t(shownCustomers_[size_t(suggestionRow)])];
    // A student belongs to one customer, so the earlier choice cannot carry over.
    student_.reset();
    settingCustomerText_ = true;
    // setText does not raise textEdited, so the suggestions are not filtered again or reopened by
    // this write.
    customerField_->setText(customer_->name);
    settingCustomerText_ = false;
    suggestionList_->hide();
    refreshStudents();
}

// With the feature off only a note is added, and the student widgets are never created. That is
// why refreshStudents returns early and entered tests studentBox_ before reading it.
void SubscribeDialog::buildStudent(QVBoxLayout* form)
{
    if (!nurseryOn_) {
        form->addLayout(infoNote(this, studentNote(),
                                 readableTone(AppTheme::current().colors.info, palette().color(QPalette::Window), 4.8),
                                 QStringLiteral("studentNote"), 0));
        return;
    }
    form->addWidget(label(words("Student (Optional)", "الطالب (اختياري)")));
    studentStack_ = new QStackedWidget(this);
    // The chooser and the "no students" message share one fixed height, so the fields below do not
    // jump when the customer changes.
    studentStack_->setFixedHeight(56);
    auto* choose = new QWidget(studentStack_);
    auto* row = new QHBoxLayout(choose);
    row->setContentsMargins(0, 0, 0, 0);
    studentBox_ = new QComboBox(choose);
    studentBox_->setObjectName(QStringLiteral("studentBox"));
    row->addWidget(studentBox_, 1);
    auto* clear = new QToolButton(choose);
    // refreshStudents finds the button by this name and uses it without a null check; the two
    // strings must stay equal.
    clear->setObjectName(QStringLiteral("clearStudent"));
    clear->setIcon(MaterialIcons::icon(MaterialIcons::close, AppTheme::current().colors.textSecondary, 16));
    clear->setToolTip(words("Clear student", "مسح الطالب"));
    clear->hide();
    connect(clear, &QToolButton::clicked, this, [this] {
        student_.reset();
        refreshStudents();
    });
    row->addWidget(clear);
    // Page 0 is the chooser and the message added below is page 1. refreshStudents and studentNote
    // use these numbers, so the order of the two addWidget calls matters.
    studentStack_->addWidget(choose);
    noStudents_ = new QLabel(words("No students found for this customer", "لا يوجد طلاب لهذا العميل"), studentStack_);
    noStudents_->setAlignment(Qt::AlignCenter);
    noStudents_->setStyleSheet(QStringLiteral("border:1px solid %1;border-radius:8px;")
                                   .arg(AppTheme::current().colors.border.name()));
    studentStack_->addWidget(noStudents_);
    form->addWidget(studentStack_);
    // `activated` reports user choices only, so the setCurrentIndex in refreshStudents does not
    // call back into this. The box is disabled until a customer with an id is chosen, which the
    // dereference below relies on.
    connect(studentBox_, qOverload<int>(&QComboBox::activated), this, [this](int index) {
        const auto& list = students_.value(*customer_->id);
        // Row 0 is "None", so students are shifted by one: row 2 is list[1].
        if (index <= 0 || index > int(list.size()))
            student_.reset();
        else
            student_ = list[size_t(index - 1)];
        // Rebuilding the box shows or hides the clear button, and after "None" brings the
        // placeholder back.
        refreshStudents();
    });
    refreshStudents();
}

// Rebuilds the student box from customer_ and student_, which hold the real state; the box merely
// shows it. Call it after every change to either of them.
void SubscribeDialog::refreshStudents()
{
    if (!nurseryOn_) return;
    studentBox_->clear();
    auto* clear = findChild<QToolButton*>(QStringLiteral("clearStudent"));
    // A customer without an id cannot have students looked up, so it gets the same prompt as no
    // customer at all.
    if (!customer_ || !customer_->id) {
        studentStack_->setCurrentIndex(0);
        studentBox_->setPlaceholderText(words("Select customer first", "اختر العميل أولاً"));
        studentBox_->setEnabled(false);
        clear->hide();
        return;
    }
    const QString id = *customer_->id;
    // Read once per customer. An empty result is kept too, so going back to a customer without
    // students does not query again.
    if (!students_.contains(id)) students_.insert(id, RecurringPageLoader::studentsOf(db_, id));
    const auto& list = students_.value(id);
    studentStack_->setCurrentIndex(list.empty() ? 1 : 0);
    studentBox_->setEnabled(true);
    studentBox_->setPlaceholderText(words("Select a student (optional)", "اختر طالباً (اختياري)"));
    studentBox_->addItem(words("None", "بلا طالب"));
    QFont italic = studentBox_->font();
    italic.setItalic(true);
    studentBox_->setItemData(0, italic, Qt::FontRole);
    // Stays -1 while no student is chosen, which shows the placeholder instead of "None". A match
    // by id gives the list position plus one, for the "None" row in front.
    int current = -1;
    for (size_t i = 0; i < list.size(); ++i) {
        studentBox_->addItem(list[i].firstName + QLatin1Char(' ') + list[i].lastName);
        if (student_ && student_->id == list[i].id) current = int(i) + 1;
    }
    studentBox_->setCurrentIndex(current);
    clear->setVisible(student_.has_value());
}

// The nursery test must come first: buildStudent calls this before returning early, when
// studentStack_ has not been built. With the feature on, the text is empty unless the "no
// students" page is showing.
QString SubscribeDialog::studentNote() const
{
    if (!nurseryOn_)
        return words("Student selection is available when Nursery feature is enabled in Apps page.", "يتوفر اختيار الطالب عند تفعيل ميزة الحضانة في صفحة التطبيقات.");
    return studentStack_->currentIndex() == 1 ? noStudents_->text() : QString();
}

// Plans handed to the constructor are used as they are, and the database is asked only for
// products missing from that hash. The reference points into plans_, and a later insertion may
// move it, so use it before asking for another product.
const std::vector<RecurringPrice>& SubscribeDialog::plansOf(const QString& productId)
{
    // Each product's plans read once per opening, never per paint.
    if (!plans_.contains(productId))
        plans_.insert(productId, RecurringPriceService(db_).getRecurringPricesForProduct(productId));
    return plans_[productId];
}

void SubscribeDialog::buildProduct(QVBoxLayout* form)
{
    form->addWidget(label(words("Recurring Product *", "المنتج المتكرر *")));
    productBox_ = new QComboBox(this);
    productBox_->setObjectName(QStringLiteral("productBox"));
    productBox_->setPlaceholderText(words("Select a recurring product", "اختر منتجاً متكرراً"));
    // Row i of the box is products_[i]; productPicked and confirm rely on that, so skipping or
    // sorting rows here would select the wrong product. The loop also loads the plans of every
    // product, so later calls to plansOf find them in the hash.
    for (size_t i = 0; i < products_.size(); ++i) {
        const auto& plans = plansOf(products_[i].id);
        productBox_->addItem(products_[i].name);
        productBox_->setItemData(int(i),
                                 plans.empty() ? words("No recurring prices configured", "لا توجد أسعار متكررة مُعدّة")
                                               : words("Every ", "كل ") + RecurrencePeriod::formatPeriod(
                                                                                plans.front().periodValue,
                                                                                plans.front().periodUnit),
                                 Qt::ToolTipRole);
        // A product without plans is greyed but can still be chosen; the plan section then shows
        // the "no plans" message.
        if (plans.empty()) productBox_->setItemData(int(i), AppTheme::current().colors.textSecondary, Qt::ForegroundRole);
    }
    // Nothing is preselected, so the product is always the user's own choice.
    productBox_->setCurrentIndex(-1);
    form->addWidget(productBox_);
    planSection_ = new QWidget(this);
    auto* plan = new QVBoxLayout(planSection_);
    plan->setContentsMargins(0, 0, 0, 0);
    plan->addWidget(label(words("Price Plan *", "خطة السعر *")));
    planBox_ = new QComboBox(planSection_);
    planBox_->setObjectName(QStringLiteral("planBox"));
    planBox_->setPlaceholderText(words("Select a price plan", "اختر خطة سعر"));
    plan->addWidget(planBox_);
    noPlans_ = new QLabel(words("No price plans available for this product", "لا توجد خطط أسعار لهذا المنتج"), planSection_);
    // The theme's tint is translucent: written opaque, it hid the orange text.
    const AppColors& colors = AppTheme::current().colors;
    const QColor ground = palette().color(QPalette::Window);
    // The text tone is worked out against the tint laid over the window colour, because that mix
    // is the ground actually seen. HexArgb writes the alpha into the style sheet; the plain name
    // would drop it.
    noPlans_->setStyleSheet(QStringLiteral("background:%1;color:%2;border-radius:8px;padding:10px;")
                                .arg(colors.warningBackground.name(QColor::HexArgb),
                                     readableTone(colors.warningDark, toneOver(colors.warningBackground, ground)).name()));
    plan->addWidget(noPlans_);
    plan->addLayout(infoNote(planSection_,
                             words("For recurring products, the base product price is ignored. Only the "
                                   "selected price plan price will be used.",
                                   "في المنتجات المتكررة يُتجاهل السعر الأساسي للمنتج، ويُستخدم سعر خطة السعر "
                                   "المختارة فقط."),
                             readableTone(colors.info, ground), QStringLiteral("planNote"), 12));
    planSection_->hide();
    form->addWidget(planSection_);
    // Connected last: productPicked uses planBox_, planSection_ and noPlans_, and the index
    // changes made while filling the box must not reach it.
    connect(productBox_, qOverload<int>(&QComboBox::currentIndexChanged), this, &SubscribeDialog::productPicked);
}

// Row n of planBox_ is plan n of the chosen product, which confirm uses to find the plan again.
// Clearing the box first removes the plans of the previous product.
void SubscribeDialog::productPicked(int index)
{
    planBox_->clear();
    planSection_->setVisible(index >= 0);
    if (index < 0) return;
    const auto& plans = plansOf(products_[size_t(index)].id);
    // The line is Latin; on a right-to-left page its leading number ran to the
    // far end ("month - Standard ($30.00) 1"). Marks at both ends keep it one
    // left-to-right run.
    const QChar ltr(0x200E);
    for (const RecurringPrice& plan : plans) planBox_->addItem(english_ ? planLine(plan) : ltr + planLine(plan) + ltr);
    planBox_->setCurrentIndex(-1);  // a plan of the newly chosen product must be picked
    // Either the box or the message is visible, never both. Without plans the box keeps index -1,
    // so confirm turns the product down.
    planBox_->setVisible(!plans.empty());
    noPlans_->setVisible(plans.empty());
}

// Both buttons are created without text; the closing refreshDates fills them in, so it must run
// after all three widgets exist.
void SubscribeDialog::buildDates(QVBoxLayout* form)
{
    form->addWidget(label(words("Start Date *", "تاريخ البدء *")));
    const QIcon calendar = MaterialIcons::icon(0xe935, AppTheme::current().colors.textSecondary, 18);
    startButton_ = new QPushButton(calendar, QString(), this);
    startButton_->setObjectName(QStringLiteral("startDate"));
    startButton_->setStyleSheet(dateBoxStyle(false));
    connect(startButton_, &QPushButton::clicked, this, [this] { openPicker(false); });
    noDefault(startButton_);
    form->addWidget(startButton_);
    form->addWidget(label(words("End Date (Optional)", "تاريخ الانتهاء (اختياري)")));
    auto* endRow = new QHBoxLayout;
    endButton_ = new QPushButton(calendar, QString(), this);
    endButton_->setObjectName(QStringLiteral("endDate"));
    endButton_->setStyleSheet(dateBoxStyle(false));
    connect(endButton_, &QPushButton::clicked, this, [this] { openPicker(true); });
    noDefault(endButton_);
    endRow->addWidget(endButton_, 1);
    clearEnd_ = new QToolButton(this);
    clearEnd_->setObjectName(QStringLiteral("clearEnd"));
    clearEnd_->setIcon(MaterialIcons::icon(MaterialIcons::close, AppTheme::current().colors.textSecondary, 16));
    // Clearing takes the same path as picking, so the button's text and style follow along.
    connect(clearEnd_, &QToolButton::clicked, this, [this] { pickEndDay(std::nullopt); });
    EnterActivates::install(clearEnd_);
    endRow->addWidget(clearEnd_);
    form->addLayout(endRow);
    refreshDates();
}

// Copies start_ and end_ to the widgets. The clear button and the highlighted text appear only
// while an end date is set.
void SubscribeDialog::refreshDates()
{
    startButton_->setText(formDate(start_));
    endButton_->setText(end_ ? formDate(*end_) : words("No end date (indefinite)", "بلا تاريخ انتهاء (مفتوح)"));
    endButton_->setStyleSheet(dateBoxStyle(end_.has_value()));
    clearEnd_->setVisible(end_.has_value());
}

void SubscribeDialog::openPicker(bool end)
{
    DayPickerDialog::Setup setup;
    setup.title = end ? words("End Date", "تاريخ الانتهاء") : words("Start Date", "تاريخ البدء");
    // An end day cannot be picked before the current start day. The start can still be moved past
    // the end afterwards, which is why confirm compares the two again.
    setup.earliest = end ? start_.date() : QDate(2000, 1, 1);
    setup.latest = QDate(2100, 1, 1);
    // Without an end date the calendar opens 365 days after the start, not on the same date a year
    // later: from 2024-02-01 that is 2025-01-31, because 2024 is a leap year.
    setup.current = end ? (end_ ? end_->date() : start_.date().addDays(365)) : start_.date();
    setup.locale = calendarLocale(english_);
    setup.pickOnClick = true;  // one click takes a day, as Enter and a double click do
    const std::optional<QDate> day = DayPickerDialog::ask(this, setup);
    // Closing the calendar without a day leaves the earlier date as it was.
    if (!day) return;
    if (end)
        pickEndDay(*day);
    else
        pickStartDay(*day);
}

void SubscribeDialog::pickStartDay(const QDate& day)
{
    // The day's first moment: local midnight does not exist on some days.
    start_ = day.startOfDay();
    refreshDates();
}

void SubscribeDialog::pickEndDay(const std::optional<QDate>& day)
{
    // The last stored second of the day: the subscription runs through its
    // end day (at that day's midnight it read as expired all the last day).
    if (!day) {
        end_.reset();
    } else {
        // endOfDay gives 23:59:59.999; taking off its 999 milliseconds leaves 23:59:59.000, still
        // inside the same day.
        const QDateTime last = day->endOfDay();
        end_ = last.addMSecs(-last.time().msec());
    }
    refreshDates();
}

// Both subscribe buttons lead to confirm and differ only in the paid flag. Cancel rejects the
// dialog and never touches choice_.
void SubscribeDialog::buildButtons(QVBoxLayout* column)
{
    const auto& colors = AppTheme::current().colors;
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    // A text button: the two subscribe buttons are the dialog's actions, not a filled Cancel beside them.
    auto* cancel = new QPushButton(words("Cancel", "إلغاء"), this);
    cancel->setObjectName(QStringLiteral("cancel"));
    cancel->setProperty("variant", QStringLiteral("text"));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    noDefault(cancel);
    row->addWidget(cancel);
    auto* unpaid = new QPushButton(words("Subscribe (Unpaid)", "اشتراك (غير مدفوع)"), this);
    unpaid->setObjectName(QStringLiteral("subscribeUnpaid"));
    // The label is white, so the warning colour is adjusted until it reads well against white.
    unpaid->setStyleSheet(QStringLiteral("background:%1;color:white;border:none;border-radius:6px;padding:8px 14px;")
                              .arg(readableTone(colors.warning, Qt::white).name()));
    connect(unpaid, &QPushButton::clicked, this, [this] { confirm(false); });
    noDefault(unpaid);
    row->addWidget(unpaid);
    // The doubled ampersand shows as a single "&"; one alone would be taken as the mark of a
    // keyboard shortcut.
    auto* paid = new QPushButton(words("Subscribe && Paid", "اشتراك ودفع"), this);
    paid->setObjectName(QStringLiteral("subscribePaid"));
    paid->setStyleSheet(QStringLiteral("background:%1;color:white;border:none;border-radius:6px;padding:8px 14px;")
                            .arg(readableTone(colors.success, Qt::white).name()));
    connect(paid, &QPushButton::clicked, this, [this] { confirm(true); });
    noDefault(paid);
    row->addWidget(paid);
    column->addLayout(row);
}

// Checks selection, quantity and dates in that order, and the first failure shows one message and
// leaves the dialog open with its input kept. Only when all pass is choice_ written.
void SubscribeDialog::confirm(bool paid)
{
    const int productIndex = productBox_->currentIndex();
    const int planIndex = planBox_->currentIndex();
    if (!customer_ || productIndex < 0 || planIndex < 0) {
        EnhancedSnackBar::showError(this, words("Please select customer, product, and price plan", "يرجى اختيار العميل والمنتج وخطة السعر"));
        return;
    }
    // Stays false for an empty field because nothing is parsed; the request below then uses 1.
    bool number = false;
    // Digits as an Arabic or Persian keyboard types them read as their Western ones.
    const QString typed = latinNumberText(quantity_->text().trimmed());
    // An empty field gives 1 and "3" gives 3. "abc" or a number too large for 64 bits leaves
    // `number` false: the field is set to "1" and the request goes on with 1. "0" does parse, so
    // it reaches the second branch and is refused.
    const qint64 quantity = typed.isEmpty() ? 1 : typed.toLongLong(&number);
    if (!typed.isEmpty() && !number) {
        quantity_->setText(QStringLiteral("1"));
    } else if (quantity < 1) {
        // Zero or fewer would bill nothing or a negative amount.
        EnhancedSnackBar::showError(this, words("Quantity must be at least 1", "يجب ألا تقل الكمية عن 1"));
        return;
    }
    // A subscription that ends on the day it starts passes: a start at 14:30 today lies before an
    // end at 23:59:59 today.
    if (end_ && *end_ < start_) {
        EnhancedSnackBar::showError(this, words("End date cannot be before the start date", "لا يمكن أن يسبق تاريخ الانتهاء تاريخ البدء"));
        return;
    }
    const Product& product = products_[size_t(productIndex)];
    // Both rows index straight into the containers that filled the boxes. The product's plans are
    // already loaded, so this call inserts nothing and the reference holds to the end of the
    // method.
    const RecurringPrice& plan = plansOf(product.id)[size_t(planIndex)];
    SubscribeChoice c;
    c.request.customerId = *customer_->id;
    c.request.productId = product.id;
    c.request.recurringPriceId = plan.id;
    c.request.startDate = start_;
    c.request.endDate = end_;
    c.request.quantity = number ? quantity : 1;
    const QString notes = notes_->toPlainText();
    // An empty note is sent as no value rather than an empty string. Spaces are not trimmed, so a
    // note of blanks counts as text.
    c.request.notes = notes.isEmpty() ? std::nullopt : std::optional<QString>(notes);
    c.request.studentId = nurseryOn_ && student_ ? std::optional<qint64>(student_->id) : std::nullopt;
    c.request.isPaid = paid;
    c.customerName = customer_->name;
    c.productName = product.name;
    // Starts with a line break so that it can be appended to other text, and is left unset when
    // there is no student.
    if (nurseryOn_ && student_)
        c.studentPart = words("\nStudent: ", "\nالطالب: ") + student_->firstName + QLatin1Char(' ') + student_->lastName;
    // Unlike planLine, this leaves out the price list's name: only period and price, as in "1
    // month - $30.00".
    c.planText = RecurrencePeriod::formatPeriod(plan.periodValue, plan.periodUnit) + QStringLiteral(" - ") +
                 CurrencyService::formatMainCurrency(plan.price);
    // Stored before accept, which ends the dialog and emits its signals, so whoever reacts to them
    // finds the choice in place.
    choice_ = std::move(c);
    accept();
}

}  // namespace orvo

#include "moc_subscribe_dialog.cpp"
