/*
 * Builds a two-button message box and, in askDestructive(), runs it and turns the button pressed
 * into yes or no. The two functions are tied by the answer button's object name, which one sets
 * and the other compares.
 */
#include "app/features/chat/pages/destructive_question.h"

#include "app/features/chat/models/chat_texts.h"
#include "app/features/chat/models/message_actions.h"
#include "app/theme/app_theme.h"

#include <QMessageBox>
#include <QPushButton>
#include <QStyle>

#include <memory>

namespace orvo {

QMessageBox* destructiveQuestion(QWidget* parent, const ConfirmText& text, const QString& action)
{
    auto* box = new QMessageBox(QMessageBox::NoIcon, text.title, QString(), QMessageBox::NoButton, parent);
    box->setObjectName(QStringLiteral("destructiveQuestion"));
    box->setTextFormat(Qt::RichText);
    // The title is put into rich text, so it is escaped: an ampersand or angle bracket in it shows
    // as typed.
    box->setText(QStringLiteral("<b style=\"font-size: 16px;\">%1</b>").arg(text.title.toHtmlEscaped()));
    box->setInformativeText(text.text);
    // As the one button with the reject role, it is also what Escape and closing the box count as.
    QPushButton* cancel = box->addButton(chat_text::pick("Cancel", "إلغاء"), QMessageBox::RejectRole);
    cancel->setObjectName(QStringLiteral("questionCancel"));
    cancel->setProperty("variant", QStringLiteral("text"));
    // Polished as the box took it: the program's sheet reads the property again.
    cancel->style()->unpolish(cancel);
    cancel->style()->polish(cancel);
    QPushButton* yes = box->addButton(action, QMessageBox::AcceptRole);
    yes->setObjectName(QStringLiteral("questionAnswer"));
    // The theme fills buttons in its primary colour: the error colour as text on it would not read.
    const ThemeData& theme = AppTheme::current();
    yes->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; }")
                           .arg(theme.scheme.error.name(), theme.scheme.onError.name()));
    return box;
}

bool askDestructive(QWidget* parent, const ConfirmText& text, const QString& action)
{
    std::unique_ptr<QMessageBox> box(destructiveQuestion(parent, text, action));
    box->exec();
    // For buttons added by hand exec() returns no usable answer, so the clicked button is asked.
    // Renaming it in destructiveQuestion() alone would turn each yes into a no.
    return box->clickedButton() && box->clickedButton()->objectName() == QLatin1String("questionAnswer");
}

}  // namespace orvo
