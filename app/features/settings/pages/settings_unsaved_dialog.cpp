/*
 * Builds the question box by hand and hands it to a ModalBarrier over the caller's window, which
 * reports back one QVariant when it closes. Each button closes the barrier with its Answer as an
 * int, and the barrier's callback turns that int back into an Answer for the caller. A close
 * without a value arrives there as a null QVariant and counts as cancel. The call returns at once,
 * so the caller goes on only in its callback.
 */
#include "app/features/settings/pages/settings_unsaved_dialog.h"

#include "app/features/settings/widgets/settings_page_layout.h"
#include "app/theme/app_theme.h"
#include "app/widgets/material_icons.h"
#include "app/widgets/modal_barrier.h"
#include "app/widgets/text_look.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvo {

void SettingsUnsavedDialog::ask(QWidget* over, bool english, std::function<void(Answer)> answered)
{
    const ThemeData& theme = AppTheme::current();
    // Picks one of two UTF-8 literals; fromUtf8 is needed because the Arabic text is not Latin-1.
    const auto tr2 = [english](const char* en, const char* ar) { return QString::fromUtf8(english ? en : ar); };
    auto* box = new QFrame;
    box->setObjectName(QStringLiteral("settingsUnsavedDialog"));
    // The children inherit this direction, so the title row and the buttons mirror in Arabic
    // without code of their own.
    box->setLayoutDirection(english ? Qt::LeftToRight : Qt::RightToLeft);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(24, 20, 24, 16);
    column->setSpacing(16);
    auto* titleRow = new QHBoxLayout;
    auto* icon = new QLabel(box);
    icon->setPixmap(MaterialIcons::pixmap(MaterialIcons::warning, theme.colors.warning, 24, box->devicePixelRatioF()));
    titleRow->addWidget(icon);
    auto* title = makeHeading(tr2("Unsaved Changes", "تغييرات غير محفوظة"), 18, box);
    title->setObjectName(QStringLiteral("dialogTitle"));
    titleRow->addWidget(title, 1);
    column->addLayout(titleRow);
    auto* message = makeWrappedText(tr2("You have unsaved changes. What would you like to do?",
                                        "لديك تغييرات غير محفوظة. ماذا تريد أن تفعل؟"),
                                    15, QFont::Normal, theme.scheme.onSurface, box);
    column->addWidget(message);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* discard = new QPushButton(tr2("Discard", "تجاهل"), box);
    discard->setObjectName(QStringLiteral("discardButton"));
    auto* cancel = new QPushButton(tr2("Cancel", "إلغاء"), box);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    auto* save = new QPushButton(tr2("Save", "حفظ"), box);
    save->setObjectName(QStringLiteral("saveButton"));
    save->setStyleSheet(QStringLiteral("QPushButton{background:%1;color:%2;font-weight:600;padding:8px 18px;"
                                       "border-radius:6px;border:none}")
                            .arg(theme.scheme.primary.name(), theme.scheme.onPrimary.name()));
    for (QPushButton* b : {discard, cancel}) {
        b->setFlat(true);
        b->setProperty("variant", QStringLiteral("text"));
    }
    // The order of this list is the order in the row: Discard, Cancel, Save from the leading side.
    // Auto-default is off so that a QDialog as the window does not press one of them by itself on
    // Return.
    for (QPushButton* b : {discard, cancel, save}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    column->addLayout(buttons);

    // An empty callback is allowed and the answer is then dropped. The cast back relies on
    // closeWith sending only Answer values: Discard travels as 0, Cancel as 1, Save as 2.
    auto* barrier = new ModalBarrier(over->window(), box, QSize(440, 200), [answered](const QVariant& result) {
        if (answered) answered(result.isNull() ? Answer::cancel : static_cast<Answer>(result.toInt()));
    });
    const auto closeWith = [barrier](Answer a) { barrier->close(static_cast<int>(a)); };
    // The barrier is the context object of the three connections, so they end with it and no click
    // can reach a deleted barrier.
    QObject::connect(discard, &QPushButton::clicked, barrier, [closeWith] { closeWith(Answer::discard); });
    QObject::connect(cancel, &QPushButton::clicked, barrier, [closeWith] { closeWith(Answer::cancel); });
    QObject::connect(save, &QPushButton::clicked, barrier, [closeWith] { closeWith(Answer::save); });
    // The keys start on Save, the answer drawn as the one to give: Return on
    // the first button, Discard, threw the edits away.
    save->setFocus(Qt::OtherFocusReason);
}

}  // namespace orvo
