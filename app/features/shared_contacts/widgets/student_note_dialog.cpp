/*
 * Edits a copy of a note draft in a form that the constructor builds once, while refreshList()
 * discards and rebuilds the attachment rows after files are added or one is removed. The names,
 * contents and types in draft_ belong together by index, so code that adds or removes an
 * attachment must touch all three. The note text lives in the editor until draft() reads it. Save
 * leads to trySave() and not straight to accept(), so a blank note leaves the dialog open with its
 * message.
 */
#include "app/features/shared_contacts/widgets/student_note_dialog.h"

#include "app/features/shared_contacts/widgets/contact_formats.h"
#include "app/features/shared_contacts/widgets/contact_text.h"
#include "app/theme/app_theme.h"
#include "app/widgets/enhanced_snack_bar.h"
#include "app/widgets/material_icons.h"

#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace orvo {

namespace {

QString tooLarge(bool image, const QString& name)
{
    return image ? contactText("Image exceeds 10MB limit", "الصورة تتجاوز حد 10 ميجابايت")
                 : contactText("File \"%1\" exceeds 10MB limit and will be skipped",
                               "الملف \"%1\" يتجاوز حد 10 ميجابايت وسيتم تخطيه")
                       .arg(name);
}

}  // namespace

StudentNoteDialog::StudentNoteDialog(const QString& title, const NoteDraft& initial, QWidget* parent)
    : QDialog(parent), draft_(initial)
{
    setWindowTitle(title);
    setObjectName(QStringLiteral("studentNoteDialog"));
    setMinimumWidth(460);
    // Names and contents pair by position: names without contents start no
    // attachment (the list would otherwise read past the contents).
    const qsizetype paired = std::min(draft_.names.size(), draft_.data.size());
    draft_.names.resize(paired);
    draft_.data.resize(paired);
    // Surplus types are cut and missing ones filled in, so an index valid in one list is valid in
    // all three from here on. With 3 names, 2 contents and 1 type, two attachments remain and the
    // second becomes application/octet-stream.
    draft_.types.resize(std::min(draft_.types.size(), paired));
    while (draft_.types.size() < paired) draft_.types << QStringLiteral("application/octet-stream");
    auto* layout = new QVBoxLayout(this);
    auto* heading = new QLabel(title, this);
    heading->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: 600;"));
    layout->addWidget(heading);
    layout->addWidget(new QLabel(contactText("Note", "ملاحظة"), this));
    text_ = new QPlainTextEdit(initial.note, this);
    text_->setObjectName(QStringLiteral("noteText"));
    text_->setPlaceholderText(contactText("Enter note content...", "أدخل محتوى الملاحظة..."));
    text_->setFixedHeight(110);
    layout->addWidget(text_);
    error_ = new QLabel(this);
    error_->setObjectName(QStringLiteral("noteError"));
    error_->setStyleSheet(QStringLiteral("color: %1;").arg(AppTheme::current().scheme.error.name()));
    error_->hide();
    layout->addWidget(error_);

    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(contactText("Attachments", "المرفقات"), this));
    row->addStretch();
    const QColor primary = AppTheme::current().scheme.primary;
    auto* image = new QPushButton(MaterialIcons::icon(0xe3f4, primary, 18), contactText("Image", "صورة"), this);
    auto* files = new QPushButton(MaterialIcons::icon(0xe226, primary, 18), contactText("Files", "ملفات"), this);
    // Outlined, so the primary icons stand out from the button behind them.
    for (QPushButton* pick : {image, files}) {
        pick->setProperty("variant", QStringLiteral("outlined"));
        row->addWidget(pick);
    }
    layout->addLayout(row);
    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("attachmentList"));
    list_->setMaximumHeight(kListMaxHeight);
    // Rows are read, not chosen: a current row painted the selection's dark
    // blue under grey text. Their remove buttons keep the keys.
    list_->setSelectionMode(QAbstractItemView::NoSelection);
    list_->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(list_);

    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(contactText("Cancel", "إلغاء"), QDialogButtonBox::RejectRole);
    buttons->addButton(contactText("Save", "حفظ"), QDialogButtonBox::AcceptRole);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(buttons, &QDialogButtonBox::accepted, this, &StudentNoteDialog::trySave);
    connect(image, &QPushButton::clicked, this, [this] {
        // A cancelled picker gives an empty path, which addFiles() would report as a file that
        // failed to open.
        const QString path = QFileDialog::getOpenFileName(this, contactText("Image", "صورة"), {},
                                                          contactText("Images", "الصور") + QStringLiteral(" (*.png *.jpg *.jpeg *.gif *.bmp *.webp)"));
        if (!path.isEmpty()) addFiles({path}, true);
    });
    connect(files, &QPushButton::clicked, this, [this] { addFiles(QFileDialog::getOpenFileNames(this, contactText("Files", "ملفات"))); });
    refreshList();
    text_->setFocus();
}

QString StudentNoteDialog::typeForName(const QString& name)
{
    // Just the part after the last dot counts: "Report.final.PDF" gives "pdf", while
    // "archive.tar.gz" gives "gz", which isn't in the table and ends as application/octet-stream.
    const QString ext = name.section(QLatin1Char('.'), -1).toLower();
    static const QList<QPair<QString, QString>> types{
        {"jpg", "image/jpeg"}, {"jpeg", "image/jpeg"}, {"png", "image/png"}, {"gif", "image/gif"},
        {"pdf", "application/pdf"}, {"txt", "text/plain"}, {"doc", "application/msword"},
        {"docx", "application/vnd.openxmlformats-officedocument.wordprocessingml.document"},
        {"xls", "application/vnd.ms-excel"},
        {"xlsx", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"}};
    // A name without "." is looked up whole.
    for (const auto& [e, type] : types)
        if (e == ext) return type;
    return QStringLiteral("application/octet-stream");
}

// A path that is refused or can't be read is passed over and the rest are still added. The size is
// checked before opening, to avoid reading a huge file, and again on the bytes read, since the
// first answer may be out of date by then.
void StudentNoteDialog::addFiles(const QStringList& paths, bool asImage)
{
    for (const QString& path : paths) {
        const QFileInfo info(path);
        // A missing file has size 0 here, so it passes this check and is reported when open()
        // fails.
        if (info.size() > kMaxBytes) {
            EnhancedSnackBar::showError(this, tooLarge(asImage, info.fileName()));
            continue;
        }
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            EnhancedSnackBar::showError(this, (asImage ? contactText("Failed to pick image: ", "فشل اختيار الصورة: ")
                                                       : contactText("Failed to pick files: ", "فشل اختيار الملفات: ")) + file.errorString());
            continue;
        }
        // One byte past the limit is enough to tell: a file of exactly 10485760 bytes comes back
        // whole and passes, while a longer one gives 10485761 and is refused without loading the
        // rest.
        const QByteArray bytes = file.read(kMaxBytes + 1);
        if (file.error() != QFileDevice::NoError) continue;  // no contents came back
        if (bytes.size() > kMaxBytes) {  // grew since it was picked
            EnhancedSnackBar::showError(this, tooLarge(asImage, info.fileName()));
            continue;
        }
        // The base name only: the folders of a local path never travel with a note.
        draft_.names << info.fileName();
        draft_.data << bytes;
        // An image pick keeps the image/ prefix by which refreshList() chooses the icon, even for
        // suffixes typeForName() doesn't list: picture.webp becomes image/webp here, but
        // application/octet-stream through Files.
        draft_.types << (asImage ? QStringLiteral("image/") + info.suffix() : typeForName(info.fileName()));
    }
    refreshList();
}

// An index outside the list is ignored. Taking the same position from all three lists keeps the
// later entries paired.
void StudentNoteDialog::removeAttachment(int index)
{
    if (index < 0 || index >= draft_.names.size()) return;
    draft_.names.removeAt(index);
    draft_.data.removeAt(index);
    draft_.types.removeAt(index);
    refreshList();
}

void StudentNoteDialog::refreshList()
{
    list_->clear();
    const QColor muted = AppTheme::current().colors.textSecondary;
    // With no attachment the list holds one row's room with a word, so the
    // first file picked takes that room instead of pushing Save down.
    if (draft_.names.isEmpty()) {
        auto* item = new QListWidgetItem(list_);
        auto* none = new QLabel(contactText("No attachments", "لا توجد مرفقات"), list_);
        none->setObjectName(QStringLiteral("noAttachments"));
        none->setContentsMargins(8, 2, 8, 2);
        none->setStyleSheet(QStringLiteral("color: %1;").arg(muted.name()));
        item->setFlags(Qt::NoItemFlags);
        item->setSizeHint(QSize(none->sizeHint().width(), std::max(none->sizeHint().height(), kRowHeight)));
        list_->setItemWidget(item, none);
    }
    for (int i = 0; i < draft_.names.size(); ++i) {
        auto* item = new QListWidgetItem(list_);
        auto* row = new QWidget(list_);
        auto* h = new QHBoxLayout(row);
        h->setContentsMargins(4, 2, 4, 2);
        auto* icon = new QLabel(row);
        icon->setPixmap(MaterialIcons::pixmap(draft_.types[i].startsWith(QLatin1String("image/")) ? 0xe3f4 : 0xe24d, muted, 18));
        h->addWidget(icon);
        // One arg() call fills in all three values together, so a file name that itself contains
        // "%2" is shown as it is.
        auto* text = new QLabel(QStringLiteral("%1\n%2 • %3")
                                    .arg(draft_.names[i], ContactFormats::fileSize(draft_.data[i].size()), draft_.types[i]),
                                row);
        h->addWidget(text, 1);
        auto* remove = new QToolButton(row);
        remove->setToolTip(contactText("Remove", "إزالة"));
        remove->setIcon(MaterialIcons::icon(0xe5cd, muted, 18));
        // The button keeps its index by value, which stays right because a removal rebuilds every
        // row: of rows 0, 1 and 2, removing 1 turns the old row 2 into a new row with index 1.
        connect(remove, &QToolButton::clicked, this, [this, i] { removeAttachment(i); });
        h->addWidget(remove);
        // The item doesn't take its height from the widget set on it, so the hint is copied by
        // hand.
        item->setSizeHint(QSize(row->sizeHint().width(), std::max(row->sizeHint().height(), kRowHeight)));
        list_->setItemWidget(item, row);
    }
    // As tall as its rows, up to the bound, then it scrolls; the dialog grows with it.
    int rows = 2 * list_->frameWidth();
    // With a frame of 1 and rows of 40, two attachments give 82; five give 202 and are held at
    // 200.
    for (int i = 0; i < list_->count(); ++i) rows += list_->item(i)->sizeHint().height();
    list_->setFixedHeight(std::min(rows, kListMaxHeight));
    // During construction the dialog isn't visible and gets its size when first shown; afterwards
    // it must be resized here to follow the list.
    if (isVisible()) adjustSize();
}

void StudentNoteDialog::trySave()
{
    // Trimmed as in draft(), so spaces and line breaks alone count as blank, and attachments don't
    // make up for missing text.
    if (text_->toPlainText().trimmed().isEmpty()) {
        error_->setText(contactText("Note cannot be empty", "لا يمكن أن تكون الملاحظة فارغة"));
        error_->show();
        return;
    }
    accept();
}

NoteDraft StudentNoteDialog::draft() const
{
    // Filled in on a copy: draft_.note keeps the initial text, and the editor alone holds the
    // current one.
    NoteDraft out = draft_;
    out.note = text_->toPlainText().trimmed();
    return out;
}

// isVisible() is also false while the dialog itself isn't shown, so a refusal by trySave() before
// then reads as empty here.
QString StudentNoteDialog::errorText() const { return error_->isVisible() ? error_->text() : QString(); }

}  // namespace orvo

#include "moc_student_note_dialog.cpp"
