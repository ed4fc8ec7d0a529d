/*
 * Asks in a modal dialog whether a delete takes one task or its whole series, and gives the answer
 * back as a short text. ask() runs it; a click on one of the two cards stores that card's value
 * and accepts, while the Cancel button rejects. The value is read only after acceptance, so a
 * refusal comes back as an empty text.
 */
#include "app/features/calendar/widgets/task_delete_scope_dialog.h"

#include "app/l10n/program_language.h"
#include "app/widgets/material_icons.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvo {

namespace {

QString text(const char* english, const char* arabic) { return inProgramLanguage(english, arabic); }

QLabel* iconLabel(char16_t code, const QColor& colour, int size)
{
    auto* l = new QLabel;
    l->setPixmap(MaterialIcons::pixmap(code, colour, size));
    l->setFixedSize(size, size);
    return l;
}

}  // namespace

TaskDeleteScopeDialog::TaskDeleteScopeDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("taskDeleteScope"));
    setWindowTitle(text("Delete Recurring Task", "حذف مهمة متكررة"));
    setMinimumWidth(360);
    auto* v = new QVBoxLayout(this);
    auto* title = new QHBoxLayout;
    title->addWidget(iconLabel(0xe872, QColor(0xFFC62828), 22));  // bin
    auto* heading = new QLabel(text("Delete Recurring Task", "حذف مهمة متكررة"));
    heading->setStyleSheet(QStringLiteral("font-size: 16px; font-weight: 700;"));
    title->addWidget(heading, 1);
    v->addLayout(title);

    auto* notice = new QFrame;
    notice->setObjectName(QStringLiteral("seriesNotice"));
    notice->setStyleSheet(QStringLiteral("#seriesNotice { border: 1px solid #FFCC80; border-radius: 8px; background: #FFF3E0; }"
                                         " #seriesNotice QLabel { color: #8A4B00; }"));
    auto* n = new QHBoxLayout(notice);
    n->addWidget(iconLabel(MaterialIcons::info, QColor(0xFFF57C00), 18));
    auto* noticeText = new QLabel(text("This is part of a recurring task series.", "هذه المهمة جزء من سلسلة مهام متكررة."));
    noticeText->setWordWrap(true);
    n->addWidget(noticeText, 1);
    v->addWidget(notice);
    v->addWidget(new QLabel(text("What would you like to delete?", "ما الذي تريد حذفه؟")));
    // The last argument is what ask() returns, so it is not translated.
    v->addWidget(option(QStringLiteral("deleteSingle"), 0xe8df, QColor(0xFF1976D2), text("This Task Only", "هذه المهمة فقط"),
                        text("Delete only this instance", "حذف هذه المرة فقط"), QStringLiteral("single")));
    v->addWidget(option(QStringLiteral("deleteSeries"), 0xe16c, QColor(0xFFC62828), text("Entire Series", "السلسلة كاملة"),
                        text("Delete all tasks in this recurring series", "حذف جميع مهام هذه السلسلة المتكررة"),
                        QStringLiteral("series")));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* cancel = new QPushButton(text("Cancel", "إلغاء"));
    cancel->setObjectName(QStringLiteral("deleteScopeCancel"));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(cancel);
    v->addLayout(buttons);
}

// A card tinted and framed in its colour: icon, title in the colour, the
// subtitle under it and a forward arrow. A click chooses it.
QWidget* TaskDeleteScopeDialog::option(const QString& name, char16_t icon, const QColor& colour, const QString& title,
                                       const QString& subtitle, const QString& value)
{
    auto* card = new QPushButton;
    card->setObjectName(name);
    card->setAccessibleName(title);
    card->setCursor(Qt::PointingHandCursor);
    // A QPushButton takes its size hint from its own text, which is empty here, and not from the
    // layout inside it, so the room for two lines has to be asked for.
    card->setMinimumHeight(56);
    // The fill is the card's colour at alpha 20 of 255, and HexArgb keeps that alpha: #1976D2
    // becomes #141976d2, as 20 is 14 in hexadecimal. The rule is bound to the card's name, so the
    // labels inside do not take its border.
    card->setStyleSheet(QStringLiteral("#%1 { text-align: left; border: 1px solid %2; border-radius: 8px; background: %3; }")
                            .arg(name, colour.name(), QColor(colour.red(), colour.green(), colour.blue(), 20).name(QColor::HexArgb)));
    auto* h = new QHBoxLayout(card);
    h->addWidget(iconLabel(icon, colour, 22));
    auto* texts = new QVBoxLayout;
    auto* t = new QLabel(title);
    t->setObjectName(name + QStringLiteral("Title"));
    t->setStyleSheet(QStringLiteral("color: %1; font-weight: 600; background: transparent; border: none;").arg(colour.name()));
    texts->addWidget(t);
    auto* s = new QLabel(subtitle);
    s->setObjectName(name + QStringLiteral("Subtitle"));
    s->setStyleSheet(QStringLiteral("color: #616161; font-size: 12px; background: transparent; border: none;"));
    texts->addWidget(s);
    h->addLayout(texts, 1);
    // The forward arrow points left in a right to left dialog. The direction is read once, while
    // the card is built.
    h->addWidget(iconLabel(layoutDirection() == Qt::RightToLeft ? 0xe5cb : 0xe5cc, QColor(0xFF757575), 18));
    // Runs after the labels are in the card's layout, which makes them its children; earlier the
    // search would find none. The mouse then sees the button alone, wherever on the card it
    // points.
    for (QLabel* l : card->findChildren<QLabel*>()) l->setAttribute(Qt::WA_TransparentForMouseEvents);
    // value is copied into the handler and stored before accept(), which ends exec(); ask() reads
    // choice_ straight after.
    connect(card, &QPushButton::clicked, this, [this, value] {
        choice_ = value;
        accept();
    });
    return card;
}

QString TaskDeleteScopeDialog::ask(QWidget* parent)
{
    TaskDeleteScopeDialog dialog(parent);
    return dialog.exec() == QDialog::Accepted ? dialog.choice() : QString();
}

}  // namespace orvo

#include "moc_task_delete_scope_dialog.cpp"
