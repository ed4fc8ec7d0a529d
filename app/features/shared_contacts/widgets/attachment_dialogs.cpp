/*
 * Builds the attachment windows and carries out their open and save actions. One builder makes
 * both the plain details and the tile preview; the all-attachments dialog sorts its entries into
 * three grids, whose tiles open that preview over it. The buttons close their dialog first and
 * then act on the page beneath. Handlers run long after the building function has returned, so
 * they hold their own copy of the attachment, a share of the prompts, and a QPointer to the page
 * that is tested before use.
 */
#include "app/features/shared_contacts/widgets/attachment_dialogs.h"

#include "app/core/app_logger.h"
#include "app/features/shared_contacts/widgets/attachment_files.h"
#include "app/features/shared_contacts/widgets/contact_formats.h"
#include "app/features/shared_contacts/widgets/contact_text.h"
#include "app/pages/screen_parts.h"
#include "app/theme/app_theme.h"
#include "app/utils/wrapped_lines.h"
#include "app/widgets/enhanced_snack_bar.h"
#include "app/widgets/material_icons.h"
#include "app/widgets/notification_card.h"
#include "app/widgets/theme_change.h"
#include "host/platform/private_files.h"

#include <QDialog>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <stdexcept>

namespace orvo {

namespace {

// A tile is 168 wide inside its 1 px border; the name keeps clear of the edges.
constexpr double kTileNameWidth = 156;

// The picture inside a rounded frame: what lies outside the corners is left clear.
QPixmap roundedCorners(const QImage& image, qreal radius)
{
    // A new pixmap starts with undefined contents, so the transparent fill is what makes the
    // corners see-through. The clip must be set before the image is drawn, as it affects only
    // later painting.
    QPixmap out(image.size());
    out.fill(Qt::transparent);
    QPainter painter(&out);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath frame;
    frame.addRoundedRect(QRectF(out.rect()), radius, radius);
    painter.setClipPath(frame);
    painter.drawImage(0, 0, image);
    return out;
}

// One line of the details: icon, label, value. The fixed label width makes the values of all rows
// start at the same x, and the value takes the remaining width and wraps there, so a long file
// name makes the row taller instead of the dialog wider.
QWidget* detailRow(QWidget* parent, char16_t icon, const QString& label, const QString& value)
{
    auto* row = new QWidget(parent);
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 2, 0, 2);
    h->setAlignment(Qt::AlignTop);
    h->addWidget(ScreenParts::icon(icon, AppTheme::current().colors.textSecondary, 16, row), 0, Qt::AlignTop);
    auto* name = new QLabel(label + QLatin1Char(':'), row);
    name->setFixedWidth(50);
    name->setStyleSheet(QStringLiteral("font-size: 13px; font-weight: 600;"));
    h->addWidget(name, 0, Qt::AlignTop);
    auto* text = new QLabel(value, row);
    // A file name as stored: "<b>" in it is no markup.
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);
    text->setStyleSheet(QStringLiteral("font-size: 13px;"));
    h->addWidget(text, 1);
    return row;
}

// Goes by the stored type alone and is case-sensitive: "image/png" counts, "Image/PNG" does not.
// The contents may still not decode, so code that draws the picture has to check the load as well.
bool isImage(const QString& type) { return type.startsWith(QLatin1String("image/")); }

// A one-pixel rule in the theme's border colour, kept in it across a theme switch.
QFrame* borderLine(QWidget* parent, const QString& name)
{
    auto* line = new QFrame(parent);
    line->setObjectName(name);
    line->setFrameShape(QFrame::HLine);
    // The lambda asks for the current theme each time it runs; a colour captured here would stay
    // that of the theme the line was made under.
    ThemeChange::follow(line, [line] {
        line->setStyleSheet(QStringLiteral("color: %1;").arg(AppTheme::current().colors.border.name()));
    });
    return line;
}

// Builds and opens the dialog for one attachment. With `preview` set it takes another object name,
// picks the icon by file type and adds the note's excerpt below the rows. The returned pointer is
// good only until the dialog closes, because closing deletes it. `page` is the parent and also the
// place where later messages appear; when it is null, Download and Open do no more than close the
// dialog.
QDialog* detailsDialog(QWidget* page, std::shared_ptr<ContactPrompts> prompts, const AttachmentInfo& info, bool preview)
{
    auto* dialog = new QDialog(page);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setObjectName(preview ? QStringLiteral("attachmentPreviewDialog") : QStringLiteral("attachmentDialog"));
    dialog->setWindowTitle(contactText("Attachment", "مرفق"));
    dialog->setMinimumWidth(380);
    const auto& theme = AppTheme::current();
    auto* column = new QVBoxLayout(dialog);
    auto* title = new QHBoxLayout;
    // An image has the same glyph in both forms. For other types only the preview chooses by type;
    // the plain details show one fixed glyph.
    const char16_t icon = isImage(info.type) ? 0xe3f4 : (preview ? ContactFormats::fileIcon(info.type) : 0xe226);
    title->addWidget(ScreenParts::icon(icon, theme.scheme.primary, 22, dialog));
    auto* heading = new QLabel(contactText("Attachment", "مرفق"), dialog);
    heading->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: 600;"));
    title->addWidget(heading, 1);
    column->addLayout(title);
    // The rows scroll when a long name or excerpt makes them taller than the window.
    auto* area = new QScrollArea(dialog);
    area->setObjectName(QStringLiteral("attachmentContent"));
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget(area);
    content->setObjectName(QStringLiteral("attachmentRows"));
    // The rows stand on the dialog's own ground, not the scroll area's base colour.
    area->setStyleSheet(QStringLiteral("QScrollArea{background:transparent}"));
    area->viewport()->setAutoFillBackground(false);
    content->setAutoFillBackground(false);
    content->setStyleSheet(QStringLiteral("QWidget#attachmentRows{background:transparent}"));
    auto* rows = new QVBoxLayout(content);
    rows->setContentsMargins(0, 0, 0, 0);
    if (isImage(info.type)) {
        QImage image;
        // Contents that do not decode simply leave the picture out; the name, size and type rows
        // follow either way.
        if (image.loadFromData(info.contents)) {
            auto* picture = new QLabel(content);
            picture->setObjectName(QStringLiteral("attachmentImage"));
            // Scaled to fit within 360 by 200 with its proportions kept, and small pictures are
            // enlarged too: 1000 by 1000 becomes 200 by 200, 180 by 50 becomes 360 by 100. The
            // corners are rounded after scaling, so the radius is 8 pixels at the size shown
            // whatever the original's size.
            picture->setPixmap(roundedCorners(image.scaled(360, 200, Qt::KeepAspectRatio, Qt::SmoothTransformation), 8));
            picture->setAlignment(Qt::AlignCenter);
            rows->addWidget(picture);
            rows->addSpacing(16);
        }
    }
    rows->addWidget(detailRow(content, 0xe24d, contactText("Name", "الاسم"), info.name));
    rows->addWidget(detailRow(content, 0xe1af, contactText("Size", "الحجم"), ContactFormats::fileSize(info.contents.size())));
    rows->addWidget(detailRow(content, 0xe574, contactText("Type", "النوع"), info.type));
    if (preview) {
        rows->addSpacing(12);
        rows->addWidget(borderLine(content, QStringLiteral("attachmentNoteLine")));
        auto* from = new QHBoxLayout;
        from->addWidget(ScreenParts::icon(0xe06f, theme.colors.textSecondary, 16, content), 0, Qt::AlignTop);
        // This label is rich text, so the excerpt is escaped: a "<b>" typed in a note appears as
        // written. Both values go into a single arg call, which fills the two places in one pass;
        // with chained calls a "%2" inside the first value would be replaced as well.
        auto* texts = new QLabel(QStringLiteral("<b>%1</b><br><i>%2</i>")
                                     .arg(contactText("From note", "من الملاحظة"), info.noteExcerpt.toHtmlEscaped()),
                                 content);
        texts->setObjectName(QStringLiteral("noteExcerpt"));
        texts->setWordWrap(true);
        from->addWidget(texts, 1);
        rows->addLayout(from);
    }
    // The content gets its layout and rows before it is handed over, and its size hint, read below
    // for the height, counts them all.
    area->setWidget(content);
    // Room inside the program's main window, also when opened over another dialog.
    const QWidget* window = page ? page->window() : nullptr;
    while (window && window->parentWidget()) window = window->parentWidget()->window();
    // The loop above climbs from dialog to parent window until none is left, so a preview opened
    // over the all-attachments dialog is measured against the main window and not that smaller
    // dialog. 480 stands in when there is no page.
    const int room = window ? window->height() - 160 : 480;
    // The rows get the height they ask for, up to the room, and never under 80. In a window 700
    // high the room is 540: rows of 300 get 300, rows of 900 get 540 and scroll. In a window 200
    // high the room is 40, and the floor of 80 wins.
    area->setMinimumHeight(std::max(80, std::min(content->sizeHint().height(), room)));
    column->addWidget(area, 1);
    if (window) dialog->setMaximumHeight(window->height());
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* close = new QPushButton(contactText("Close", "إغلاق"), dialog);
    auto* download = new QPushButton(MaterialIcons::icon(0xe2c4, theme.scheme.primary, 16), contactText("Download", "تحميل"), dialog);
    // Ink on the primary colour is the theme's: the dark theme's primary is a light grey.
    auto* open = new QPushButton(MaterialIcons::icon(0xe89e, theme.scheme.onPrimary, 16), contactText("Open", "فتح"), dialog);
    open->setObjectName(QStringLiteral("openAttachment"));
    download->setObjectName(QStringLiteral("downloadAttachment"));
    close->setProperty("variant", QStringLiteral("text"));
    download->setProperty("variant", QStringLiteral("outlined"));
    // The program's filled button, with an edge in its own colour as wide as
    // Download's outline: a padding of its own made it 22 px lower.
    open->setStyleSheet(QStringLiteral("QPushButton { border: 1px solid %1; }").arg(theme.scheme.primary.name()));
    for (QPushButton* b : {close, download, open}) buttons->addWidget(b);
    column->addLayout(buttons);
    QPointer<QWidget> guard(page);
    QObject::connect(close, &QPushButton::clicked, dialog, &QDialog::close);
    // Closing comes first, so the save prompt and any message belong to the page and not to a
    // dialog that is going away. The deletion that closing triggers is deferred to the event loop,
    // which keeps the captured values valid for the rest of this handler.
    QObject::connect(download, &QPushButton::clicked, dialog, [dialog, guard, prompts, info] {
        dialog->close();
        if (guard) AttachmentDialogs::downloadAttachment(guard, prompts, info.contents, info.name);
    });
    QObject::connect(open, &QPushButton::clicked, dialog, [dialog, guard, prompts, info] {
        dialog->close();
        // Passing a plain reference is enough here because openAttachment is done with the prompts
        // when it returns; the captured share keeps them alive for that call. Download takes the
        // share itself, as its answer may come later.
        if (guard) AttachmentDialogs::openAttachment(guard, *prompts, info.contents, info.name);
    });
    dialog->open();
    return dialog;
}

// Builds one tab's page: a centred icon with `emptyText` for an empty list, otherwise a scrolling
// grid of tiles, three to a row. `parent` is also the page on which a tile's preview opens, so the
// preview lies over the dialog that holds the grid.
QWidget* grid(QWidget* parent, std::shared_ptr<ContactPrompts> prompts, const std::vector<AttachmentInfo>& list,
              const QString& emptyText)
{
    const auto& theme = AppTheme::current();
    if (list.empty()) {
        auto* box = new QWidget(parent);
        auto* v = new QVBoxLayout(box);
        v->addStretch();
        v->addWidget(ScreenParts::icon(0xe2c8, theme.colors.iconMuted, 56, box), 0, Qt::AlignCenter);
        auto* label = new QLabel(emptyText, box);
        label->setObjectName(QStringLiteral("emptyText"));
        v->addWidget(label, 0, Qt::AlignCenter);
        v->addStretch();
        return box;
    }
    auto* area = new QScrollArea(parent);
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    // Made without a parent; the scroll area takes ownership in setWidget at the end.
    auto* content = new QWidget;
    auto* g = new QGridLayout(content);
    g->setContentsMargins(16, 16, 16, 16);
    g->setSpacing(12);
    QPointer<QWidget> guard(parent);
    for (size_t i = 0; i < list.size(); ++i) {
        const AttachmentInfo& info = list[i];
        auto* tile = new QPushButton(content);
        tile->setObjectName(QStringLiteral("attachmentTile"));
        // The 1 pixel border on each side leaves 166 across, which is the width the picture is cut
        // to below. A change to the tile's size has to be carried into that cut, the face's height
        // and kTileNameWidth.
        tile->setFixedSize(168, 168);
        tile->setStyleSheet(QStringLiteral("QPushButton#attachmentTile { border: 1px solid %1; border-radius: 8px; background: %2; }")
                                .arg(theme.colors.border.name(), theme.colors.surfaceVariant.name()));
        auto* v = new QVBoxLayout(tile);
        v->setContentsMargins(1, 1, 1, 6);  // inside the border
        auto* top = new QLabel(tile);
        top->setObjectName(QStringLiteral("attachmentTileFace"));
        top->setAlignment(Qt::AlignCenter);
        // As tall as a picture is cut: the picture fills it to the name's line.
        top->setFixedHeight(118);
        if (isImage(info.type)) {
            QImage image;
            // The picture is scaled until it covers 166 by 118, then cut from its top left corner.
            // One of 400 by 300 becomes 166 by 124 and loses its lowest 6 rows; one of 1000 by 500
            // becomes 236 by 118 and loses 70 columns on the right. Contents that do not decode
            // get a glyph in place of the picture.
            if (image.loadFromData(info.contents))
                top->setPixmap(QPixmap::fromImage(image.scaled(166, 118, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation)
                                                      .copy(0, 0, 166, 118)));
            else
                top->setPixmap(MaterialIcons::pixmap(0xe3ad, theme.colors.iconMuted, 32));
        } else {
            top->setPixmap(MaterialIcons::pixmap(ContactFormats::fileIcon(info.type), theme.scheme.primary, 32));
        }
        v->addWidget(top);
        auto* name = new QLabel(tile);
        name->setObjectName(QStringLiteral("attachmentTileName"));
        name->setTextFormat(Qt::PlainText);
        name->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        name->setStyleSheet(QStringLiteral("font-size: 11px; border-top: 1px solid %1; padding-top: 4px;").arg(theme.colors.border.name()));
        // Applies the style sheet now, so that font() below gives the 11 px font. Otherwise the
        // name would be wrapped by the measures of the font the label had before styling.
        name->ensurePolished();
        // Two lines inside the tile, the second cut with an ellipsis; a name
        // without spaces breaks inside itself rather than running out of the tile.
        name->setText(wrappedLines(info.name, name->font(), kTileNameWidth, 2).join(QLatin1Char('\n')));
        v->addWidget(name, 1, Qt::AlignTop);
        // `info` is captured as a copy, though it is a reference in the loop: the lists for images
        // and documents are locals of showAll and are gone by the time a tile is clicked.
        QObject::connect(tile, &QPushButton::clicked, parent, [guard, prompts, info] {
            if (guard) detailsDialog(guard, prompts, info, true);
        });
        // Filled row by row: the fifth tile, i = 4, goes to row 1, column 1.
        g->addWidget(tile, int(i / 3), int(i % 3), Qt::AlignTop);
    }
    // Gives the spare height to the empty row after the last one, so that a few tiles stay at the
    // top. With 7 tiles the rows 0 to 2 are in use and (7 + 2) / 3 = 3 is the row that stretches.
    g->setRowStretch(int((list.size() + 2) / 3), 1);
    area->setWidget(content);
    return area;
}

}  // namespace

QDialog* AttachmentDialogs::showDetails(QWidget* page, std::shared_ptr<ContactPrompts> prompts, const AttachmentInfo& info)
{
    return detailsDialog(page, std::move(prompts), info, false);
}

QDialog* AttachmentDialogs::showAll(QWidget* page, std::shared_ptr<ContactPrompts> prompts, std::vector<AttachmentInfo> all)
{
    const auto& theme = AppTheme::current();
    auto* dialog = new QDialog(page);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setObjectName(QStringLiteral("allAttachmentsDialog"));
    dialog->setWindowTitle(contactText("All Attachments", "جميع المرفقات"));
    dialog->resize(600, 500);
    auto* column = new QVBoxLayout(dialog);
    auto* header = new QHBoxLayout;
    header->addWidget(ScreenParts::icon(0xe413, theme.scheme.primary, 22, dialog));
    auto* title = new QLabel(contactText("All Attachments", "جميع المرفقات"), dialog);
    title->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: 600;"));
    header->addWidget(title, 1);
    auto* close = new QToolButton(dialog);
    // Drawn at the size shown: a larger theme-coloured glyph came out cut.
    close->setIcon(MaterialIcons::icon(0xe5cd, theme.colors.textSecondary, 20));
    close->setIconSize(QSize(20, 20));
    QObject::connect(close, &QToolButton::clicked, dialog, &QDialog::close);
    header->addWidget(close);
    column->addLayout(header);
    column->addWidget(borderLine(dialog, QStringLiteral("attachmentsHeaderLine")));
    std::vector<AttachmentInfo> images, documents;
    // Every entry lands in exactly one of the two lists, so their counts add up to that of All: 5
    // attachments with 2 images give badges of 5, 2 and 3. Anything that is not an image counts as
    // a document, a video or sound included.
    for (const auto& a : all) (isImage(a.type) ? images : documents).push_back(a);
    auto* tabs = new QTabWidget(dialog);
    tabs->setObjectName(QStringLiteral("attachmentTabs"));
    const auto addTab = [&](const std::vector<AttachmentInfo>& list, const QString& empty, char16_t icon, const QString& label) {
        // The index returned here is what ties the badge to its own tab further down. An empty
        // list still gets its tab, with the text for nothing found.
        const int index = tabs->addTab(grid(dialog, prompts, list, empty), MaterialIcons::icon(icon, theme.scheme.primary, 16), label);
        if (list.empty()) return;
        // The count rides after the label as a small badge; none for an empty tab.
        auto* badge = new QLabel(QString::number(list.size()), tabs->tabBar());
        badge->setObjectName(QStringLiteral("attachmentCount"));
        badge->setAlignment(Qt::AlignCenter);
        // At least as wide as it is high, so a one-digit count has room for both rounded ends;
        // longer counts widen it.
        badge->setMinimumWidth(18);
        // A radius over half the height is dropped by the style: the badge keeps its height.
        badge->setFixedHeight(18);
        badge->setStyleSheet(QStringLiteral("background: %1; color: %2; border-radius: 9px; padding: 1px 6px; font-size: 11px;")
                                 .arg(theme.scheme.primary.name(), theme.scheme.onPrimary.name()));
        tabs->tabBar()->setTabButton(index, QTabBar::RightSide, badge);
    };
    addTab(all, contactText("No attachments", "لا توجد مرفقات"), 0xe9b0, contactText("All", "الكل"));
    addTab(images, contactText("No images found", "لم يتم العثور على صور"), 0xe3f4, contactText("Images", "الصور"));
    addTab(documents, contactText("No documents found", "لم يتم العثور على مستندات"), 0xe873, contactText("Documents", "المستندات"));
    tabs->tabBar()->setExpanding(true);
    tabs->tabBar()->setDocumentMode(true);
    column->addWidget(tabs, 1);
    dialog->open();
    return dialog;
}

// Writes a copy of the contents and asks the desktop to open it, all before returning. A failure
// to write arrives as an exception and is logged; a refusal to open comes back as false and gets
// its own message. `tempRoot` replaces the default cache folder when it is not empty.
void AttachmentDialogs::openAttachment(QWidget* page, ContactPrompts& prompts, const QByteArray& contents,
                                       const QString& name, const QString& tempRoot)
{
    QPointer<QWidget> guard(page);
    try {
        // The user's own cache, not the shared temporary folder.
        const QString root = tempRoot.isEmpty() ? platform::privateCacheFolder(QStringLiteral("attachments")) : tempRoot;
        // Thrown so that a missing folder takes the same way as a failed write: one log entry and
        // one message from the handler below.
        if (root.isEmpty()) throw std::runtime_error("no private folder for the attachment");
        const QString path = AttachmentFiles::writeForOpening(contents, name, root);
        // The order of the two tests matters: the file is opened whether or not the page still
        // exists, and the guard decides only about the message. With the guard first, a vanished
        // page would stop the opening.
        if (!prompts.openFile(path) && guard)
            EnhancedSnackBar::showError(guard, contactText("Could not open file", "تعذر فتح الملف"));
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error opening attachment"), error);
        if (guard) EnhancedSnackBar::showError(guard, contactText("Error opening file", "خطأ في فتح الملف"));
    }
}

// Only asks for a path here; the writing happens in the callback, once a path is given. The
// callback therefore owns a share of the prompts and its own QByteArray, which shares the bytes
// with the caller's until one of them changes.
void AttachmentDialogs::downloadAttachment(QWidget* page, std::shared_ptr<ContactPrompts> prompts,
                                           const QByteArray& contents, const QString& name)
{
    QPointer<QWidget> guard(page);
    prompts->saveFilePath(page, AttachmentFiles::safeFileName(name), [guard, prompts, contents](const QString& path) {
        // An empty path means that no place was chosen: nothing is written and no message appears.
        if (path.isEmpty()) return;
        try {
            AttachmentFiles::writeTo(path, contents);
        } catch (const std::exception& error) {
            AppLogger::e(QStringLiteral("Error downloading attachment"), error);
            if (guard) EnhancedSnackBar::showError(guard, contactText("Error saving file", "خطأ في حفظ الملف"));
            return;
        }
        // By now the file is on disk, so a page that has gone costs only the notice, not the save.
        if (!guard) return;
        QPointer<QWidget> page = guard;
        // The notice's button can be pressed after the page has gone. The folder is still shown
        // then, because showInFolder is called first and the page is needed only for the error
        // message.
        EnhancedSnackBar::showSuccess(guard, contactText("File saved successfully", "تم حفظ الملف بنجاح"),
                                      contactText("Show in Folder", "عرض في المجلد"), [page, prompts, path] {
                                          if (!prompts->showInFolder(path) && page)
                                              EnhancedSnackBar::showError(
                                                  page, contactText("Could not open the folder. Please navigate to the file manually.",
                                                                    "تعذر فتح المجلد. يرجى الانتقال إلى الملف يدوياً."));
                                      },
                                      // Long enough to reach for Show in Folder.
                                      EnhancedSnackBar::Duration(5000));
        // Show in Folder carries a folder before its words.
        if (NotificationCard* card = EnhancedSnackBar::current()) {
            // The current card is asked for directly after showSuccess, while it is the notice
            // just shown. If there is no card, or no button of this name in it, the notice stays
            // without the icon.
            if (auto* action = card->findChild<QPushButton*>(QStringLiteral("notificationAction"))) {
                constexpr char16_t kFolder = 0xe2c7;
                action->setIcon(MaterialIcons::icon(kFolder, Qt::white, 16));
                action->setIconSize(QSize(16, 16));
            }
        }
    });
}

}  // namespace orvo
