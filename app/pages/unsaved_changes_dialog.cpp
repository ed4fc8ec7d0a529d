/*
 * Builds a window-modal question from the current theme and a two-language text helper, and turns
 * each way out of it into one of three answers. ask() creates and opens the dialog, and the
 * caller's callback is held in answer_ from construction on. The three buttons and the dialog's
 * own finished signal all run into finish(), which hands the answer to answer_. The cast that
 * tells whether a page can hold unsaved edits is defined here too.
 */
#include "app/pages/unsaved_changes_dialog.h"

#include "app/pages/home_page_catalog.h"
#include "app/pages/unsaved_changes_page.h"
#include "app/theme/app_theme.h"
#include "app/theme/readable_tone.h"
#include "app/widgets/material_icons.h"
#include "app/widgets/text_look.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvo {

namespace {
constexpr char16_t kWarningAmber = 0xf083;
}

// A cross-cast: QWidget and UnsavedChangesPage are unrelated bases, so it succeeds only for an
// object whose class publicly inherits both. A null page gives nullptr.
UnsavedChangesPage* UnsavedChangesPage::of(QWidget* page)
{
    return dynamic_cast<UnsavedChangesPage*>(page);
}

UnsavedChangesDialog* UnsavedChangesDialog::ask(QWidget* parent, const QString& place,
                                                std::function<void(Answer)> answered)
{
    // The dialog is parented to the top-level window, not to the widget passed in, so it outlives
    // that widget if only the page is replaced. A null parent gives a dialog without an owner.
    auto* dialog = new UnsavedChangesDialog(parent ? parent->window() : nullptr, place, std::move(answered));
    dialog->open();
    // The pointer is good only until the dialog closes, because the constructor sets
    // WA_DeleteOnClose; a caller that keeps it needs a QPointer.
    return dialog;
}

QString UnsavedChangesDialog::answerName(Answer answer)
{
    switch (answer) {
    case Answer::cancel: return QStringLiteral("cancel");
    case Answer::saveAndExit: return QStringLiteral("save and exit");
    case Answer::leaveWithoutSaving: return QStringLiteral("leave without saving");
    }
    // Reached only for a value outside the enum. The switch has no default, so a compiler can warn
    // when a new Answer is left out.
    return {};
}

UnsavedChangesDialog::UnsavedChangesDialog(QWidget* parent, const QString& place, std::function<void(Answer)> answered)
    : QDialog(parent), answer_(std::move(answered))
{
    setObjectName(QStringLiteral("unsavedChangesDialog"));
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(true);
    const ThemeData& theme = AppTheme::current();
    const auto tr2 = HomePageCatalog::tr2;
    setWindowTitle(tr2("Unsaved Changes", "تغييرات غير محفوظة"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 16);
    layout->setSpacing(16);

    auto* titleRow = new QHBoxLayout;
    auto* icon = new QLabel(this);
    icon->setPixmap(MaterialIcons::pixmap(kWarningAmber, theme.colors.warningDark, 24, devicePixelRatioF()));
    icon->setFixedSize(36, 36);
    icon->setAlignment(Qt::AlignCenter);
    QColor tint = theme.colors.warning;
    tint.setAlphaF(0.1);
    TextLook::fill(icon, tint);
    auto* title = new QLabel(windowTitle(), this);
    title->setObjectName(QStringLiteral("unsavedChangesTitle"));
    TextLook::apply(title, 18, QFont::DemiBold, theme.scheme.onSurface);
    titleRow->addWidget(icon);
    titleRow->addSpacing(12);
    titleRow->addWidget(title, 1);
    layout->addLayout(titleRow);

    const QString words = tr2("You have unsaved changes in %1. What would you like to do?",
                              "لديك تغييرات غير محفوظة في %1. ماذا تريد أن تفعل؟")
                              .arg(place.isEmpty() ? tr2("Settings", "الإعدادات") : place);
    // Laid out as a document: the plain label breaks right-to-left lines a
    // little wider than it draws them, cutting the first line's last word.
    auto* message = new QLabel(words.toHtmlEscaped(), this);
    // Rich text would read a "<" or "&" in a page title as markup, which is why the words were
    // escaped above. The accessible name takes the unescaped words, so a title such as "Tax &
    // Fees" is read out as written.
    message->setTextFormat(Qt::RichText);
    message->setAccessibleName(words);
    message->setObjectName(QStringLiteral("unsavedChangesMessage"));
    message->setWordWrap(true);
    TextLook::apply(message, 16, QFont::Normal, theme.scheme.onSurface);
    layout->addWidget(message);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* cancel = new QPushButton(tr2("Cancel", "إلغاء"), this);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    // Plain: staying is not filled like the program's other buttons.
    cancel->setProperty("variant", QStringLiteral("text"));
    auto* save = new QPushButton(tr2("Save and Exit", "حفظ والخروج"), this);
    save->setObjectName(QStringLiteral("saveAndExitButton"));
    // The success green, darkened until its white words read.
    save->setStyleSheet(QStringLiteral("QPushButton{background:%1;color:white;font-weight:600;padding:8px 16px;"
                                       "border-radius:6px;border:none}")
                            .arg(readableTone(theme.colors.success, Qt::white).name()));
    auto* leave = new QPushButton(tr2("Leave Without Saving", "مغادرة بدون حفظ"), this);
    leave->setObjectName(QStringLiteral("leaveButton"));
    leave->setFlat(true);
    // This button has no fill of its own, so the error colour is adjusted against the dialog's
    // background, not against white as for the save button.
    leave->setStyleSheet(QStringLiteral("QPushButton{color:%1;font-weight:600;padding:8px 12px;border:none}")
                             .arg(readableTone(theme.colors.error, theme.components.dialog.background).name()));
    for (QPushButton* button : {cancel, save, leave}) {
        // Push buttons in a QDialog are auto-default unless told otherwise, and Enter would then
        // press one of them. Turned off, Enter alone cannot save or discard edits.
        button->setAutoDefault(false);
        buttons->addWidget(button);
    }
    layout->addLayout(buttons);

    // A button click calls finish() directly, and closing the dialog emits finished, which calls
    // it again with cancel. Nothing here filters the second call; keeping the first answer is left
    // to answer_.
    connect(cancel, &QPushButton::clicked, this, [this] { finish(Answer::cancel); });
    connect(save, &QPushButton::clicked, this, [this] { finish(Answer::saveAndExit); });
    connect(leave, &QPushButton::clicked, this, [this] { finish(Answer::leaveWithoutSaving); });
    // Escape, the window's close button or the parent going away: Cancel.
    connect(this, &QDialog::finished, this, [this] { finish(Answer::cancel); });
}

}  // namespace orvo

#include "moc_unsaved_changes_dialog.cpp"
