#include "app/features/hr/widgets/hr_form_dialog.h"

#include "app/data/queries/local_day.h"
#include "app/features/hr/widgets/hr_date_field.h"
#include "app/features/hr/widgets/hr_field_height.h"
#include "app/theme/app_theme.h"
#include "app/theme/muted_ink.h"
#include "app/theme/readable_tone.h"
#include "app/theme/theme_style_sheet.h"
#include "app/widgets/enter_activates.h"
#include "app/widgets/theme_change.h"
#include "app/l10n/calendar_locale.h"
#include "app/widgets/fitted_text_area.h"
#include "app/widgets/material_icons.h"
#include "app/widgets/toggle_switch.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QDateEdit>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QToolButton>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <QCoreApplication>
#include <QLayout>

#include <algorithm>

namespace orvo {

HrFormDialog::HrFormDialog(Texts texts, QWidget* parent)
    : QDialog(parent), thing_(texts.thing), actionLabel_(texts.actionLabel)
{
    setModal(true);
    setMinimumWidth(600);
    setMaximumHeight(700);
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(24, 20, 24, 20);
    root->setSpacing(12);
    buildHeader(root, texts);

    auto* scroll = scroll_ = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // Tab goes to the fields, not to the area around them (a stop with nothing to show).
    scroll->setFocusPolicy(Qt::NoFocus);
    // On the dialog's own colour: the toolkit's base was a black band behind the fields on the dark theme.
    scroll->setObjectName(QStringLiteral("hrDialogFields"));
    scroll->setStyleSheet(QStringLiteral("#hrDialogFields, #hrDialogFields > QWidget, #hrDialogFields > QWidget > QWidget"
                                         " { background: transparent; }"));
    auto* body = new QWidget(scroll);
    fields_ = new QVBoxLayout(body);
    fields_->setContentsMargins(0, 0, 0, 0);
    fields_->setSpacing(4);
    scroll->setWidget(body);
    root->addWidget(scroll, 1);

    message_ = new QLabel(this);
    message_->setObjectName(QStringLiteral("hrDialogMessage"));
    message_->setWordWrap(true);
    message_->setStyleSheet(QStringLiteral("color: #B91C1C;"));
    message_->hide();
    root->addWidget(message_);
    buildFooter(root);
}

void HrFormDialog::showEvent(QShowEvent* event)
{
    // A label aligns by its own text, so an English caption on an Arabic form
    // sat at the left, away from its right-aligned field: anchor each label
    // left at its default to the form's leading side.
    if (layoutDirection() == Qt::RightToLeft)
        for (QLabel* label : findChildren<QLabel*>()) {
            const Qt::Alignment a = label->alignment();
            if ((a & Qt::AlignHorizontal_Mask) == Qt::AlignLeft && !(a & Qt::AlignAbsolute))
                label->setAlignment(Qt::AlignRight | Qt::AlignAbsolute | (a & Qt::AlignVertical_Mask));
        }
    QDialog::showEvent(event);
}

void HrFormDialog::setVisible(bool visible)
{
    if (visible && !isVisible() && !testAttribute(Qt::WA_Resized)) {
        // Until shown, some fields measure as before the style sheet: the
        // first picker in the application's font, a text area with the frame
        // from before the padding. Shown is after the size is chosen, so the
        // form came out a few pixels short and scrolled.
        ensurePolished();
        for (const Field& field : std::as_const(byName_)) {
            QWidget* input = field.input;
            input->style()->unpolish(input);
            input->style()->polish(input);
            QEvent changed(QEvent::StyleChange);
            QCoreApplication::sendEvent(input, &changed);
            input->updateGeometry();
        }
        for (QLayout* inner : findChildren<QLayout*>()) inner->invalidate();
    }
    if (visible && !isVisible()) placeFooterLast();
    QDialog::setVisible(visible);
}

QSize HrFormDialog::sizeHint() const
{
    QSize size = QDialog::sizeHint();
    // The scroll area asks for a few lines only; the form says what it needs.
    const int missing = scroll_->widget()->sizeHint().height() + 2 * scroll_->frameWidth() - scroll_->sizeHint().height();
    if (missing > 0) size.rheight() += missing;
    size.setHeight(std::min(size.height(), maximumHeight()));
    return size;
}

void HrFormDialog::placeFooterLast()
{
    QList<QWidget*> footer;
    for (int i = 0; i < footer_->count(); ++i)
        if (QWidget* button = footer_->itemAt(i)->widget()) footer << button;
    QWidget* last = nullptr;
    // Qt moves a control only after one that takes the focus (and past its own parts).
    for (QWidget* w = nextInFocusChain(); w && w != this; w = w->nextInFocusChain())
        if (isAncestorOf(w) && !footer.contains(w) && w->focusPolicy() != Qt::NoFocus) last = w;
    for (QWidget* button : std::as_const(footer)) {
        if (last) QWidget::setTabOrder(last, button);
        last = button;
    }
    // The keys start in the first field unless the form chose another control.
    QWidget* first = nullptr;
    for (const QString& name : std::as_const(order_)) {
        QWidget* input = byName_.value(name).input;
        if (input && input->isVisibleTo(this) && input->isEnabled() && (input->focusPolicy() & Qt::TabFocus)) {
            first = input;
            break;
        }
    }
    QWidget* focused = focusWidget();
    if (first && (!focused || focused->objectName() == QStringLiteral("hrDialogClose") || footer.contains(focused)))
        first->setFocus(Qt::OtherFocusReason);
}

void HrFormDialog::buildHeader(QVBoxLayout* root, const Texts& texts)
{
    auto* row = new QHBoxLayout;
    // Assistive tools name a dialog by its window title.
    setWindowTitle(texts.title);
    if (texts.icon) {
        auto* icon = new QLabel(this);
        icon->setObjectName(QStringLiteral("hrDialogIcon"));
        followIconSquare(icon, texts.icon);
        row->addWidget(icon, 0, Qt::AlignTop);
    }
    auto* titles = new QVBoxLayout;
    auto* title = new QLabel(texts.title, this);
    title->setObjectName(QStringLiteral("hrDialogTitle"));
    title->setStyleSheet(QStringLiteral("font-size: 20px; font-weight: 600;"));
    auto* subtitle = new QLabel(texts.subtitle, this);
    subtitle->setObjectName(QStringLiteral("hrDialogSubtitle"));
    subtitle->setStyleSheet(mutedSheet(QStringLiteral("color: palette(placeholder-text);")));
    subtitle->setVisible(!texts.subtitle.isEmpty());
    titles->addWidget(title);
    titles->addWidget(subtitle);
    row->addLayout(titles, 1);
    auto* close = new QToolButton(this);
    close->setObjectName(QStringLiteral("hrDialogClose"));
    close->setText(QStringLiteral("✕"));
    // In the form's language, as its buttons are.
    close->setAccessibleName(texts.title.isRightToLeft() ? QStringLiteral("إغلاق") : QStringLiteral("Close"));
    close->setToolTip(close->accessibleName());
    close->setAutoRaise(true);
    connect(close, &QToolButton::clicked, this, &QDialog::reject);
    // A tool button lets Return go on to the form's default: focused, it would have saved.
    EnterActivates::install(close);
    row->addWidget(close, 0, Qt::AlignTop);
    root->addLayout(row);
}

void HrFormDialog::buildFooter(QVBoxLayout* root)
{
    auto* row = footer_ = new QHBoxLayout;
    row->addStretch();
    // Cancel speaks the language of the form's own action: some forms are
    // English on an Arabic program.
    const bool arabic = actionLabel_.isRightToLeft();
    cancel_ = new QPushButton(arabic ? QStringLiteral("إلغاء") : QStringLiteral("Cancel"), this);
    cancel_->setObjectName(QStringLiteral("hrDialogCancel"));
    // Only the form's action is filled.
    cancel_->setProperty("variant", QStringLiteral("text"));
    action_ = new QPushButton(actionLabel_, this);
    action_->setObjectName(QStringLiteral("hrDialogAction"));
    action_->setDefault(true);
    action_->setMinimumWidth(110);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    connect(action_, &QPushButton::clicked, this, &HrFormDialog::submit);
    row->addWidget(cancel_);
    row->addWidget(action_);
    root->addLayout(row);
}

HrFormDialog::Field HrFormDialog::makeRow(const QString& name, const QString& label, QWidget* input,
                                          const QString& help)
{
    Field field;
    field.input = input;
    auto* caption = new QLabel(label, this);
    caption->setStyleSheet(QStringLiteral("font-weight: 600; margin-top: 8px;"));
    // A margin gives the label a frame, and a framed label indents its words by half an "x":
    // the caption stood 4 px in from its help line, field and message.
    caption->setIndent(0);
    fields_->addWidget(caption);
    field.parts << caption;
    if (!help.isEmpty()) {
        auto* line = new QLabel(help, this);
        line->setWordWrap(true);  // a long line must not widen the form past the dialog
        line->setStyleSheet(mutedSheet(QStringLiteral("color: palette(placeholder-text); font-size: 12px;")));
        fields_->addWidget(line);
        field.parts << line;
    }
    input->setObjectName(name);
    fields_->addWidget(input);
    field.parts << input;
    field.error = new QLabel(this);
    field.error->setObjectName(name + QStringLiteral("Error"));
    field.error->setStyleSheet(QStringLiteral("color: #DC2626; font-size: 12px;"));
    field.error->hide();
    fields_->addWidget(field.error);
    order_ << name;
    return field;
}

void HrFormDialog::setFieldVisible(const QString& name, bool visible)
{
    const auto it = byName_.find(name);
    if (it == byName_.end()) return;
    for (QWidget* part : it->parts) part->setVisible(visible);
    if (!visible) it->error->hide();
}

QLineEdit* HrFormDialog::addLineField(const QString& name, const QString& label, const QString& hint, Check check,
                                      const QString& help)
{
    auto* edit = new HrSizedField<QLineEdit>(this);
    edit->setPlaceholderText(hint);
    Field field = makeRow(name, label, edit, help);
    field.check = std::move(check);
    byName_.insert(name, field);
    return edit;
}

QPlainTextEdit* HrFormDialog::addTextArea(const QString& name, const QString& label, const QString& hint, int lines,
                                          const QString& help)
{
    auto* edit = new FittedTextArea(lines, this);
    edit->setPlaceholderText(hint);
    edit->setTabChangesFocus(true);
    edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    byName_.insert(name, makeRow(name, label, edit, help));
    return edit;
}

HrChoiceField* HrFormDialog::addChoice(const QString& name, const QString& label, const QString& hint,
                                       const QString& required, bool inSnackbar, const QString& help)
{
    auto* choice = new HrChoiceField(this);
    choice->setPlaceholderText(hint);
    Field field = makeRow(name, label, choice, help);
    field.required = required;
    field.inSnackbar = inSnackbar;
    byName_.insert(name, field);
    return choice;
}

void HrFormDialog::pairFields(const QString& first, const QString& second, const QString& between)
{
    const auto a = byName_.constFind(first), b = byName_.constFind(second);
    if (a == byName_.constEnd() || b == byName_.constEnd() || a->parts.isEmpty() || b->parts.isEmpty()) return;
    const int at = fields_->indexOf(a->parts.first());
    auto* row = new QWidget(this);
    // Captions on one line, inputs on the next, messages under them.
    auto* grid = new QGridLayout(row);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(4);
    const auto place = [this, grid](const Field& field, int column) {
        auto* heading = new QVBoxLayout;
        heading->setSpacing(4);
        for (QWidget* part : field.parts) {
            fields_->removeWidget(part);
            if (part != field.input) heading->addWidget(part);
        }
        fields_->removeWidget(field.error);
        grid->addLayout(heading, 0, column, Qt::AlignBottom);
        // Half the row each, whatever the widest text a box could hold.
        QSizePolicy policy = field.input->sizePolicy();
        policy.setHorizontalPolicy(QSizePolicy::Ignored);
        field.input->setSizePolicy(policy);
        grid->addWidget(field.input, 1, column);
        grid->addWidget(field.error, 2, column);
        grid->setColumnStretch(column, 1);
    };
    place(*a, 0);
    if (!between.isEmpty()) {
        auto* word = new QLabel(between, row);
        word->setObjectName(first + QStringLiteral("Between"));
        grid->addWidget(word, 1, 1, Qt::AlignVCenter);
    }
    place(*b, 2);
    fields_->insertWidget(at, row);
}

QLabel* HrFormDialog::addNote(const QString& name, const QString& text)
{
    auto* note = new QLabel(text, this);
    note->setObjectName(name);
    note->setWordWrap(true);
    followInfoLook(note, nullptr, QStringLiteral("padding: 10px 12px; margin-top: 12px;"));
    fields_->addWidget(note);
    return note;
}

void HrFormDialog::followIconSquare(QLabel* square, char16_t glyph)
{
    square->setFixedSize(40, 40);
    square->setAlignment(Qt::AlignCenter);
    // A fixed light violet square stood out pale on the dark dialog.
    ThemeChange::follow(square, [square, glyph] {
        const ThemeData& t = AppTheme::current();
        const QColor violet(0x8B, 0x5C, 0xF6);
        QColor tint = violet;
        tint.setAlphaF(t.isDark() ? 0.22 : 0.14);
        const QColor ground = toneOver(tint, t.components.dialog.background);
        square->setStyleSheet(QStringLiteral("background:%1;border-radius:10px;").arg(ThemeStyleSheet::color(ground)));
        square->setPixmap(MaterialIcons::pixmap(glyph, readableTone(violet, ground, 3.0), 24, square->devicePixelRatioF()));
    });
}

void HrFormDialog::followInfoLook(QWidget* box, QLabel* icon, const QString& extra)
{
    // Fixed light blues stood out as a pale box on the dark dialog.
    ThemeChange::follow(box, [box, icon, extra] {
        const ThemeData& t = AppTheme::current();
        const QColor tone = t.colors.info;
        QColor tint = tone, edge = tone;
        tint.setAlphaF(t.isDark() ? 0.18 : 0.08);
        edge.setAlphaF(0.35);
        const QColor ground = toneOver(tint, t.components.dialog.background);
        const QColor ink = readableTone(tone, ground);
        const QString name = box->objectName();
        box->setStyleSheet(QStringLiteral("#%1 { background: %2; color: %3; border: 1px solid %4; border-radius: 8px; %5 }"
                                          " #%1 QLabel { color: %3; background: transparent; border: none; }")
                               .arg(name, ThemeStyleSheet::color(ground), ThemeStyleSheet::color(ink),
                                    ThemeStyleSheet::color(toneOver(edge, t.components.dialog.background)), extra));
        if (icon) icon->setPixmap(MaterialIcons::pixmap(MaterialIcons::info, ink, 20, box->devicePixelRatioF()));
    });
}

QCheckBox* HrFormDialog::addCheck(const QString& name, const QString& label, const QString& subtitle)
{
    auto* box = new QCheckBox(label, this);
    box->setObjectName(name);
    box->setStyleSheet(QStringLiteral("margin-top: 8px;"));
    fields_->addWidget(box);
    auto* line = new QLabel(subtitle, this);
    line->setObjectName(name + QStringLiteral("Note"));
    line->setStyleSheet(mutedSheet(QStringLiteral("color: palette(placeholder-text); font-size: 12px; margin-left: 24px;")));
    fields_->addWidget(line);
    return box;
}

namespace {

// A switch's caption: a tap on the words flips the switch, as on a check box's.
class SwitchCaption : public QLabel {
public:
    SwitchCaption(const QString& text, QAbstractButton* target, QWidget* parent) : QLabel(text, parent), target_(target)
    {
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && target_) target_->toggle();
        QLabel::mouseReleaseEvent(event);
    }

private:
    QPointer<QAbstractButton> target_;
};

}  // namespace

QCheckBox* HrFormDialog::addSwitch(const QString& name, const QString& label, const QString& subtitle)
{
    auto* row = new QWidget(this);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 8, 0, 0);
    line->setSpacing(10);
    auto* toggle = new ToggleSwitch(row);
    toggle->setObjectName(name);
    toggle->setAccessibleName(label);
    auto* caption = new SwitchCaption(label, toggle, row);
    caption->setObjectName(name + QStringLiteral("Caption"));
    line->addWidget(toggle, 0, Qt::AlignVCenter);
    line->addWidget(caption, 1, Qt::AlignVCenter);
    fields_->addWidget(row);
    auto* note = new QLabel(subtitle, this);
    note->setObjectName(name + QStringLiteral("Note"));
    // Under the caption, past the switch's 44 px and the gap.
    note->setStyleSheet(mutedSheet(QStringLiteral("color: palette(placeholder-text); font-size: 12px; margin-left: 54px;")));
    fields_->addWidget(note);
    return toggle;
}

QDateEdit* HrFormDialog::addDate(const QString& name, const QString& label, const QDate& first, const QDate& last)
{
    auto* edit = new HrDateField(this);
    // A date edit laid out right to left turns its sections around ("2026,
    // 16 June, Tuesday"): it keeps its own order, set before the format, and
    // its text sits on the form's reading side.
    edit->setLayoutDirection(Qt::LeftToRight);
    if (QGuiApplication::isRightToLeft())
        if (auto* text = edit->findChild<QLineEdit*>()) text->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    edit->setCalendarPopup(true);
    edit->setDateRange(first, last);
    setDatePattern(edit, QStringLiteral("dddd, MMMM d, yyyy"));
    byName_.insert(name, makeRow(name, label, edit));
    return edit;
}

void HrFormDialog::setDatePattern(QDateEdit* edit, const QString& englishPattern)
{
    const bool english = AppLocalizations::of().localeName() == QLatin1String("en");
    edit->setLocale(calendarLocale(english));
    if (auto* popup = edit->calendarWidget()) popup->setLocale(calendarLocale(english));
    const bool namesMonth = englishPattern.contains(QLatin1String("MMM"));
    if (english || !namesMonth) {
        edit->setDisplayFormat(englishPattern);
        return;
    }
    // The edit keeps its left-to-right sections (laid out right to left it
    // would store them turned around); a right-to-left embedding makes the
    // Arabic date read from the right in the order it is written.
    edit->setDisplayFormat(QStringLiteral("\u202B") +
                           (englishPattern.contains(QLatin1String("ddd")) ? QStringLiteral("dddd، ") : QString()) +
                           QStringLiteral("d MMMM، yyyy\u202C"));
    // The box takes the text for right to left and would turn a plain
    // right alignment to the left: held right, on the form's reading side.
    if (auto* text = edit->findChild<QLineEdit*>(); text && QGuiApplication::isRightToLeft())
        text->setAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
}

QString HrFormDialog::textOf(const Field& field) const
{
    if (auto* line = qobject_cast<QLineEdit*>(field.input)) return line->text();
    if (auto* area = qobject_cast<QPlainTextEdit*>(field.input)) return area->toPlainText();
    return {};
}

QString HrFormDialog::fieldError(const QString& name) const
{
    const auto it = byName_.find(name);
    return it == byName_.end() || it->error->isHidden() ? QString() : it->error->text();
}

bool HrFormDialog::validate()
{
    bool ok = true;
    QString snackbar;
    Field* firstShown = nullptr;
    for (const QString& name : order_) {
        Field& field = byName_[name];
        if (field.input->isHidden()) continue;
        QString problem;
        if (field.check) problem = field.check(textOf(field));
        if (auto* choice = qobject_cast<HrChoiceField*>(field.input))
            if (!field.required.isEmpty() && !choice->hasSelection()) problem = field.required;
        if (!problem.isEmpty()) ok = false;
        if (!problem.isEmpty() && field.inSnackbar) {
            if (snackbar.isEmpty()) snackbar = problem;
            problem.clear();
        }
        field.error->setText(problem);
        field.error->setVisible(!problem.isEmpty());
        if (!problem.isEmpty() && !firstShown) firstShown = &field;
    }
    if (firstShown) showFieldError(*firstShown);
    if (!snackbar.isEmpty()) showMessage(snackbar);
    return ok;
}

void HrFormDialog::showFieldError(const Field& field)
{
    // A message under a field must be read: the dialog grows by the lines it
    // took, as far as its height and the screen allow, and whatever still
    // does not fit is scrolled to, with the keys on the field to mend.
    fields_->activate();
    if (isVisible()) {
        int most = maximumHeight();
        if (const QScreen* screen = this->screen()) most = std::min(most, screen->availableGeometry().height());
        const int wanted = std::min(sizeHint().height(), most);
        if (wanted > height()) resize(width(), wanted);
        layout()->activate();
    }
    scroll_->ensureWidgetVisible(field.input, 0, 8);
    scroll_->ensureWidgetVisible(field.error, 0, 8);
    if (field.input->isEnabled()) field.input->setFocus(Qt::OtherFocusReason);
}

void HrFormDialog::setSaving(bool saving)
{
    saving_ = saving;
    cancel_->setEnabled(!saving);
    action_->setEnabled(!saving);
    action_->setText(saving ? QStringLiteral("…") : actionLabel_);
}

void HrFormDialog::submit()
{
    if (saving_ || !save_ || !validate()) return;
    message_->hide();
    setSaving(true);
    QPointer<HrFormDialog> self(this);
    try {
        const QString done = save_();
        if (!self) return;
        setSaving(false);
        success_ = done;
        accept();
    } catch (const std::exception& error) {
        if (!self) return;
        setSaving(false);
        // The form speaks its action's language; the record's name is English only.
        const QString saving = actionLabel_.isRightToLeft() ? QStringLiteral("تعذر الحفظ: ")
                                                            : QStringLiteral("Error saving ") + thing_ + QStringLiteral(": ");
        showMessage((failurePrefix_.isEmpty() ? saving : failurePrefix_) +
                    (errorText_ ? errorText_(error) : QString::fromUtf8(error.what())));
    }
}

void HrFormDialog::followDate(QDateEdit* edit, sql::DateTime& value)
{
    edit->setDate(value.toQDateTime().date());
    connect(edit, &QDateEdit::dateChanged, this, [&value](const QDate& day) {
        if (day != value.toQDateTime().date()) value = sql::DateTime::fromQDateTime(LocalDay::startOf(day));
    });
}

std::optional<QString> HrFormDialog::trimmedOrNone(const QString& text)
{
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
}

void HrFormDialog::showMessage(const QString& text)
{
    message_->setText(text);
    message_->show();
    emit messageShown(text);
}

}  // namespace orvo

#include "moc_hr_form_dialog.cpp"
