/*
 * Lets the user pair each field of an import with a column of the file. The constructor starts
 * from a guessed mapping and builds one drop-down per field; a pick goes through choose, which
 * changes `mapping_` and has showChoice bring the drop-down in line with it. Import is held back
 * while a required field has no column, and after acceptance the caller takes the mapping from
 * choice. `mapping_` is the one source of truth, from field key to header text, and the drop-downs
 * only display it.
 */
#include "app/features/table_export/widgets/column_mapping_dialog.h"

#include "app/features/table_export/widgets/readable_text.h"
#include "app/theme/app_theme.h"
#include "app/widgets/material_icons.h"

#include <QColor>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace orvo {

namespace {

// The Arabic labels of the fields of both kinds; the English ones come with the fields.
const char* arabicLabel(ImportKind kind, const QString& key)
{
    // A null label means the field does not belong to that kind; labelOf then falls back on the
    // field's own label.
    struct Label {
        const char* key;
        const char* contact;
        const char* product;
    };
    // The star of a required field is part of the text here, so a change to which fields are
    // required has to be made in these labels too.
    static const Label labels[] = {
        {"name", "اسم جهة الاتصال *", "اسم المنتج *"},
        {"username", "اسم المستخدم", nullptr},
        {"phonenumber", "رقم الهاتف", nullptr},
        {"address", "العنوان", nullptr},
        {"type", "النوع", nullptr},
        {"businesstype", "نوع النشاط", nullptr},
        {"email", "البريد الإلكتروني", nullptr},
        {"company", "الشركة", nullptr},
        {"position", "المنصب", nullptr},
        {"avatar_base64", "الصورة الرمزية", nullptr},
        {"barcode", nullptr, "الباركود *"},
        {"qrcode", nullptr, "رمز QR"},
        {"price", nullptr, "السعر"},
        {"cost", nullptr, "التكلفة"},
        {"stockqty", nullptr, "كمية المخزون"},
        {"image_base64", nullptr, "الصورة"},
        {"category", nullptr, "الفئة"},
        {"isactive", nullptr, "نشط"},
        {"id", "المعرّف", "المعرّف"},
    };
    for (const Label& l : labels)
        if (key == QLatin1String(l.key)) return kind == ImportKind::contacts ? l.contact : l.product;
    return nullptr;
}

}  // namespace

ColumnMappingDialog::ColumnMappingDialog(QWidget* parent, ImportKind kind, QStringList headers, bool arabic)
    : QDialog(parent), kind_(kind), fields_(ColumnMapping::fields(kind)), headers_(std::move(headers)), arabic_(arabic)
{
    setObjectName(QStringLiteral("columnMappingDialog"));
    // Child widgets inherit the direction, so the rows and buttons are mirrored for Arabic without
    // further code.
    setLayoutDirection(arabic ? Qt::RightToLeft : Qt::LeftToRight);
    setWindowTitle(!arabic                         ? ColumnMapping::title(kind)
                   : kind == ImportKind::contacts ? QString::fromUtf8("ربط أعمدة CSV بحقول جهات الاتصال")
                                                  : QString::fromUtf8("ربط أعمدة CSV بحقول المنتجات"));
    setModal(true);
    // Has to come before the fields are built, as each drop-down shows its preselected column at
    // once.
    mapping_ = ColumnMapping::preselect(headers_, fields_);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 16);
    column->setSpacing(10);
    auto* title = new QLabel(windowTitle(), this);
    title->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: 600;"));
    column->addWidget(title);
    auto* line = new QLabel(tr2("Map each CSV column to a database field. Fields marked with * are required.",
                                "اربط كل عمود في CSV بحقل في قاعدة البيانات. الحقول المعلَّمة بـ * مطلوبة."),
                            this);
    line->setWordWrap(true);
    line->setStyleSheet(QStringLiteral("color: %1;").arg(mutedTextColor()));
    column->addWidget(line);

    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* list = new QWidget(scroll);
    auto* rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 0, 0, 0);
    for (const ImportField& field : fields_) rows->addWidget(buildField(field, list));
    // Takes up the spare height, so a short list stays at the top instead of its boxes being
    // stretched.
    rows->addStretch(1);
    scroll->setWidget(list);
    column->addWidget(scroll, 1);

    // Made after the fields, so buildField may call showChoice but not choose, which reads this
    // label.
    error_ = new QLabel(this);
    error_->setObjectName(QStringLiteral("mappingError"));
    error_->setWordWrap(true);
    error_->setStyleSheet(QStringLiteral("background: #FEE2E2; color: #B91C1C; border-radius: 6px; padding: 8px;"));
    error_->hide();
    column->addWidget(error_);

    auto* actions = new QHBoxLayout;
    actions->addStretch(1);
    auto* cancel = new QPushButton(tr2("Cancel", "إلغاء"), this);
    cancel->setObjectName(QStringLiteral("mappingCancel"));
    // A text button beside the filled Import, as the program's other dialogs.
    cancel->setProperty("variant", QStringLiteral("text"));
    auto* import = new QPushButton(tr2("Import", "استيراد"), this);
    import->setObjectName(QStringLiteral("mappingImport"));
    import->setDefault(true);
    actions->addWidget(cancel);
    actions->addWidget(import);
    column->addLayout(actions);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Goes through the check rather than straight to accept, unlike Cancel, which closes at once.
    connect(import, &QPushButton::clicked, this, [this] { tryImport(); });
    resize(480, 600);
}

QWidget* ColumnMappingDialog::buildField(const ImportField& field, QWidget* parent)
{
    // One outlined box per field, its label over its drop-down list.
    auto* box = new QFrame(parent);
    box->setObjectName(QStringLiteral("mappingField"));
    // Chosen by object name to keep the border on the box alone: a QLabel is a QFrame too, and a
    // rule for the type would outline the labels inside.
    box->setStyleSheet(QStringLiteral("#mappingField { border: 1px solid %1; border-radius: 8px; }")
                           .arg(appColors().border.name()));
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(12, 10, 12, 10);
    layout->setSpacing(4);
    auto* heading = new QHBoxLayout;
    heading->setSpacing(6);
    auto* label = new QLabel(labelOf(field), box);
    label->setObjectName(field.required ? QStringLiteral("requiredLabel") : QStringLiteral("fieldLabel"));
    const QString requiredColour = readableOnDialog(QColor(0x25, 0x63, 0xEB));
    label->setStyleSheet(field.required ? QStringLiteral("color: %1; font-weight: 600;").arg(requiredColour)
                                        : QStringLiteral("font-weight: 600;"));
    heading->addWidget(label);
    if (field.required) {
        auto* lock = new QLabel(box);
        lock->setObjectName(QStringLiteral("requiredLock"));
        lock->setPixmap(MaterialIcons::pixmap(MaterialIcons::lock, QColor(requiredColour), 14, devicePixelRatioF()));
        heading->addWidget(lock);
    }
    heading->addStretch(1);
    layout->addLayout(heading);
    auto* combo = new QComboBox(box);
    combo->setObjectName(QStringLiteral("field_") + field.key);
    combo->setPlaceholderText(tr2("Select CSV column...", "اختر عمود CSV..."));
    // Takes entry 0, so the header at position i is entry i + 1. With headers "Name" and "Phone",
    // picking entry 2 reads headers_[1], "Phone".
    combo->addItem(tr2("Skip this field", "تخطَّ هذا الحقل"));
    combo->setItemData(0, QColor(0x6B, 0x72, 0x80), Qt::ForegroundRole);
    for (const QString& header : headers_) combo->addItem(header);
    layout->addWidget(combo);
    // Stored before showChoice, which finds the drop-down through this map.
    boxes_.insert(field.key, combo);
    showChoice(field.key);
    // `activated` comes only from the user's own pick, not from setCurrentIndex, so showChoice
    // cannot call back into choose. The key is copied into the lambda, as it runs long after
    // `field` has gone out of use here.
    connect(combo, &QComboBox::activated, this, [this, key = field.key](int index) {
        choose(key, index <= 0 ? QString() : headers_.value(index - 1));
    });
    return box;
}

void ColumnMappingDialog::showChoice(const QString& key)
{
    QComboBox* combo = boxes_.value(key);
    if (!combo) return;
    const QString header = mapping_.value(key);
    // Equal headers read the first column, so the first entry stands for them.
    const qsizetype column = header.isEmpty() ? -1 : headers_.indexOf(header);
    // Index -1 brings up the placeholder, so a field that is skipped looks the same as one never
    // mapped, rather than showing the skip entry.
    combo->setCurrentIndex(column < 0 ? -1 : static_cast<int>(column) + 1);
}

// An empty header removes the key, so a skipped field is absent from the mapping instead of being
// stored with an empty value.
void ColumnMappingDialog::choose(const QString& key, const QString& header)
{
    if (header.isEmpty()) mapping_.remove(key);
    else mapping_.insert(key, header);
    showChoice(key);
    // The message is refreshed only once a failed Import has shown it: it shrinks as fields are
    // mapped and hides when none is missing, but picking a column never brings it up.
    if (error_->isVisible()) {
        const QString message = missingMessage();
        error_->setText(message);
        error_->setVisible(!message.isEmpty());
    }
}

// Both texts are read as UTF-8, which the Arabic literals need.
QString ColumnMappingDialog::tr2(const char* english, const char* arabic) const
{
    return QString::fromUtf8(arabic_ ? arabic : english);
}

QString ColumnMappingDialog::labelOf(const ImportField& field) const
{
    const char* arabic = arabic_ ? arabicLabel(kind_, field.key) : nullptr;
    return arabic ? QString::fromUtf8(arabic) : field.label;
}

// Empty when each required field has a column, which is what tryImport takes as leave to go on.
// The Arabic text is put together here because its labels are known only to this dialog.
QString ColumnMappingDialog::missingMessage() const
{
    if (!arabic_) return ColumnMapping::missingMessage(mapping_, fields_);
    QStringList labels;
    for (const ImportField& field : fields_)
        if (field.required && mapping_.value(field.key).isEmpty()) labels << labelOf(field);
    return labels.isEmpty() ? QString()
                            : QString::fromUtf8("يرجى ربط كل الحقول المطلوبة: ") + labels.join(QStringLiteral("، "));
}

// With a field missing the dialog stays open and keeps the choices made so far.
void ColumnMappingDialog::tryImport()
{
    const QString message = missingMessage();
    if (message.isEmpty()) {
        accept();
        return;
    }
    error_->setText(message);
    error_->show();
}

// The picks change `mapping_` at once, even if the dialog is cancelled later, so the result is
// checked before the mapping is given out.
std::optional<ColumnMapping::Mapping> ColumnMappingDialog::choice() const
{
    if (result() != QDialog::Accepted) return std::nullopt;
    return mapping_;
}

}  // namespace orvo
