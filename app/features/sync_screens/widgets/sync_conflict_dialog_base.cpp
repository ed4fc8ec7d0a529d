/*
 * The constructor builds the frame, and subclasses fill the column through content(), addText()
 * and describeChoices(). A click reaches the subclass through onCancel(), onKeepBoth() or
 * onResolve(), which stores its answer and calls finish() to let the dialog go. Until then
 * closeEvent() refuses to close. placeTextsOnReadingSide() handles only labels that exist when it
 * runs, so it belongs after the last text is added.
 */
#include "app/features/sync_screens/widgets/sync_conflict_dialog_base.h"

#include "app/features/sync_screens/widgets/sync_screen_look.h"
#include "app/l10n/program_language.h"
#include "app/theme/app_theme.h"
#include "app/widgets/enhanced_snack_bar.h"
#include "app/widgets/plain_tool_tip.h"
#include "app/widgets/text_look.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace orvo {

// The parent's top-level window becomes the owner, so the dialog belongs to the whole window and
// not to a small widget inside it. A null parent gives a dialog without owner.
SyncConflictDialogBase::SyncConflictDialogBase(const QString& title, QWidget* parent)
    : QDialog(parent ? parent->window() : nullptr)
{
    setModal(true);
    setWindowTitle(title);
    const ThemeData& theme = AppTheme::current();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 16);
    layout->setSpacing(12);

    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(10);
    titleRow->addWidget(SyncScreenLook::iconLabel(SyncIcons::warning, theme.colors.warning, 26, this));
    auto* heading = new QLabel(title, this);
    heading->setObjectName(QStringLiteral("conflictTitle"));
    TextLook::apply(heading, 18, QFont::DemiBold, theme.scheme.onSurface);
    titleRow->addWidget(heading, 1);
    layout->addLayout(titleRow);

    auto* scroll = new QScrollArea(this);
    // The body follows the width of the viewport, so long texts wrap instead of scrolling
    // sideways.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* body = new QWidget(scroll);
    body->setObjectName(QStringLiteral("conflictBody"));
    content_ = new QVBoxLayout(body);
    content_->setContentsMargins(0, 0, 4, 0);
    content_->setSpacing(12);
    // The body's layout is installed before this call, as QScrollArea needs it to size and show
    // the widget.
    scroll->setWidget(body);
    // The column shows the dialog's own background.
    scroll->setStyleSheet(QStringLiteral("QScrollArea{background:transparent}"));
    scroll->viewport()->setAutoFillBackground(false);
    // Must come after setWidget(), which turns this property on.
    body->setAutoFillBackground(false);
    // The rule names the body's object name, so it does not spread to the boxes and labels inside.
    body->setStyleSheet(QStringLiteral("QWidget#conflictBody{background:transparent}"));
    layout->addWidget(scroll, 1);

    auto* actions = new QHBoxLayout;
    actions->addStretch(1);
    cancel_ = new QPushButton(inProgramLanguage("Cancel", "إلغاء"), this);
    cancel_->setObjectName(QStringLiteral("cancelButton"));
    keepBoth_ = new QPushButton(inProgramLanguage("Keep Both", "الإبقاء على الاثنين"), this);
    keepBoth_->setObjectName(QStringLiteral("keepBothButton"));
    resolve_ = new QPushButton(inProgramLanguage("Resolve", "حل التعارض"), this);
    resolve_->setObjectName(QStringLiteral("resolveButton"));
    SyncScreenLook::styleText(cancel_);
    SyncScreenLook::styleText(keepBoth_);
    SyncScreenLook::styleFilled(resolve_);
    for (QPushButton* button : {cancel_, keepBoth_, resolve_}) {
        // Push buttons in a QDialog are auto-default, so Enter in a text field would press one of
        // them; a choice has to be made on purpose.
        button->setAutoDefault(false);
        actions->addWidget(button);
    }
    layout->addLayout(actions);

    connect(cancel_, &QPushButton::clicked, this, [this] { onCancel(); });
    connect(keepBoth_, &QPushButton::clicked, this, [this] { onKeepBoth(); });
    connect(resolve_, &QPushButton::clicked, this, [this] { onResolve(); });
    resize(560, 640);
}

void SyncConflictDialogBase::addText(const QString& text, const QString& objectName, bool italic)
{
    auto* label = new QLabel(text, this);
    label->setObjectName(objectName);
    label->setWordWrap(true);
    TextLook::apply(label, 14, QFont::Normal,
                    italic ? AppTheme::current().colors.textSecondary : AppTheme::current().scheme.onSurface);
    if (italic) {
        // Copied after TextLook::apply(), so the italic is added on top of the look instead of
        // being set before it.
        QFont font = label->font();
        font.setItalic(true);
        label->setFont(font);
    }
    content_->addWidget(label);
}

// Appends to the end of the column, so it is called once the boxes are in. Each line takes its
// name from the button itself, so the two cannot differ: in English, a `keepBoth` of "X" gives "•
// Keep Both: X" and the tool tip X. The lines run Resolve, Keep Both, Cancel, not in parameter
// order.
void SyncConflictDialogBase::describeChoices(const QString& cancel, const QString& keepBoth, const QString& resolve)
{
    auto* heading = new QLabel(inProgramLanguage("What each choice does", "ما يفعله كل خيار"), this);
    heading->setObjectName(QStringLiteral("choicesHeading"));
    TextLook::apply(heading, 13, QFont::DemiBold, AppTheme::current().scheme.onSurface);
    content_->addWidget(heading);
    const struct {
        QPushButton* button;
        const char* name;
        QString text;
    } choices[] = {{resolve_, "resolveMeaning", resolve}, {keepBoth_, "keepBothMeaning", keepBoth},
                   {cancel_, "cancelMeaning", cancel}};
    for (const auto& choice : choices) {
        addText(QStringLiteral("\u2022 ") + choice.button->text() + QStringLiteral(": ") + choice.text,
                QString::fromLatin1(choice.name), false);
        choice.button->setToolTip(plainToolTip(choice.text));
    }
}

void SyncConflictDialogBase::placeTextsOnReadingSide()
{
    // AlignAbsolute stops Qt from mirroring the side: in a right-to-left dialog a plain AlignRight
    // would end up on the left.
    const Qt::Alignment side = Qt::AlignAbsolute | (layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft);
    for (QLabel* label : findChildren<QLabel*>()) {
        // Icons, and labels that name their own side, stay as they are.
        if (!label->pixmap().isNull() || (label->alignment() & Qt::AlignHorizontal_Mask) != Qt::AlignLeft) continue;
        // The horizontal mask includes AlignAbsolute, so a label changed here no longer equals
        // plain AlignLeft, and a second call passes over it.
        label->setAlignment(side | (label->alignment() & Qt::AlignVertical_Mask));
    }
}

void SyncConflictDialogBase::showError(const QString& message)
{
    EnhancedSnackBar::showError(this, message, EnhancedSnackBar::Duration(2000));
}

void SyncConflictDialogBase::finish()
{
    // Set before accept(), which can send a close event that closeEvent() would otherwise refuse.
    // The flag is not cleared again, so a dialog serves for one answer.
    finishing_ = true;
    accept();
}

// Calls to close() from code are refused as well until finish() has run.
void SyncConflictDialogBase::closeEvent(QCloseEvent* event)
{
    if (finishing_) {
        QDialog::closeEvent(event);
        return;
    }
    event->ignore();
}

}  // namespace orvo

#include "moc_sync_conflict_dialog_base.cpp"
