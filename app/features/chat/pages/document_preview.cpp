/*
 * Lays out a dialog that shows what a picked document is and waits for one answer. The constructor
 * builds the bar, the scrolled body and the send button, then takes its size from the parent's
 * window. buildBody() leaves the name and folder labels without text; elide() fills them on each
 * resize, since the cut depends on the width. Label, colour and icon come from DocumentKinds by
 * file name and MIME type. sendDocument() accepts the dialog first and calls onSend_ from the
 * event loop afterwards, with copies that do not need the page.
 */
#include "app/features/chat/pages/document_preview.h"
#include "app/features/chat/widgets/send_arrow.h"
#include "app/features/chat/widgets/chat_glyphs.h"
#include "app/features/chat/pages/bar_parts.h"
#include "app/features/chat/widgets/panel_style.h"
#include "app/features/chat/models/chat_texts.h"

#include "app/features/chat/models/attachment_rules.h"
#include "app/features/chat/models/document_kinds.h"
#include "app/theme/app_theme.h"
#include "app/theme/readable_tone.h"
#include "app/widgets/material_icons.h"

#include <QApplication>
#include <QFileInfo>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTextLayout>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvo {

namespace {


// At most `lines` lines of `width`, the last cut with an ellipsis.
QString elidedLines(const QString& text, const QFont& font, int width, int lines)
{
    // The text is broken here and not by the label, which has no word wrap and could not limit
    // itself to a number of lines.
    QTextLayout layout(text, font);
    layout.beginLayout();
    QString out;
    for (int i = 0; i < lines; ++i) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        line.setLineWidth(width);
        const QString part = text.mid(line.textStart(), line.textLength());
        // Only the last permitted line is cut, and only when text remains after it. It is given
        // everything from its start to the end of the text, so the ellipsis stands for the whole
        // remainder. With 2 lines, a name that ends within the second is copied as it is.
        if (i == lines - 1 && line.textStart() + line.textLength() < text.size())
            out += QFontMetrics(font).elidedText(text.mid(line.textStart()), Qt::ElideRight, width);
        else
            out += part;
        // Marks the break found by the layout, so the label starts its next line at the same
        // place. None is added after the text's end, so a one-line name stays one line.
        if (i < lines - 1 && line.textStart() + line.textLength() < text.size()) out += QChar::LineSeparator;
    }
    layout.endLayout();
    return out.trimmed();
}

}  // namespace

DocumentPreviewScreen::DocumentPreviewScreen(QString filePath, QString fileName, QString mimeType, qint64 fileSize,
                                             Send onSend, QWidget* parent)
    : QDialog(parent), filePath_(std::move(filePath)), fileName_(std::move(fileName)), mimeType_(std::move(mimeType)),
      fileSize_(fileSize), onSend_(std::move(onSend))
{
    MaterialIcons::ensureLoaded();
    const ThemeData& theme = AppTheme::current();
    setObjectName(QStringLiteral("documentPreviewScreen"));
    setWindowTitle(chat_text::pick("Send Document", "إرسال مستند"));
    setAttribute(Qt::WA_StyledBackground, true);
    // The selector names this one dialog; a bare background rule would be taken over by the child
    // widgets as well.
    setStyleSheet(QStringLiteral("#documentPreviewScreen { background: %1; }").arg(theme.scheme.surface.name()));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* bar = new QWidget(this);
    bar->setFixedHeight(56);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(8, 0, 16, 0);
    auto* back = backIconButton(bar, "documentPreviewBack", theme.scheme.onSurface);
    // Leaves through reject(), which does not touch onSend_.
    connect(back, &QToolButton::clicked, this, &QDialog::reject);
    auto* title = new QLabel(chat_text::pick("Send Document", "إرسال مستند"), bar);
    title->setObjectName(QStringLiteral("documentPreviewTitle"));
    title->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: 600;"));
    row->addWidget(back);
    row->addWidget(title, 1);
    column->addWidget(bar);

    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QWidget* body = buildBody();
    scroll->setWidget(body);
    scroll->viewport()->setAutoFillBackground(false);
    // Has to follow setWidget(), which turns the body's own background filling on. With it and the
    // viewport's filling off, the page's surface colour shows through.
    body->setAutoFillBackground(false);
    column->addWidget(scroll, 1);

    // Icon and words laid out by the button's own row: a styled push button's
    // icon and text drift to opposite ends when laid right to left.
    const QString sendText = chat_text::pick("Send Document", "إرسال مستند");
    auto* send = new QPushButton(this);
    send->setObjectName(QStringLiteral("documentPreviewSend"));
    // The button has no text of its own, as its words are in a child label, so a screen reader
    // needs the name set here.
    send->setAccessibleName(sendText);
    send->setMinimumHeight(48);
    send->setStyleSheet(QStringLiteral("QPushButton { background: %1; border: none; border-radius: 12px; padding: 12px; }")
                            .arg(theme.scheme.primary.name()));
    auto* sendRow = new QHBoxLayout(send);
    sendRow->setContentsMargins(12, 0, 12, 0);
    sendRow->setSpacing(8);
    auto* sendIcon = new QLabel(send);
    sendIcon->setObjectName(QStringLiteral("documentPreviewSendIcon"));
    send_arrow::attach(sendIcon, theme.scheme.onPrimary, 20);
    auto* sendWords = new QLabel(sendText, send);
    sendWords->setObjectName(QStringLiteral("documentPreviewSendText"));
    sendWords->setStyleSheet(QStringLiteral("color: %1; background: transparent; font-size: 15px; font-weight: 600;")
                                 .arg(theme.scheme.onPrimary.name()));
    // Presses on the icon or the words pass through to the button beneath; otherwise the labels
    // would be what the mouse hits.
    for (QLabel* part : {sendIcon, sendWords}) part->setAttribute(Qt::WA_TransparentForMouseEvents);
    sendRow->addStretch(1);
    sendRow->addWidget(sendIcon);
    sendRow->addWidget(sendWords);
    sendRow->addStretch(1);
    connect(send, &QPushButton::clicked, this, &DocumentPreviewScreen::sendDocument);
    auto* foot = new QHBoxLayout;
    foot->setContentsMargins(16, 8, 16, 16);
    foot->addWidget(send);
    column->addLayout(foot);
    // Without a parent there is no window to cover, so the page takes a size of its own and sets
    // no position.
    if (parent && parent->window()) {
        // Over the window it covers, frame on frame: centred, its own title
        // bar stood 40 px above the window (off the screen for a window at its top).
        resize(parent->window()->size());
        move(parent->window()->frameGeometry().topLeft());
    }
    else resize(480, 640);
}

QWidget* DocumentPreviewScreen::buildBody()
{
    const ThemeData& theme = AppTheme::current();
    auto* body = new QWidget(this);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(0);
    column->addStretch(1);
    auto* tile = new QLabel(body);
    tile->setObjectName(QStringLiteral("documentPreviewTile"));
    tile->setFixedSize(120, 120);
    tile->setAlignment(Qt::AlignCenter);
    tile->setPixmap(MaterialIcons::pixmap(tileIcon(), Qt::white, 64, devicePixelRatioF()));
    tile->setStyleSheet(QStringLiteral("background: %1; border-radius: 24px;").arg(tileColor().name()));
    auto* shadow = new QGraphicsDropShadowEffect(tile);
    // The shadow is the tile's own colour at 30 % opacity, so it changes with the kind of
    // document.
    QColor glow = tileColor();
    glow.setAlphaF(0.3f);
    shadow->setColor(glow);
    shadow->setOffset(0, 8);
    shadow->setBlurRadius(20);
    tile->setGraphicsEffect(shadow);
    column->addWidget(tile, 0, Qt::AlignHCenter);
    column->addSpacing(24);
    name_ = new QLabel(body);
    name_->setObjectName(QStringLiteral("documentPreviewName"));
    name_->setTextFormat(Qt::PlainText);
    name_->setAlignment(Qt::AlignCenter);
    // With the ignored size policy below, this keeps a long name from widening the body. The
    // scroll area shows no horizontal bar, so anything wider than the page could not be reached.
    // The folder label is set up the same way.
    name_->setMinimumWidth(1);
    name_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    name_->setStyleSheet(QStringLiteral("font-size: %1px; font-weight: 600;").arg(theme.text.headlineSmall.size));
    column->addWidget(name_);
    column->addSpacing(8);
    auto* detail = new QLabel(detailText(), body);
    detail->setObjectName(QStringLiteral("documentPreviewDetail"));
    detail->setAlignment(Qt::AlignCenter);
    QColor dim = theme.scheme.onSurface;
    dim.setAlphaF(0.7f);
    // Softer than the name, yet a shade that reads on the page.
    const QColor detailInk = readableTone(toneOver(dim, theme.scheme.surface), theme.scheme.surface);
    // name() writes a colour without its alpha, so the 70 % tone put here directly would be drawn
    // at full strength. That is why it is first worked out over the surface as a solid colour.
    detail->setStyleSheet(QStringLiteral("color: %1;").arg(detailInk.name()));
    column->addWidget(detail);
    column->addSpacing(16);
    // A factor of 106 divides the brightness by 1.06: a white surface gives a grey of about 240 of
    // 255.
    QWidget* box = roundedPanel(QStringLiteral("documentPreviewFolderBox"), theme.scheme.surface.darker(106), 12, body);
    auto* boxRow = new QHBoxLayout(box);
    boxRow->setContentsMargins(12, 10, 12, 10);
    auto* folderIcon = new QLabel(box);
    folderIcon->setPixmap(MaterialIcons::pixmap(chat_glyphs::folder, dim, 20, devicePixelRatioF()));
    folder_ = new QLabel(box);
    folder_->setObjectName(QStringLiteral("documentPreviewFolder"));
    folder_->setTextFormat(Qt::PlainText);
    folder_->setMinimumWidth(1);
    folder_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    boxRow->addWidget(folderIcon);
    boxRow->addWidget(folder_, 1);
    column->addWidget(box);
    column->addStretch(1);
    return body;
}

QString DocumentPreviewScreen::detailText() const
{
    return DocumentKinds::label(fileName_, mimeType_, DocumentKinds::Variant::preview) + QStringLiteral(" \u2022 ") +
           AttachmentRules::fileSizeText(fileSize_);
}

QColor DocumentPreviewScreen::tileColor() const
{
    // A kind without a colour of its own gets blue. Tile and shadow both ask here, so they agree.
    return DocumentKinds::color(fileName_, mimeType_, DocumentKinds::Variant::preview).value_or(DocumentKinds::blue600);
}

char16_t DocumentPreviewScreen::tileIcon() const { return DocumentKinds::icon(fileName_, mimeType_); }

void DocumentPreviewScreen::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    // A hidden widget gets its pending resize event before it is shown, so both labels have their
    // text by the time the page appears.
    elide();
}

void DocumentPreviewScreen::elide()
{
    // 48 is the body's left and right margin of 24 each. The 56 taken off further down covers the
    // folder box's margins of 12 each and the 20 px icon, with 12 left for the gap. A page 480
    // wide gives the name 432 and the folder 376; the floor of 40 keeps a very narrow page from
    // asking for a negative width.
    const int width = std::max(40, this->width() - 48);
    name_->setText(elidedLines(fileName_, name_->font(), width, 2));
    // Worked out from the path text; a relative path is resolved against the current directory.
    // The cut falls in the middle, so the start of the path and the innermost folder both stay
    // readable.
    const QString folder = QFileInfo(filePath_).absolutePath();
    folder_->setText(folder_->fontMetrics().elidedText(folder, Qt::ElideMiddle, std::max(40, width - 56)));
}

void DocumentPreviewScreen::sendDocument()
{
    // Lets one send through for the life of the page: a second click that arrives before the page
    // has closed does nothing. The flag is not cleared again, so another send needs a new page.
    if (sent_) return;
    sent_ = true;
    // Copied before accept(), because whoever opened the page may delete it as soon as it closes.
    // The timer is tied to the application for the same reason: tied to the page, the send would
    // be lost with it.
    const Send onSend = onSend_;
    const QString path = filePath_;
    const QString name = fileName_;
    const QString mime = mimeType_;
    accept();
    // After the page has gone.
    QTimer::singleShot(0, qApp, [onSend, path, name, mime] {
        // An empty callback is allowed; the page then closes as accepted and nothing is handed on.
        if (onSend) onSend(path, name, mime);
    });
}

}  // namespace orvo
