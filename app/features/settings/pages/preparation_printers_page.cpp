/*
 * Shows the stored preparation printers as cards and lets the user add, edit, delete and test
 * them. Rows flow one way: load reads them from the database into printers_, and render rebuilds
 * the cards from that vector. Adding, editing and deleting go through writeThenLoad, so the list
 * changes by being read again and is not patched in place. The form and the delete question open
 * without blocking, and their work goes on in signal handlers that run later. A test print leaves
 * the database alone and reports its outcome through testPrintFinished.
 */
#include "app/features/settings/pages/preparation_printers_page.h"

#include "app/core/app_logger.h"
#include "app/data/app_database.h"
#include "app/data/data_service/catalogue_data_service.h"
#include "app/features/pos/services/preparation_ticket_service.h"
#include "app/features/settings/pages/preparation_printer_form_dialog.h"
#include "app/features/settings/widgets/settings_icons.h"
#include "app/features/settings/widgets/settings_page_layout.h"
#include "app/l10n/app_localizations.h"
#include "app/services/printing/printer_service.h"
#include "app/theme/app_theme.h"
#include "app/utils/while_alive.h"
#include "app/widgets/enhanced_snack_bar.h"
#include "app/widgets/material_icons.h"
#include "app/widgets/navigator.h"
#include "app/widgets/text_look.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QStyle>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QUuid>
#include <QVBoxLayout>

#include <algorithm>

namespace orvo {

namespace {
// The list's bottom margin and the button's position are both worked out from these two sizes, so
// a change here keeps them in step.
constexpr int kFabSize = 56;
constexpr int kFabMargin = 16;

// The icon is drawn once in the theme's colour of that moment, so a later theme change shows only
// on buttons built after it. The caller sets the object name and the click handler; the parent
// owns the button.
QToolButton* iconButton(char16_t icon, const QString& tip, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setAutoRaise(true);
    button->setToolTip(tip);
    button->setIcon(QIcon(MaterialIcons::pixmap(icon, AppTheme::current().colors.textSecondary, 20)));
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

// Makes a whole card act as one button through a plain callback, so no signal and no Q_OBJECT are
// needed. The tool buttons inside the card accept their own clicks, while a click on the labels
// passes through to the frame.
class PrinterCardFrame : public QFrame {
public:
    PrinterCardFrame(std::function<void()> onTap, QWidget* parent) : QFrame(parent), onTap_(std::move(onTap)) {}

protected:
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // Qt sends the release to the widget that was pressed, even when the pointer has left it.
        // The test lets the user cancel a tap by dragging off the card before letting go.
        if (rect().contains(event->position().toPoint())) onTap_();
    }

private:
    std::function<void()> onTap_;
};
}  // namespace

// Null before the first form and again after a form has closed, because the form deletes itself
// and form_ is a QPointer. The body is here because reading that pointer needs the complete dialog
// type, which the header only declares.
PreparationPrinterFormDialog* PreparationPrintersPage::formDialog() const
{
    return form_;
}

// Follows the same rule as formDialog: the pointer clears itself once the question has closed and
// been deleted, so a caller must test it for null.
QMessageBox* PreparationPrintersPage::deleteDialog() const
{
    return confirm_;
}

// The order matters: english_ is set before the first tr2 call, and both list_ and add_ exist
// before placeAddButton and load, which use them without a null check.
PreparationPrintersPage::PreparationPrintersPage(SettingsServices services, Options options, QWidget* parent)
    : QWidget(parent), services_(std::move(services)), options_(std::move(options))
{
    setObjectName(QStringLiteral("preparationPrintersPage"));
    english_ = AppLocalizations::of(this).localeName() == QLatin1String("en");
    // Child widgets inherit this direction, so the rows and cards mirror themselves in Arabic.
    // Whatever is placed by hand or must stay on one side is handled separately, in placeAddButton
    // and printerCard.
    setLayoutDirection(english_ ? Qt::LeftToRight : Qt::RightToLeft);
    const ThemeData& theme = AppTheme::current();
    auto* outer = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    // Back points towards the start of the line, which is on the right in Arabic, hence the
    // forward arrow there.
    auto* back = iconButton(english_ ? SettingsIcons::back : SettingsIcons::forward, QString(), this);
    back->setObjectName(QStringLiteral("backButton"));
    connect(back, &QToolButton::clicked, this, [this] { Navigator::leave(this); });
    bar->addWidget(back);
    auto* title = makeHeading(tr2("Preparation printers", "طابعات التحضير"), 20, this);
    title->setObjectName(QStringLiteral("pageTitle"));
    bar->addWidget(title, 1);
    outer->addLayout(bar);
    const ScrollingColumn area = makeScrollingColumn(this);
    list_ = area.column;
    // Room under the last card so the floating button never covers its buttons.
    QMargins margins = list_->contentsMargins();
    // 56 + 16 = 72 pixels, which is exactly the height from the page's bottom edge to the top of
    // the button.
    margins.setBottom(kFabSize + kFabMargin);
    list_->setContentsMargins(margins);
    outer->addWidget(area.scroll, 1);
    // Floats over the list's bottom end corner, above the cards.
    add_ = new QPushButton(QIcon(MaterialIcons::pixmap(SettingsIcons::add, theme.scheme.onPrimary, 24)), QString(), this);
    add_->setObjectName(QStringLiteral("addPrinterButton"));
    add_->setToolTip(tr2("Add printer", "إضافة طابعة"));
    add_->setIconSize(QSize(24, 24));
    add_->setFixedSize(kFabSize, kFabSize);
    add_->setCursor(Qt::PointingHandCursor);
    add_->setStyleSheet(QStringLiteral("QPushButton { background:%1; border:none; border-radius:16px; }")
                            .arg(theme.scheme.primary.name()));
    connect(add_, &QPushButton::clicked, this, [this] { addOrEdit(); });
    // The page may not have its final size yet; resizeEvent places the button again when that size
    // arrives.
    placeAddButton();
    load();
}

// Pins the button to the bottom corner at the end of the reading direction. On a page 400 wide, x
// is 400 - 16 - 56 = 328 in English and 16 in Arabic, since hand-placed widgets are not mirrored
// by the layout direction.
void PreparationPrintersPage::placeAddButton()
{
    const int x = english_ ? width() - kFabMargin - kFabSize : kFabMargin;
    add_->move(x, height() - kFabMargin - kFabSize);
    // The scroll area is a sibling in the same parent, so the button must be on top of it to be
    // seen and clicked.
    add_->raise();
}

void PreparationPrintersPage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeAddButton();
}

// The language is fixed when the page is built; a change of language needs a new page. Both texts
// must be UTF-8.
QString PreparationPrintersPage::tr2(const char* english, const char* arabic) const
{
    return QString::fromUtf8(english_ ? english : arabic);
}

// Asks for the database on each call and keeps no reference, so a provider in the options may
// answer with another database later. Without one, the services' database is used.
AppDatabase& PreparationPrintersPage::database() const
{
    return options_.database ? options_.database() : services_.database();
}

// Reads synchronously and then renders, also after a failure, so loading_ is false again by the
// time the cards are built. Rows with the same display_order fall back to id order, which keeps
// the list stable between reads.
void PreparationPrintersPage::load()
{
    loading_ = true;
    try {
        // Deleted printers keep their row with deleted_at set, so this condition is what takes
        // them off the page. The assignment happens after select has returned, so an exception
        // cannot leave printers_ half filled.
        printers_ = database().preparationPrinters().select(
            QStringLiteral("WHERE deleted_at IS NULL ORDER BY display_order ASC, id ASC"));
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Failed to load preparation printers"), error);  // the previous rows stay
    }
    loading_ = false;
    render();
}

// A missing filter means the printer takes all categories; a stored one is shown as it is, commas
// included. Width 80 with auto-print on and the filter "Drinks,Grill" gives "80 mm • Auto-print on
// new order • Drinks,Grill".
QString PreparationPrintersPage::subtitle(const db::PreparationPrinter& printer, bool english)
{
    return QString::number(printer.paperWidth) + QStringLiteral(" mm • ") +
           (printer.autoPrint ? QString::fromUtf8(english ? "Auto-print on new order" : "طباعة تلقائية عند طلب جديد")
                              : QString()) +
           QStringLiteral(" • ") +
           (printer.categoryFilter ? *printer.categoryFilter : QString::fromUtf8(english ? "All categories" : "جميع الفئات"));
}

// Gives the bare texts, without the invisible direction marks that printerCard puts before them in
// Arabic.
QStringList PreparationPrintersPage::subtitles() const
{
    QStringList texts;
    for (const db::PreparationPrinter& p : printers_) texts << subtitle(p, english_);
    return texts;
}

// Rebuilds the whole column from printers_, so no card has to be matched to a changed row. Call it
// after printers_ has changed, or the cards show old data.
void PreparationPrintersPage::render()
{
    clearColumnLater(list_);
    const ThemeData& theme = AppTheme::current();
    if (printers_.empty()) {
        auto* empty = new QWidget;
        auto* column = new QVBoxLayout(empty);
        auto* icon = new QLabel(empty);
        icon->setPixmap(MaterialIcons::pixmap(SettingsIcons::print, theme.colors.textSecondary, 64));
        icon->setAlignment(Qt::AlignCenter);
        auto* text = new QLabel(tr2("No printers. Add a printer to auto-print kitchen tickets.",
                                    "لا توجد طابعات. أضف طابعة لطباعة تذاكر المطبخ تلقائياً."),
                                empty);
        text->setObjectName(QStringLiteral("emptyText"));
        text->setAlignment(Qt::AlignCenter);
        TextLook::apply(text, 14, QFont::Normal, theme.colors.textSecondary);
        column->addStretch(1);
        column->addWidget(icon);
        column->addWidget(text);
        column->addStretch(1);
        // The stretch factor lets the message fill the free height, and the two stretches inside
        // it centre the icon and text.
        list_->addWidget(empty, 1);
        return;
    }
    for (const db::PreparationPrinter& printer : printers_) list_->addWidget(printerCard(printer));
    // Takes up the space left under the last card; without it a short list would be spread over
    // the full height.
    list_->addStretch(1);
}

// The handlers hold their own copy of the row. A reference into printers_ would dangle as soon as
// load replaces the vector, and the click comes long after this method has returned.
QWidget* PreparationPrintersPage::printerCard(const db::PreparationPrinter& printer)
{
    const ThemeData& theme = AppTheme::current();
    auto* card = new PrinterCardFrame([this, printer] { addOrEdit(printer); }, nullptr);
    card->setObjectName(QStringLiteral("preparationPrinterCard"));
    card->setAccessibleName(printer.name);
    card->setCursor(Qt::PointingHandCursor);
    // The rule names the card's object name because QLabel is a QFrame too: a plain QFrame rule
    // would draw the border and background around both texts as well.
    card->setStyleSheet(QStringLiteral("QFrame#preparationPrinterCard { background:%1; border:1px solid %2; "
                                       "border-radius:10px; }")
                            .arg(theme.cardColor.name(), theme.colors.border.name()));
    auto* row = new QHBoxLayout(card);
    auto* texts = new QVBoxLayout;
    // Both lines start at the page's reading side whatever script the name
    // or the categories are in.
    const Qt::Alignment side = Qt::AlignAbsolute | Qt::AlignVCenter | (english_ ? Qt::AlignLeft : Qt::AlignRight);
    // The name and the categories are typed text, never markup.
    auto* name = new QLabel(printer.name, card);
    name->setTextFormat(Qt::PlainText);
    name->setAlignment(side);
    TextLook::apply(name, 15, QFont::DemiBold, theme.scheme.onSurface);
    // Arabic: a right-to-left line whose "80 mm" still reads left to right.
    const QString lead = english_ ? QString() : QString(QChar(0x200F)) + QChar(0x200E);
    auto* detail = new QLabel(lead + subtitle(printer, english_), card);
    detail->setObjectName(QStringLiteral("printerSubtitle"));
    detail->setTextFormat(Qt::PlainText);
    detail->setAlignment(side);
    TextLook::apply(detail, 12, QFont::Normal, theme.colors.textSecondary);
    texts->addWidget(name);
    texts->addWidget(detail);
    row->addLayout(texts, 1);
    auto* print = iconButton(SettingsIcons::print, tr2("Test print", "طباعة تجريبية"), card);
    print->setObjectName(QStringLiteral("testPrintButton"));
    auto* edit = iconButton(SettingsIcons::edit, tr2("Edit printer", "تعديل الطابعة"), card);
    edit->setObjectName(QStringLiteral("editPrinterButton"));
    auto* remove = iconButton(SettingsIcons::remove, tr2("Delete", "حذف"), card);
    remove->setObjectName(QStringLiteral("deletePrinterButton"));
    connect(print, &QToolButton::clicked, this, [this, printer] { testPrint(printer); });
    connect(edit, &QToolButton::clicked, this, [this, printer] { addOrEdit(printer); });
    connect(remove, &QToolButton::clicked, this, [this, printer] { deletePrinter(printer); });
    row->addWidget(print);
    row->addWidget(edit);
    row->addWidget(remove);
    return card;
}

void PreparationPrintersPage::showError(const QString& message)
{
    EnhancedSnackBar::showError(this, QStringLiteral("Error: ") + message);
}

// Fills the form's fields from the row, or starts a new printer when there is none. The new one's
// order is the number of listed printers: with three rows it gets 3, which follows 0, 1 and 2. If
// the categories cannot be read, the error is shown and no form opens.
void PreparationPrintersPage::addOrEdit(const std::optional<db::PreparationPrinter>& existing)
{
    PreparationPrinterFormDialog::Fields fields;
    fields.isNew = !existing;
    fields.displayOrder = existing ? int(existing->displayOrder) : int(printers_.size());
    if (existing) {
        fields.name = existing->name;
        fields.paperWidth = int(existing->paperWidth);
        fields.autoPrint = existing->autoPrint;
        fields.selectedCategories = PreparationPrinterFormDialog::parseFilter(existing->categoryFilter);
        fields.systemPrinterUrl = existing->systemPrinterUrl;
    }
    try {
        fields.categories = CatalogueDataService(database()).loadCategories();
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Failed to read the product categories"), error);
        showError(QString::fromUtf8(error.what()));
        return;
    }
    std::sort(fields.categories.begin(), fields.categories.end());  // character-code order
    // The form opens once the system printers have arrived, so the page stays usable in between.
    // The handler works on its own copies of the fields and the row, and is mutable because it
    // adds the printers to that copy.
    whileAlive(this, services_.printers.getAvailablePrinters())
        .then([this, fields, existing](const std::vector<SystemPrinter>& printers) mutable {
            fields.systemPrinters = printers;
            // Two taps before the printers arrive lead here twice; the later answer replaces the
            // form of the earlier one.
            if (form_) form_->deleteLater();
            form_ = new PreparationPrinterFormDialog(fields, english_, this);
            form_->setAttribute(Qt::WA_DeleteOnClose);
            // The dialog's deletion on close is deferred to the event loop, so store can still
            // read the result through form_.
            connect(form_, &QDialog::accepted, this, [this, existing] { store(existing); });
            form_->open();
        });
}

// Turns the accepted form into an insert or an update, depending on whether the form was opened
// for a row. Without a form or a result it writes nothing.
void PreparationPrintersPage::store(const std::optional<db::PreparationPrinter>& existing)
{
    if (!form_ || !form_->result()) return;
    const PreparationPrinterFormResult result = *form_->result();
    // No chosen category is stored as null, which means all categories. Otherwise "Drinks" and
    // "Grill" become "Drinks,Grill", the text that addOrEdit hands to parseFilter when the row is
    // edited again.
    const std::optional<QString> filter =
        result.categories.isEmpty() ? std::nullopt : std::optional<QString>(result.categories.join(QLatin1Char(',')));
    // Capturing by reference is sound because writeThenLoad runs the function before it returns;
    // it must not be kept for later.
    writeThenLoad(QStringLiteral("Failed to save a preparation printer"), [&] {
        if (!existing) {
            auto row = db::PreparationPrintersCompanion::insert(QUuid::createUuid().toString(QUuid::WithoutBraces),
                                                                result.name);
            row.paperWidth = result.paperWidth;
            row.categoryFilter = filter;
            row.autoPrint = result.autoPrint;
            row.displayOrder = result.displayOrder;
            if (result.systemPrinterUrl) row.systemPrinterUrl = result.systemPrinterUrl;
            database().preparationPrinters().insert(row);
        } else {
            db::PreparationPrintersCompanion change;
            change.id = existing->id;
            change.name = result.name;
            change.paperWidth = result.paperWidth;
            change.categoryFilter = filter;
            change.autoPrint = result.autoPrint;
            change.displayOrder = result.displayOrder;
            // "Show print dialog" clears a stored printer rather than keeping it silently.
            change.systemPrinterUrl = result.systemPrinterUrl;
            change.updatedAt = sql::DateTime::currentDateTime();
            // Marks the row as changed since the last push, so the sync has to send it again.
            change.isPushed = false;
            database().preparationPrinters().updateByKey(change);
        }
    });
}

// The write runs at once on the calling thread and reports failure by throwing a std::exception.
// After a failure there is no reload, so the cards go on showing the rows as last read.
void PreparationPrintersPage::writeThenLoad(const QString& failure, const std::function<void()>& write)
{
    try {
        write();
    } catch (const std::exception& error) {
        AppLogger::e(failure, error);
        showError(QString::fromUtf8(error.what()));
        return;
    }
    load();
}

// Asks first and deletes from the answer's handler, so this method returns while the question is
// still open. A question left from an earlier call is replaced.
void PreparationPrintersPage::deletePrinter(const db::PreparationPrinter& printer)
{
    if (confirm_) confirm_->deleteLater();
    const QString question = english_ ? QStringLiteral("Delete printer \"%1\"?").arg(printer.name)
                                      : QStringLiteral("حذف الطابعة \"%1\"؟").arg(printer.name);
    confirm_ = new QMessageBox(QMessageBox::NoIcon, tr2("Delete", "حذف"), question, QMessageBox::NoButton, this);
    // The printer's name is typed text; as rich text, a name with tags in it would be formatted
    // instead of shown.
    confirm_->setTextFormat(Qt::PlainText);
    confirm_->setAttribute(Qt::WA_DeleteOnClose);
    // The way out is a quiet text action; only the answer that deletes is filled. Polished again as the
    // box took it, so the program's sheet reads the property.
    QPushButton* cancel = confirm_->addButton(tr2("Cancel", "إلغاء"), QMessageBox::RejectRole);
    cancel->setObjectName(QStringLiteral("cancelDelete"));
    cancel->setProperty("variant", QStringLiteral("text"));
    cancel->style()->unpolish(cancel);
    cancel->style()->polish(cancel);
    QPushButton* yes = confirm_->addButton(tr2("Delete", "حذف"), QMessageBox::AcceptRole);
    yes->setObjectName(QStringLiteral("confirmDelete"));
    // The handler runs after this call has ended, when the referenced row may be gone, so the id
    // is copied.
    const QString id = printer.id;
    connect(confirm_, &QMessageBox::buttonClicked, this, [this, yes, id](QAbstractButton* clicked) {
        if (clicked != yes) return;
        writeThenLoad(QStringLiteral("Failed to delete a preparation printer"), [&] {
            // An update, not a removal: the row stays, gets its deletion time and is marked for
            // the sync. One clock reading serves both times, so they are equal.
            db::PreparationPrintersCompanion change;
            change.id = id;
            const sql::DateTime now = sql::DateTime::currentDateTime();
            change.deletedAt = std::optional<sql::DateTime>(now);
            change.updatedAt = now;
            change.isPushed = false;
            database().preparationPrinters().updateByKey(change);
        });
    });
    confirm_->open();
}

// Prints a made-up ticket with this printer's width, filter and destination, so the stored
// settings are tried without a real order.
void PreparationPrintersPage::testPrint(const db::PreparationPrinter& printer)
{
    PreparationTicketLine line;
    line.productName = QStringLiteral("Sample item");
    line.quantity = 1;
    line.notes = QStringLiteral("Test note");
    PreparationTicketData ticket;
    ticket.orderId = QStringLiteral("TEST");
    ticket.tableName = QStringLiteral("Test table");
    ticket.date = QDateTime::currentDateTime();
    ticket.serverName = QStringLiteral("Server");
    ticket.lines = {line};
    // The sample line has no category: a filtered printer would print nothing.
    std::vector<PreparationTicketLine> lines =
        PreparationTicketService::filterLinesByCategory(ticket.lines, printer.categoryFilter);
    if (lines.empty()) lines = ticket.lines;
    // The failure handler can run after the page has closed. It holds a guarded pointer, so the
    // failure is still logged while the message and the signal are skipped.
    QPointer<PreparationPrintersPage> self = this;
    const auto failed = [self](const QString& why) {
        AppLogger::e(QStringLiteral("Test print failed"), why);
        if (!self) return;
        EnhancedSnackBar::showError(self, self->tr2("Test print failed: ", "فشلت الطباعة التجريبية: ") + why);
        emit self->testPrintFinished(false);
    };
    QByteArray pdf;
    // The PDF is built here, before any future exists, so its exceptions need their own catch;
    // both ways of failing end in the same handler.
    try {
        pdf = PreparationTicketService::buildPdf(ticket, lines, int(printer.paperWidth));
    } catch (const std::exception& error) {
        failed(QString::fromUtf8(error.what()));
        return;
    }
    // The job name becomes the print dialog's proposed file name: the printer's name is made safe as for orders.
    const QString job = PreparationTicketService::jobName(QStringLiteral("test"), printer.name);
    // A failed print skips the first continuation and reaches onFailed, so the success signal is
    // not sent for it.
    whileAlive(this, PreparationTicketService::printPdf(pdf, job, printer.systemPrinterUrl))
        .then([this] { emit testPrintFinished(true); })
        .onFailed([failed](const std::exception& error) { failed(QString::fromUtf8(error.what())); });
}

}  // namespace orvo

#include "moc_preparation_printers_page.cpp"
