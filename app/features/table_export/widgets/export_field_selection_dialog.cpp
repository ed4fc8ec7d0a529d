/*
 * Keeps the picked columns as a set of keys, selection_, and redraws the checkboxes and buttons
 * from it after each change. The constructor loads the stored choice first, then builds the
 * widgets, then renders, because render() needs both the set and the widgets. Clicks only edit the
 * set and call render() again. The set contains the required keys at all times, and confirm()
 * stores it before the dialog is accepted.
 */
#include "app/features/table_export/widgets/export_field_selection_dialog.h"

#include "app/features/table_export/widgets/readable_text.h"

#include "app/core/app_logger.h"
#include "app/features/table_export/services/export_preferences_service.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace orvo {

ExportFieldSelectionDialog::ExportFieldSelectionDialog(QWidget* parent, std::vector<FieldGroup> groups,
                                                       QSet<QString> required, const QString& title, bool arabic)
    : QDialog(parent), groups_(std::move(groups)), required_(std::move(required)), arabic_(arabic)
{
    setObjectName(QStringLiteral("exportFieldSelectionDialog"));
    setWindowTitle(title);
    setModal(true);
    setLayoutDirection(arabic ? Qt::RightToLeft : Qt::LeftToRight);
    loadPreferences();
    buildContent();
    render();
    resize(460, 560);
}

// Looks the lower-cased title up among the names of each entry, matching whole names only.
// "Product Metadata" becomes "product metadata", matches the fourth entry and gives "Metadata" or
// its Arabic text. A title that matches no entry comes back unchanged in either language, so a new
// group needs an entry here to be translated.
QString ExportFieldSelectionDialog::groupTitle(const QString& title, bool arabic)
{
    static const struct {
        QStringList names;
        const char* english;
        const char* arabic;
    } kTitles[] = {
        {{"basic information", "basic info"}, "Basic Information", "المعلومات الأساسية"},
        {{"stock"}, "Stock", "المخزون"},
        {{"pricing"}, "Pricing", "التسعير"},
        {{"metadata", "product metadata"}, "Metadata", "البيانات الوصفية"},
        {{"vendor"}, "Vendor", "المورد"},
        {{"timestamps"}, "Timestamps", "الطوابع الزمنية"},
        {{"custom fields"}, "Custom Fields", "حقول مخصصة"},
    };
    for (const auto& t : kTitles)
        if (t.names.contains(title.toLower())) return QString::fromUtf8(arabic ? t.arabic : t.english);
    return title;
}

QSet<QString> ExportFieldSelectionDialog::allFieldKeys() const
{
    QSet<QString> keys;
    for (const FieldGroup& g : groups_)
        for (const FieldInfo& f : g.fields) keys.insert(f.key);
    return keys;
}

void ExportFieldSelectionDialog::loadPreferences()
{
    // The store is a local file read at once, so there is no loading state to show.
    QSet<QString> stored = ExportPreferencesService::loadSelectedFields();
    // An empty stored set counts as no choice and becomes all columns.
    if (stored.isEmpty()) stored = allFieldKeys();
    // The union starts the rule the rest of the class relies on: selection_ contains required_.
    // With "name" stored and "id" required, the picker opens with both, even though the stored
    // choice lacks "id".
    selection_ = stored | required_;
}

void ExportFieldSelectionDialog::buildContent()
{
    auto* column = new QVBoxLayout(this);
    auto* heading = new QLabel(windowTitle(), this);
    heading->setObjectName(QStringLiteral("fieldsTitle"));
    heading->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: 600;"));
    column->addWidget(heading);
    auto* bar = new QHBoxLayout;
    selectAll_ = new QPushButton(arabic_ ? QStringLiteral("تحديد الكل") : QStringLiteral("Select All"), this);
    selectAll_->setObjectName(QStringLiteral("selectAll"));
    deselectAll_ = new QPushButton(arabic_ ? QStringLiteral("إلغاء تحديد الكل") : QStringLiteral("Deselect All"), this);
    deselectAll_->setObjectName(QStringLiteral("deselectAll"));
    bar->addWidget(selectAll_);
    bar->addStretch(1);
    bar->addWidget(deselectAll_);
    column->addLayout(bar);
    // The program's divider in the theme's colour (the toolkit's line is black).
    auto* line = new QFrame(this);
    line->setObjectName(QStringLiteral("fieldsDivider"));
    line->setProperty("role", QStringLiteral("divider"));
    line->setFixedHeight(1);
    column->addWidget(line);
    auto* scroll = new QScrollArea(this);
    // The list follows the width of the viewport, which matters because there is no horizontal bar
    // to reach anything beyond it.
    scroll->setWidgetResizable(true);
    // The rows are short labels: only the vertical bar is ever needed.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* list = new QWidget(scroll);
    auto* rows = new QVBoxLayout(list);
    for (const FieldGroup& g : groups_) {
        auto* heading = new QLabel(groupTitle(g.title, arabic_), list);
        heading->setObjectName(QStringLiteral("groupTitle"));
        heading->setStyleSheet(QStringLiteral("font-weight: 700; margin-top: 8px;"));
        rows->addWidget(heading);
        for (const FieldInfo& f : g.fields) {
            const bool required = required_.contains(f.key);
            auto* line = new QHBoxLayout;
            line->setSpacing(2);
            auto* box = new QCheckBox(f.label, list);
            box->setObjectName(f.key);
            // A required box cannot be clicked; toggleField() refuses its key as well, so the rule
            // does not rest on the widget alone.
            box->setEnabled(!required);
            line->addWidget(box);
            if (required) {
                // The mark stays in the error colour although its box is disabled.
                auto* mark = new QLabel(QStringLiteral("*"), list);
                mark->setObjectName(QStringLiteral("requiredMark_") + f.key);
                mark->setStyleSheet(QStringLiteral("color: %1; font-weight: 700;")
                                        .arg(readableOnDialog(AppTheme::current().scheme.error)));
                line->addWidget(mark);
            }
            line->addStretch(1);
            rows->addLayout(line);
            // Uses clicked, which only a user's click or click() emits. render() calls setChecked,
            // which emits toggled, so listening to that signal would send each redraw back into
            // toggleField(). The key is copied into the lambda.
            connect(box, &QCheckBox::clicked, this, [this, key = f.key] { toggleField(key); });
            // render() goes through this list to find the box of each key, so a box left out of it
            // would never follow selection_.
            boxes_.append({f.key, box});
            if (!f.description.isEmpty()) {
                auto* note = new QLabel(f.description, list);
                note->setStyleSheet(QStringLiteral("color: %1; font-size: 11px; margin-left: 24px;").arg(mutedTextColor()));
                rows->addWidget(note);
            }
        }
    }
    // Takes up the spare height, so a short list stays at the top instead of spreading over the
    // scroll area.
    rows->addStretch(1);
    scroll->setWidget(list);
    column->addWidget(scroll, 1);
    auto* actions = new QHBoxLayout;
    actions->addStretch(1);
    auto* cancel = new QPushButton(arabic_ ? QStringLiteral("إلغاء") : QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("fieldsCancel"));
    // A text button beside the filled export, as the program's other dialogs.
    cancel->setProperty("variant", QStringLiteral("text"));
    export_ = new QPushButton(arabic_ ? QStringLiteral("تصدير الحقول المحددة") : QStringLiteral("Export Selected Fields"), this);
    export_->setObjectName(QStringLiteral("fieldsExport"));
    actions->addWidget(cancel);
    actions->addWidget(export_);
    column->addLayout(actions);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(export_, &QPushButton::clicked, this, [this] { confirm(); });
    connect(selectAll_, &QPushButton::clicked, this, [this] {
        // Replaces the set instead of adding to it. The union with required_ keeps a required key
        // selected even if no group lists it.
        selection_ = allFieldKeys() | required_;
        render();
    });
    connect(deselectAll_, &QPushButton::clicked, this, [this] {
        selection_ = required_;
        render();
    });
}

// Carries selection_ over to the widgets and never the other way round. Any code that changes
// selection_ has to call this afterwards, or the ticks and the buttons go stale.
void ExportFieldSelectionDialog::render()
{
    for (const auto& [key, box] : boxes_) {
        box->setChecked(selection_.contains(key));
        QFont font = box->font();
        font.setWeight(box->isChecked() ? QFont::Medium : QFont::Normal);
        box->setFont(font);
    }
    // Enabled while at least one listed key is unselected: with a, b and c listed and a and b
    // selected, c is left over. subtract works on the temporary set, so nothing stored changes.
    selectAll_->setEnabled(!allFieldKeys().subtract(selection_).isEmpty());
    // Comparing sizes is enough because selection_ contains required_: a larger set must hold
    // something optional. With 2 required keys, a selection of 2 disables the button and one of 3
    // enables it.
    deselectAll_->setEnabled(selection_.size() > required_.size());
    // Can only be empty when nothing is required. An empty set must not be stored either, since
    // loadPreferences() would read it back as all columns.
    export_->setEnabled(!selection_.isEmpty());
}

void ExportFieldSelectionDialog::toggleField(const QString& key)
{
    if (required_.contains(key)) return;
    if (selection_.contains(key)) selection_.remove(key);
    else selection_.insert(key);
    render();
}

// Saves before accepting, so an accepted result means the save call returned without throwing.
void ExportFieldSelectionDialog::confirm()
{
    try {
        ExportPreferencesService::saveSelectedFields(selection_);
    } catch (const std::exception& error) {
        // The picker stays open: nothing is exported with a choice that was not kept.
        AppLogger::e(QStringLiteral("Error saving export preferences"), error);
        return;
    }
    accept();
}

// Returns at once; open() shows the dialog window modal and `chosen` is called later, when it
// finishes. It gets the selected keys after an export and nothing after a cancel. A null `context`
// gives a dialog without a parent.
void showExportFieldSelectionDialog(QWidget* context, std::vector<FieldGroup> groups, QSet<QString> required,
                                    const QString& title, bool arabic,
                                    std::function<void(std::optional<QSet<QString>>)> chosen)
{
    auto* dialog = new ExportFieldSelectionDialog(context ? context->window() : nullptr, std::move(groups),
                                                  std::move(required), title, arabic);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Reading the selection here works because WA_DeleteOnClose deletes through the event loop,
    // after the finished handlers have run.
    QObject::connect(dialog, &QDialog::finished, dialog, [dialog, chosen = std::move(chosen)](int result) {
        chosen(result == QDialog::Accepted ? std::optional<QSet<QString>>(dialog->selection()) : std::nullopt);
    });
    dialog->open();
}

}  // namespace orvo
