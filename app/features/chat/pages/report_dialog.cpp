/*
 * Builds the dialog that asks why a message is reported. It sends nothing itself: "Send Report"
 * only accepts the dialog, and the caller then reads reason() and details(). The button group is
 * the link between the parts: its ids are positions in the reason lists, a toggle in it
 * re-evaluates canSend(), and that decides whether the send button is enabled. Quote, notice,
 * reasons and details scroll together, while title and buttons stay in place.
 */
#include "app/features/chat/pages/report_dialog.h"
#include "app/features/chat/widgets/panel_style.h"
#include "app/features/chat/models/chat_texts.h"

#include "app/features/chat/models/chat_info_texts.h"
#include "app/theme/app_theme.h"
#include "app/theme/readable_tone.h"
#include "app/theme/theme_style_sheet.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace orvo {

namespace {

// Makes a label that shows text literally, which matters for the quoted message and the chat's
// name. The side is taken from the parent's direction at creation and fixed with AlignAbsolute, so
// a later change of direction does not move it; no parent means left.
QLabel* plain(const QString& text, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(true);
    const bool rtl = parent ? parent->layoutDirection() == Qt::RightToLeft : false;
    l->setAlignment(Qt::AlignAbsolute | Qt::AlignVCenter | (rtl ? Qt::AlignRight : Qt::AlignLeft));
    return l;
}

}  // namespace

ReportDialog::ReportDialog(const QString& preview, const QString& chatName, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("reportDialog"));
    setWindowTitle(chat_text::pick("Report Message", "الإبلاغ عن رسالة"));
    setMinimumWidth(420);
    const auto& scheme = AppTheme::current().scheme;
    auto* outer = new QVBoxLayout(this);
    QLabel* title = plain(chat_text::pick("Report Message", "الإبلاغ عن رسالة"), this);
    title->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: 700;"));
    outer->addWidget(title);
    auto* scroll = new QScrollArea(this);
    // Lets the body follow the width of the scroll area, so the wrapped labels break to fit it.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* body = new QWidget(scroll);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);

    QWidget* quote = roundedPanel(QStringLiteral("reportPreview"), scheme.surface, 8, body);
    auto* quoteRow = new QHBoxLayout(quote);
    quoteRow->addWidget(plain(QStringLiteral("\u275D"), quote), 0, Qt::AlignTop);
    QLabel* quoted = plain(preview, quote);
    quoted->setObjectName(QStringLiteral("reportPreviewText"));
    quoted->setStyleSheet(QStringLiteral("font-style: italic;"));
    // Longer quotes are cut off by the height: a line spacing of 17 gives 36.
    quoted->setMaximumHeight(quoted->fontMetrics().lineSpacing() * 2 + 2);  // at most two lines
    quoteRow->addWidget(quoted, 1);
    column->addWidget(quote);

    QLabel* notice = plain(chat_text::pick("The content of this message will be shared with our support team for review.", "ستتم مشاركة محتوى هذه الرسالة مع فريق الدعم لدينا للمراجعة."), body);
    notice->setObjectName(QStringLiteral("reportNotice"));
    // The warning's red in the shade that reads on the dialog.
    const QColor warning = readableTone(scheme.error, palette().color(QPalette::Window));
    notice->setStyleSheet(QStringLiteral("color: %1; border: 1px solid %1; border-radius: 8px; padding: 8px;").arg(warning.name()));
    column->addWidget(notice);
    column->addWidget(plain(chat_text::pick("Why are you reporting this message from %1?", "لماذا تبلغ عن هذه الرسالة من %1؟").arg(chatName), body));

    reasons_ = new QButtonGroup(this);
    const QStringList all = ChatInfoTexts::reportReasonLabels();
    for (int i = 0; i < all.size(); ++i) {
        auto* option = new QRadioButton(all.at(i), body);
        option->setObjectName(QStringLiteral("reportReason%1").arg(i));
        // The id is the index into the labels, and reason() uses it in reportReasons(). The two
        // lists must therefore keep the same order and length: the third button has id 2 and
        // stands for reportReasons().at(2).
        reasons_->addButton(option, i);
        column->addWidget(option);
    }
    details_ = new QPlainTextEdit(body);
    details_->setObjectName(QStringLiteral("reportDetails"));
    details_->setPlaceholderText(chat_text::pick("Provide more context about your report...", "قدّم مزيدًا من التفاصيل حول بلاغك..."));
    details_->setToolTip(chat_text::pick("Additional details (optional)", "تفاصيل إضافية (اختياري)"));
    // Room for three lines plus 16 pixels; longer text scrolls inside the field.
    details_->setFixedHeight(details_->fontMetrics().lineSpacing() * 3 + 16);
    column->addWidget(plain(chat_text::pick("Additional details (optional)", "تفاصيل إضافية (اختياري)"), body));
    column->addWidget(details_);
    // Set only now that the body has its layout, as QScrollArea needs that to show the widget. The
    // scroll area takes ownership of it.
    scroll->setWidget(body);
    outer->addWidget(scroll, 1);

    auto* actions = new QHBoxLayout;
    actions->addStretch();
    auto* cancel = new QPushButton(chat_text::pick("Cancel", "إلغاء"), this);
    cancel->setObjectName(QStringLiteral("reportCancel"));
    // The way back is a line of text; only the answer is filled.
    cancel->setProperty("variant", QStringLiteral("text"));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    send_ = new QPushButton(chat_text::pick("Send Report", "إرسال البلاغ"), this);
    send_->setObjectName(QStringLiteral("reportSend"));
    // Its own sheet wins over the program's, so the disabled look is the theme's, spelled out;
    // its corners the program's buttons' and its height Cancel's beside it.
    const auto& text = AppTheme::current().components.textButton;
    // The first arg() fills %1 to %3 in one pass, and the next two fill the lowest number left, %4
    // and then %5. The order of the calls therefore matters, and the disabled rule's text must not
    // hold a numbered marker of its own.
    send_->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; padding: %4px %5px; }"
                                        "QPushButton:disabled { %3 }")
                             .arg(scheme.error.name(), scheme.onError.name(), ThemeStyleSheet::disabledButton(AppTheme::current()))
                             .arg(text.paddingV)
                             .arg(text.paddingH));
    // No reason is chosen at the start, so the button waits for the first toggle.
    send_->setEnabled(false);
    connect(send_, &QPushButton::clicked, this, &QDialog::accept);
    // Changing the choice toggles two buttons, one off and one on. Asking canSend() each time,
    // rather than trusting the signal's arguments, gives the right state after both.
    connect(reasons_, &QButtonGroup::idToggled, this, [this] { send_->setEnabled(canSend()); });
    actions->addWidget(cancel);
    actions->addWidget(send_);
    outer->addLayout(actions);
}

QString ReportDialog::reason() const
{
    // checkedId() is -1 while nothing is chosen; that gives an empty string instead of an index
    // out of range. The text returned comes from reportReasons(), not from the label on the
    // button.
    const int id = reasons_->checkedId();
    return id < 0 ? QString() : ChatInfoTexts::reportReasons().at(id);
}

// Trimmed, so details made of spaces or line breaks alone count as empty.
QString ReportDialog::details() const { return details_->toPlainText().trimmed(); }
bool ReportDialog::canSend() const { return reasons_->checkedId() >= 0; }

void ReportDialog::chooseReason(int index)
{
    // An index without a button is ignored. Checking one emits the same toggle as a click, so the
    // send button is enabled too.
    if (QAbstractButton* b = reasons_->button(index)) b->setChecked(true);
}

void ReportDialog::setDetails(const QString& text) { details_->setPlainText(text); }

}  // namespace orvo
