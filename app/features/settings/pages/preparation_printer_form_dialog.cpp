/*
 * Builds the form for one printer from a set of given fields and turns what the user chose into a
 * result. The constructor lays out the column from top to bottom, and buildCategories() and
 * buildPrinterChoice() add their parts to it. Category ticks and the paper width go into selected_
 * and paperWidth_ at the click, while the other inputs are read from their widgets only in
 * submit(). For the categories selected_ is the truth, and syncCategoryBoxes() redraws the boxes
 * from it. submit() fills result_ before it closes the dialog, so a cancelled form has no result.
 */
#include "app/features/settings/pages/preparation_printer_form_dialog.h"

#include "app/features/settings/widgets/settings_page_layout.h"
#include "app/theme/app_theme.h"
#include "app/widgets/literal_text.h"
#include "app/widgets/text_look.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>

namespace orvo {

namespace {
// A category box's own name: its text doubles each "&" to show it.
constexpr char kCategory[] = "category";

QLabel* formLabel(const QString& text, QWidget* parent)
{
    auto* label = makeWrappedText(text, 13, QFont::DemiBold, AppTheme::current().scheme.onSurface, parent);
    return label;
}
}  // namespace

// Splits a comma-joined filter into distinct trimmed names in their first order: "Bar, Grill,,Bar"
// gives "Bar" and "Grill". Names compare with case, so "bar" would stay beside "Bar". No filter
// gives an empty list, which this form treats as all categories.
QStringList PreparationPrinterFormDialog::parseFilter(const std::optional<QString>& filter)
{
    QStringList names;
    if (!filter) return names;
    for (const QString& part : filter->split(QLatin1Char(','))) {
        const QString name = part.trimmed();
        if (!name.isEmpty() && !names.contains(name)) names.append(name);
    }
    return names;
}

// Reads fields only while it runs and copies what it needs later, so the caller's object may go
// away afterwards. english_ is set in the initializer list because tr2() needs it from the window
// title on.
PreparationPrinterFormDialog::PreparationPrinterFormDialog(const Fields& fields, bool english, QWidget* parent)
    : QDialog(parent), english_(english), selected_(fields.selectedCategories), paperWidth_(fields.paperWidth)
{
    setObjectName(QStringLiteral("preparationPrinterForm"));
    setLayoutDirection(english ? Qt::LeftToRight : Qt::RightToLeft);
    setWindowTitle(fields.isNew ? tr2("Add printer", "إضافة طابعة") : tr2("Edit printer", "تعديل الطابعة"));
    setFixedWidth(400);
    auto* outer = new QVBoxLayout(this);
    auto* title = makeHeading(windowTitle(), 18, this);
    outer->addWidget(title);
    const ScrollingColumn area = makeScrollingColumn(this);
    QScrollArea* scroll = area.scroll;
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Limits the scrolling part to 60 percent of the usable screen height, for example 600 of
    // 1000, so that Save and Cancel below it stay in view. Without a screen it falls back to 480.
    scroll->setMaximumHeight(screen ? int(screen->availableGeometry().height() * 0.6) : 480);
    QWidget* content = area.body;
    QVBoxLayout* column = area.column;
    // The fields stand on the dialog's own surface, not on the page colour the theme gives scroll areas.
    content->setObjectName(QStringLiteral("printerFormBody"));
    scroll->setObjectName(QStringLiteral("printerFormScroll"));
    scroll->setStyleSheet(
        QStringLiteral("QScrollArea#printerFormScroll, QWidget#printerFormBody { background: transparent; }"));
    // The viewport is a widget of its own between the scroll area and the body, and the style
    // sheet above does not name it, so its background is switched off separately.
    scroll->viewport()->setAutoFillBackground(false);
    name_ = new QLineEdit(fields.name, content);
    name_->setObjectName(QStringLiteral("printerNameField"));
    name_->setPlaceholderText(tr2("Printer name", "اسم الطابعة"));
    column->addWidget(formLabel(tr2("Printer name", "اسم الطابعة"), content));
    column->addWidget(name_);
    column->addWidget(formLabel(tr2("Paper width", "عرض الورق"), content));
    auto* widths = new QHBoxLayout;
    for (const int width : {58, 80}) {
        // A left-to-right mark first makes the number and its unit one
        // left-to-right run: on an Arabic page "58 mm" read "mm 58".
        auto* button = new QRadioButton(QStringLiteral("\u200E%1 mm").arg(width), content);
        // A stored width other than 58 or 80 ticks neither button. paperWidth_ then keeps that
        // value, and submit() returns it unless the user clicks one.
        button->setChecked(paperWidth_ == width);
        // paperButton() finds the button by this number, as the text holds an invisible mark and a
        // unit.
        button->setProperty("paperWidthMm", width);
        connect(button, &QRadioButton::clicked, this, [this, width] { paperWidth_ = width; });
        paperButtons_.append(button);
        widths->addWidget(button);
    }
    widths->addStretch(1);
    column->addLayout(widths);
    buildCategories(column, fields);
    column->addWidget(formLabel(tr2("Display order", "ترتيب العرض"), content));
    order_ = new QLineEdit(QString::number(fields.displayOrder), content);
    order_->setObjectName(QStringLiteral("displayOrderField"));
    // Only a hint for on-screen keyboards. It does not keep other text out, so submit() still has
    // to cope with it.
    order_->setInputMethodHints(Qt::ImhDigitsOnly);
    column->addWidget(order_);
    autoPrint_ = new QCheckBox(tr2("Auto-print on new order", "طباعة تلقائية عند طلب جديد"), content);
    autoPrint_->setChecked(fields.autoPrint);
    column->addWidget(autoPrint_);
    buildPrinterChoice(column, fields);
    outer->addWidget(scroll, 1);
    auto* actions = new QHBoxLayout;
    actions->addStretch(1);
    cancel_ = new QPushButton(tr2("Cancel", "إلغاء"), this);
    cancel_->setProperty("variant", QStringLiteral("text"));
    save_ = new QPushButton(tr2("Save", "حفظ"), this);
    // Lets the Enter key in a text field press Save.
    save_->setDefault(true);
    actions->addWidget(cancel_);
    actions->addWidget(save_);
    outer->addLayout(actions);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    // Save goes to submit() and not straight to accept(), because a blank name must keep the
    // dialog open.
    connect(save_, &QPushButton::clicked, this, &PreparationPrinterFormDialog::submit);
    name_->setFocus();
}

QString PreparationPrinterFormDialog::tr2(const char* english, const char* arabic) const
{
    return QString::fromUtf8(english_ ? english : arabic);
}

// Adds the "all" box, one box for each category that can be stored, and a note naming the rest. A
// selected name that has no box stays in selected_, and so in the result, until "All categories"
// is ticked.
void PreparationPrinterFormDialog::buildCategories(QVBoxLayout* column, const Fields& fields)
{
    QWidget* content = column->parentWidget();
    column->addWidget(formLabel(tr2("Category filter", "تصفية الفئة"), content));
    all_ = new QCheckBox(tr2("All categories", "جميع الفئات"), content);
    // Uses clicked, which setChecked() does not emit, so the sync below cannot call this again.
    // Unticking the box while nothing is selected makes the sync tick it again, since an empty
    // selection means all.
    connect(all_, &QCheckBox::clicked, this, [this](bool ticked) {
        if (ticked) selected_.clear();  // unticking alone changes nothing
        syncCategoryBoxes();
    });
    column->addWidget(all_);
    QStringList offered;
    QStringList withComma;
    // A name such as "Hot, Cold" would come back from parseFilter() as two categories, "Hot" and
    // "Cold".
    for (const QString& name : fields.categories) (name.contains(QLatin1Char(',')) ? withComma : offered).append(name);
    if (offered.isEmpty() && withComma.isEmpty()) {
        column->addWidget(new QLabel(QStringLiteral("No product categories in inventory yet."), content));
    } else {
        auto* scroll = new QScrollArea(content);
        scroll->setFixedHeight(200);
        scroll->setWidgetResizable(true);
        auto* list = new QWidget(scroll);
        auto* rows = new QVBoxLayout(list);
        for (const QString& name : offered) {
            auto* box = new QCheckBox(literalAmpersands(name), list);
            box->setObjectName(QStringLiteral("categoryBox"));
            box->setProperty(kCategory, name);
            // Appending on a tick keeps the order of choosing. Unticking the last chosen category
            // empties the list, and the sync then ticks "All categories".
            connect(box, &QCheckBox::clicked, this, [this, name](bool ticked) {
                if (ticked && !selected_.contains(name)) selected_.append(name);
                if (!ticked) selected_.removeAll(name);
                syncCategoryBoxes();
            });
            categoryBoxes_.append(box);
            rows->addWidget(box);
        }
        rows->addStretch(1);
        scroll->setWidget(list);
        column->addWidget(scroll);
    }
    if (!withComma.isEmpty()) {
        // The filter is stored comma-joined for the ticket service and other devices.
        auto* note = new QLabel(tr2("Categories with a comma in their name cannot be chosen: ",
                                    "لا يمكن اختيار الفئات التي يحتوي اسمها على فاصلة: ") +
                                    withComma.join(QStringLiteral("; ")),
                                content);
        note->setObjectName(QStringLiteral("commaCategoriesNote"));
        // Category names are user text; as plain text, characters such as "<" show as typed and
        // are not read as markup.
        note->setTextFormat(Qt::PlainText);
        note->setWordWrap(true);
        TextLook::apply(note, 12, QFont::Normal, AppTheme::current().colors.textSecondary);
        column->addWidget(note);
    }
    // The boxes were created unticked, so this first sync shows the stored selection. It needs
    // all_ and the filled categoryBoxes_.
    syncCategoryBoxes();
}

// Each entry carries its printer's URL as data. The first entry carries an empty string, which
// submit() turns into no URL.
void PreparationPrinterFormDialog::buildPrinterChoice(QVBoxLayout* column, const Fields& fields)
{
    QWidget* content = column->parentWidget();
    column->addWidget(formLabel(tr2("Print to", "الطباعة إلى"), content));
    printer_ = new QComboBox(content);
    printer_->setObjectName(QStringLiteral("systemPrinterBox"));
    printer_->addItem(tr2("Show print dialog", "عرض نافذة الطباعة"), QString());
    // Starting as true when no URL is stored also guards the code below: the || in the loop and
    // the test after it then never read the empty optional.
    bool found = !fields.systemPrinterUrl || fields.systemPrinterUrl->trimmed().isEmpty();
    for (const SystemPrinter& p : fields.systemPrinters) {
        printer_->addItem(p.name, p.url);
        found = found || p.url == *fields.systemPrinterUrl;
    }
    if (!found) {
        // Kept as stored until the user picks another: the printer may be back later.
        printer_->addItem(tr2("Not available: ", "غير متوفرة: ") + *fields.systemPrinterUrl, *fields.systemPrinterUrl);
    }
    // findData() gives -1 for a URL that is not in the list, such as a stored text of blanks;
    // max() turns that into entry 0, the print dialog.
    if (fields.systemPrinterUrl) printer_->setCurrentIndex(std::max(0, printer_->findData(*fields.systemPrinterUrl)));
    column->addWidget(printer_);
    if (fields.systemPrinters.empty()) {
        column->addWidget(new QLabel(tr2("No system printers found", "لم يتم العثور على طابعات في النظام"), content));
    }
}

// Looks for the exact category name and returns null when no box exists, which includes names with
// a comma.
QCheckBox* PreparationPrinterFormDialog::categoryBox(const QString& name) const
{
    for (QCheckBox* box : categoryBoxes_) {
        if (box->property(kCategory).toString() == name) return box;
    }
    return nullptr;
}

QRadioButton* PreparationPrinterFormDialog::paperButton(int width) const
{
    for (QRadioButton* button : paperButtons_) {
        if (button->property("paperWidthMm").toInt() == width) return button;
    }
    return nullptr;
}

// Works in one direction, from selected_ to the boxes, so it must follow every change to
// selected_.
void PreparationPrinterFormDialog::syncCategoryBoxes()
{
    all_->setChecked(selected_.isEmpty());
    for (QCheckBox* box : categoryBoxes_) box->setChecked(selected_.contains(box->property(kCategory).toString()));
}

// Returns without closing when the trimmed name is empty, so a result never has a blank name.
void PreparationPrinterFormDialog::submit()
{
    const QString name = name_->text().trimmed();
    if (name.isEmpty()) return;
    PreparationPrinterFormResult result;
    result.name = name;
    result.paperWidth = paperWidth_;
    result.autoPrint = autoPrint_->isChecked();
    bool ok = false;
    const int order = order_->text().trimmed().toInt(&ok);
    // Text that is no whole number in int range counts as 0: "12" gives 12, while "", "1.5" and
    // "99999999999" give 0.
    result.displayOrder = ok ? order : 0;
    result.categories = selected_;
    const QString url = printer_->currentData().toString().trimmed();
    if (!url.isEmpty()) result.systemPrinterUrl = url;
    // Must be set before accept(), whose signals run connected handlers at once, and those may
    // read result().
    result_ = result;
    accept();
}

}  // namespace orvo

#include "moc_preparation_printer_form_dialog.cpp"
