// The student details page's body: the tabs' fields and the header card of
// the narrow layout (the wide one's sidebar is in student_details_sidebar.cpp).
#include "app/features/nursery/pages/student_details_page.h"

#include "app/data/app_database.h"
#include "app/data/data_service/model_conversions.h"
#include "app/features/nursery/widgets/student_attendance_dialog.h"
#include "app/features/nursery/widgets/student_notes_tab.h"
#include "app/features/nursery/widgets/student_status_sheet.h"
#include "app/features/nursery/widgets/panel_text.h"
#include "app/l10n/bidi_text.h"
#include "app/l10n/program_language.h"
#include "app/pages/screen_parts.h"
#include "app/theme/app_theme.h"
#include "app/theme/readable_tone.h"
#include "app/widgets/day_picker_dialog.h"
#include "app/widgets/flow_layout.h"
#include "app/widgets/material_icons.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QGraphicsOpacityEffect>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPropertyAnimation>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QPainterPath>
#include <QPixmap>
#include <QIcon>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvo {

namespace {

// A read-only value: a light primary tint with a value, grey for "-".
void styleValue(QPushButton* button, bool empty, const QColor& filled = {})
{
    // An empty value gets the neutral surface even when the caller passes a filled tint. A default
    // QColor is not valid, so a caller that names no tint gets infoPale.
    const auto& colors = AppTheme::current().colors;
    const QColor tint = empty ? colors.surfaceVariant : filled.isValid() ? filled : colors.infoPale;
    // The text colour is the page's own: the application's button style writes white (white on light blue).
    button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 6px; "
                                         "padding: 8px; text-align: left; }")
                              .arg(tint.name(), (empty ? colors.textSecondary : colors.textStrong).name()));
    button->setCursor(Qt::PointingHandCursor);
}

// An editor that opens a picker (the date while editing): outlined and
// filled as the page's text fields are, not a value's tint.
void styleEditorBox(QPushButton* button, bool empty)
{
    const auto& theme = AppTheme::current();
    const auto& input = theme.components.input;
    // The focus rule gives back in padding what it takes in border: 1 + 8 and 2 + 7 both make 9
    // px, so the text does not shift when the box gains focus. HexArgb keeps the alpha of the
    // input colours, which a plain name() would drop. The first arg() fills %1 to %3 in one pass;
    // the next two take the lowest marker left, %4 and then %5.
    button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: 1px solid %3; border-radius: %4px; "
                                         "padding: 8px; text-align: left; }"
                                         "QPushButton:focus { border: 2px solid %5; padding: 7px; }")
                              .arg(input.fill.name(QColor::HexArgb), (empty ? theme.colors.textSecondary : theme.colors.textStrong).name(),
                                   input.border.name(QColor::HexArgb))
                              .arg(input.radius)
                              .arg(input.focusedBorder.name(QColor::HexArgb)));
    button->setCursor(Qt::PointingHandCursor);
}

// A read-only value's small icon at the box's trailing end, the text at its
// start: a child of the button, so the text keeps the page's direction (the
// button's own icon with its direction turned put an English value at the
// far end, beside the icon).
void trailingIcon(QPushButton* button, char16_t icon)
{
    auto* mark = new QLabel(button);
    mark->setObjectName(QStringLiteral("trailingIcon"));
    mark->setPixmap(MaterialIcons::pixmap(icon, AppTheme::current().colors.iconMuted, 14, button->devicePixelRatioF()));
    // The mouse passes through the icon, so the button alone handles hover and clicks over its
    // whole area.
    mark->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* line = new QHBoxLayout(button);
    line->setContentsMargins(8, 0, 8, 0);
    line->addStretch();
    line->addWidget(mark);
    // Room for the icon at the end; the sheet turns its sides with the direction.
    QString sheet = button->styleSheet();
    // Matches the exact padding text that both style functions write, so it has to run after them:
    // a later setStyleSheet() would drop the room again, and other wording there would find no
    // match here. The 28 px hold the 8 px margin and the 14 px icon, with 6 px left before the
    // text.
    sheet.replace(QStringLiteral("padding: 8px;"), QStringLiteral("padding: 8px 28px 8px 8px;"));
    button->setStyleSheet(sheet);
}

}  // namespace

// Redraws the page from its members as they stand: the title bar in place, the body by building it
// anew. Callers therefore change the members first and call this after. The focused editor is
// noted before rebuildBody(), which replaces the editors.
void StudentDetailsPage::refresh()
{
    // Keeps the typing place across the rebuild.
    QString focused;
    int cursor = -1;
    // The focus can also lie outside this page, in another window for example; then nothing is
    // noted.
    if (auto* edit = qobject_cast<QLineEdit*>(QApplication::focusWidget()); edit && isAncestorOf(edit)) {
        focused = edit->objectName();
        cursor = edit->cursorPosition();
    }
    updateTitleBar();
    rebuildBody();
    // A field asked for through enableEditing() wins over the one that had the focus. The noted
    // cursor position belongs to the latter, so it is put back only when no key was asked for.
    const QString target = focusKey_.isEmpty() ? focused : focusKey_;
    if (!target.isEmpty() && editing_) {
        const auto edits = findChildren<QLineEdit*>(target);
        if (!edits.isEmpty()) {
            edits.front()->setFocus();
            if (focusKey_.isEmpty() && cursor >= 0) edits.front()->setCursorPosition(cursor);
        }
    }
}

// Replaces the three field tabs and lays the body out again in its wide or narrow form. tabs_
// itself is moved from layout to layout, not rebuilt, so the notes tab behind these three keeps
// its widget. Relies on body_ having the QHBoxLayout given to it in the constructor.
void StudentDetailsPage::rebuildBody()
{
    // Taking tabs out can move the current index, so it is noted here and set again after the
    // loop. The blocker keeps the moves in between from reaching listeners of tabs_.
    const int tab = tabs_->currentIndex();
    const QSignalBlocker block(tabs_);
    for (int i = overviewTab; i <= medicalTab; ++i) {
        // removeTab() drops the text along with the tab, so it is kept for the new page at the
        // same index.
        const QString text = tabs_->tabText(i);
        QWidget* old = tabs_->widget(i);
        tabs_->removeTab(i);
        // Deleted later, not here: a rebuild can start from a click on a button inside this same
        // tab, as when a value's button calls enableEditing(), and that button is still in the
        // middle of its signal.
        old->deleteLater();
        QWidget* fresh = i == overviewTab ? buildOverviewTab() : i == parentTab ? buildParentTab() : buildMedicalTab();
        tabs_->insertTab(i, fresh, text);
    }
    tabs_->setCurrentIndex(tab);
    tabs_->setParent(this);  // kept out of the layout that is cleared next
    ScreenParts::clearLayout(body_);
    auto* row = static_cast<QHBoxLayout*>(body_->layout());
    if (wide_) {
        row->addWidget(tabs_, 1);
        auto* scroll = new QScrollArea(body_);
        scroll->setObjectName(QStringLiteral("studentSidebar"));
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setFixedWidth(280);
        // Its content always fits the width; a sideways bar stayed behind after edit mode grew it.
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->setWidget(buildSidebar());
        row->addWidget(scroll);
    } else {
        // In the narrow form the header card takes the sidebar's place; the tabs get the remaining
        // height through their stretch of 1.
        auto* column = new QWidget(body_);
        auto* v = new QVBoxLayout(column);
        v->setContentsMargins(0, 0, 0, 0);
        v->addWidget(buildHeaderCard());
        v->addWidget(tabs_, 1);
        row->addWidget(column, 1);
    }
    // setParent() hides the widget it moves, so the tabs are shown again once they are in their
    // new layout.
    tabs_->show();
}

// Built anew on each narrow rebuild, so it can choose between name editors and plain text by
// editing_ alone.
QWidget* StudentDetailsPage::buildHeaderCard()
{
    const auto& theme = AppTheme::current();
    QFrame* card = ScreenParts::card(body_, QStringLiteral("studentHeaderCard"));
    auto* row = new QHBoxLayout(card);
    // In edit mode a tap on the photo picks another, as on the wide layout's profile card.
    auto* photo = new QToolButton(card);
    photo->setObjectName(QStringLiteral("headerPhoto"));
    photo->setAutoRaise(true);
    photo->setStyleSheet(QStringLiteral("QToolButton { padding: 0px; border: none; background: transparent; }"));
    photo->setIconSize(QSize(56, 56));
    // A picture picked but not yet saved goes before the stored one, so the choice is visible at
    // once.
    photo->setIcon(QIcon(ScreenParts::avatarPixmap(pickedImage_ ? pickedImage_ : current_.photo, 0xe80c, 56)));  // school
    // Connected in both modes, since pickImage() itself returns when the page is not being edited;
    // only the hand cursor depends on the mode.
    connect(photo, &QToolButton::clicked, this, &StudentDetailsPage::pickImage);
    if (editing_) photo->setCursor(Qt::PointingHandCursor);
    row->addWidget(photo);
    auto* text = new QVBoxLayout;
    if (editing_) {
        auto* names = new QHBoxLayout;
        // Both editors write into values_, the copy saveStudent() checks and stores; current_
        // keeps the old names until then.
        names->addWidget(textField(QStringLiteral("firstName"), inProgramLanguage("First Name", "الاسم الأول"), &values_.firstName));
        names->addWidget(textField(QStringLiteral("lastName"), inProgramLanguage("Last Name", "اسم العائلة"), &values_.lastName));
        text->addLayout(names);
        auto* pick = new QPushButton(MaterialIcons::icon(0xe412, theme.scheme.primary, 16), inProgramLanguage("Photo", "صورة"), card);
        pick->setFlat(true);
        connect(pick, &QPushButton::clicked, this, &StudentDetailsPage::pickImage);
        text->addWidget(pick, 0, Qt::AlignLeading);
    } else {
        text->addWidget(nameButton(card, "headerName", QStringLiteral("font-size: 18px; font-weight: bold; text-align: left;")));
        // A missing and an empty ID both leave the line out, so the card shows no label without a
        // figure behind it.
        if (current_.studentId && !current_.studentId->isEmpty())
            text->addWidget(typedText(inProgramLanguage("ID: ", "الرقم: ") + figureInLine(*current_.studentId, programIsArabic()), card));
        if (groupName_) text->addWidget(typedText(inProgramLanguage("Class: ", "الصف: ") + *groupName_, card));
    }
    row->addLayout(text, 1);
    return card;
}

// Puts a small label over a value widget and takes the value over as a child. The box itself comes
// back without a parent, so the caller has to place it in a layout. A labelIcon of 0 means a label
// alone, without the icon row.
QWidget* StudentDetailsPage::fieldBox(const QString& label, QWidget* value, char16_t labelIcon)
{
    auto* box = new QWidget;
    auto* v = new QVBoxLayout(box);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(4);
    const QColor muted = AppTheme::current().colors.textSecondary;
    auto* l = new QLabel(label, box);
    l->setStyleSheet(QStringLiteral("font-size: 12px; font-weight: 500; color: %1;").arg(muted.name()));
    if (labelIcon) {
        auto* row = new QHBoxLayout;
        row->setSpacing(4);
        row->addWidget(l);
        auto* icon = new QLabel(box);
        icon->setObjectName(QStringLiteral("labelIcon"));
        icon->setPixmap(MaterialIcons::pixmap(labelIcon, muted, 12, devicePixelRatioF()));
        row->addWidget(icon);
        row->addStretch();
        v->addLayout(row);
    } else {
        v->addWidget(l);
    }
    // The callers create the value without a parent; from here on it is deleted together with its
    // box.
    value->setParent(box);
    v->addWidget(value);
    return box;
}

// For values this page does not let the user change: a plain text instead of a button, marked with
// a lock. Text of spaces alone counts as empty and shows "-".
QWidget* StudentDetailsPage::readOnlyField(const QString& label, const QString& value)
{
    auto* text = typedText(value.trimmed().isEmpty() ? QStringLiteral("-") : value);
    text->setStyleSheet(QStringLiteral("background: %1; border-radius: 6px; padding: 8px;")
                            .arg(AppTheme::current().colors.surfaceVariant.name()));
    return fieldBox(label, text, MaterialIcons::lock);
}

// One field in two forms: an editor in edit mode, otherwise a button that starts editing at this
// field. The editor keeps the pointer and writes through it on each change, so value must outlive
// the widget. Members of values_ do, because resetValues() assigns into that object and leaves its
// address as it was.
QWidget* StudentDetailsPage::textField(const QString& key, const QString& label, QString* value, bool multiLine)
{
    const auto& theme = AppTheme::current();
    if (editing_) {
        if (multiLine) {
            auto* edit = new QPlainTextEdit(*value);
            edit->setObjectName(key);
            edit->setPlaceholderText(label);
            edit->setMaximumHeight(100);
            // Connected after the constructor has set the text, so filling the editor does not
            // count as a change.
            connect(edit, &QPlainTextEdit::textChanged, this, [edit, value] { *value = edit->toPlainText(); });
            // refresh() looks for line editors only, so the multi-line one takes the focus itself.
            // It has no parent yet, hence the zero timer, which runs after the body is put
            // together. focusKey_ is compared now because enableEditing() clears it as soon as
            // refresh() returns. With edit as the timer's context, the call is dropped if the
            // editor is gone by then.
            if (focusKey_ == key) QTimer::singleShot(0, edit, [edit] { edit->setFocus(); });
            return fieldBox(label, edit);
        }
        auto* edit = new QLineEdit(*value);
        edit->setObjectName(key);
        // textEdited reports the user's typing but not text set by the program.
        connect(edit, &QLineEdit::textEdited, this, [value](const QString& t) { *value = t; });
        return fieldBox(label, edit);
    }
    const bool empty = value->trimmed().isEmpty();
    auto* button = new QPushButton(empty ? QStringLiteral("-") : *value);
    // The suffix keeps the two forms apart: "firstName" is the editor, "firstNameView" the button.
    button->setObjectName(key + QStringLiteral("View"));
    styleValue(button, empty, key == QLatin1String("medicalInfo") ? theme.colors.warningBackground : QColor());
    if (key == QLatin1String("medicalInfo")) {
        // Filled notes stand out in the warning tint and border; empty ones sit on the neutral surface.
        button->setStyleSheet(button->styleSheet().replace(
            QStringLiteral("border: none;"),
            QStringLiteral("border: 1px solid %1;").arg((empty ? theme.colors.border : theme.colors.warningBorder).name(QColor::HexArgb))));
    }
    trailingIcon(button, 0xe3c9);
    // The key is captured by value and handed on, so the field that was clicked is the one that
    // gets the focus in edit mode.
    connect(button, &QPushButton::clicked, this, [this, key] { enableEditing(key); });
    return fieldBox(label, button);
}

// choices holds the stored values and shown their labels; the two lists must run in parallel,
// because one index is used for both. The stored value is matched without regard to case, so
// "Male" would match a choice "male".
QWidget* StudentDetailsPage::choiceField(const QString& key, const QString& label, std::optional<QString>* value,
                                         const QStringList& choices, const QStringList& shown)
{
    int match = -1;
    if (*value && !(*value)->isEmpty())
        for (int i = 0; i < choices.size() && match < 0; ++i)
            if (choices[i].toLower() == (*value)->toLower()) match = i;
    if (editing_) {
        auto* combo = new QComboBox;
        combo->setObjectName(key);
        combo->addItem(QStringLiteral("-"));
        combo->addItems(shown);
        // Row 0 is the "-", so choices sit one row lower: a match at 1 selects row 2, and no
        // match, -1, selects row 0. A stored value outside the list thus shows as "-" here but
        // stays in *value until the user picks something, since activated is not sent for this
        // call.
        combo->setCurrentIndex(match + 1);
        // The list is captured by value because the lambda lives on after choiceField() has
        // returned. Row 1 maps back to choices[0], and row 0 clears the value.
        connect(combo, &QComboBox::activated, this, [this, value, choices](int index) {
            *value = index <= 0 ? std::nullopt : std::optional<QString>(choices[index - 1]);
            // The redraw waits for the event loop, so the combo box has finished with its own
            // signal before it is replaced.
            QTimer::singleShot(0, this, [this] { refresh(); });
        });
        return fieldBox(label, combo);
    }
    // A stored value that matches no choice is shown as it was written, so it does not vanish from
    // the page.
    QString text = match >= 0 ? shown[match] : value->value_or(QString()).trimmed();
    auto* button = new QPushButton(text.isEmpty() ? QStringLiteral("-") : text);
    button->setObjectName(key + QStringLiteral("View"));
    styleValue(button, text.isEmpty());
    trailingIcon(button, 0xe5c5);  // drop-down arrow: a list opens in edit mode
    connect(button, &QPushButton::clicked, this, [this] { enableEditing(); });
    return fieldBox(label, button);
}

// The combo box carries each group's id as item data and selects by id, not by name, so two groups
// of the same name stay distinct.
QWidget* StudentDetailsPage::groupField()
{
    const QString label = inProgramLanguage("Class/Group", "الصف/المجموعة");
    if (editing_) {
        // The list arrives through loadGroups(); until it clears the flag, a text stands in for
        // the combo box. The redraw after that load brings the real one.
        if (loadingGroups_) return fieldBox(label, new QLabel(inProgramLanguage("Loading...", "جاري التحميل...")));
        auto* combo = new QComboBox;
        combo->setObjectName(QStringLiteral("classGroup"));
        combo->addItem(QStringLiteral("-"));
        for (const auto& g : groups_) {
            combo->addItem(g.name, g.id);
            if (values_.classGroupId == g.id) combo->setCurrentIndex(combo->count() - 1);
        }
        connect(combo, &QComboBox::activated, this, [this, combo](int index) {
            // groupName_ changes together with the id because the header card and the read-only
            // form show the name, not the id. It is not part of values_, so cancelEditing() has to
            // load it again from the stored record.
            if (index <= 0) {
                values_.classGroupId.reset();
                groupName_.reset();
            } else {
                values_.classGroupId = combo->itemData(index).toLongLong();
                groupName_ = combo->itemText(index);
            }
            QTimer::singleShot(0, this, [this] { refresh(); });
        });
        return fieldBox(label, combo);
    }
    const QString text = groupName_.value_or(QString()).trimmed();
    auto* button = new QPushButton(text.isEmpty() ? QStringLiteral("-") : text);
    button->setObjectName(QStringLiteral("classGroupView"));
    styleValue(button, text.isEmpty());
    trailingIcon(button, 0xe5c5);
    connect(button, &QPushButton::clicked, this, [this] { enableEditing(); });
    return fieldBox(label, button);
}

// The same button serves both modes and keeps one object name; its style, its icon and the effect
// of a click follow editing_.
QWidget* StudentDetailsPage::dateField()
{
    const QString label = inProgramLanguage("Date of Birth", "تاريخ الميلاد");
    auto* button = new QPushButton(values_.dateOfBirth ? student_details::dayMonthYear(*values_.dateOfBirth) : QStringLiteral("-"));
    button->setObjectName(QStringLiteral("dateOfBirth"));
    if (editing_) styleEditorBox(button, !values_.dateOfBirth);
    else styleValue(button, !values_.dateOfBirth);
    trailingIcon(button, editing_ ? 0xe935 : 0xe3c9);
    connect(button, &QPushButton::clicked, this, [this] {
        // The first click only starts edit mode; the picker opens on a click after that.
        if (!editing_) {
            enableEditing();
            return;
        }
        // One click takes a day, as Enter and a double click do.
        const QDate today = QDate::currentDate();
        // Without a date the picker opens 1095 days back, which is 3 × 365. The range reaches back
        // 6570 days, 18 × 365, and ends today, so a future date of birth cannot be picked.
        const auto day = DayPickerDialog::ask(this, {.current = values_.dateOfBirth ? values_.dateOfBirth->date() : today.addDays(-1095),
                                                     .earliest = today.addDays(-6570),
                                                     .latest = today,
                                                     .pickOnClick = true,
                                                     .buttons = false});
        // Closing the picker without a choice leaves the date as it was.
        if (!day) return;
        values_.dateOfBirth = day->startOfDay();
        refresh();
    });
    return fieldBox(label, button);
}

// Shows linkedContact_, which pickParentContact() changes together with values_.parentContactId.
// Three looks come out of it: "-" when nobody is linked, the name in a value's tint while editing,
// and avatar with name otherwise.
QWidget* StudentDetailsPage::parentContactField()
{
    const QString label = inProgramLanguage("Primary Parent/Guardian", "ولي الأمر الأساسي");
    auto* button = new QPushButton(linkedContact_ ? linkedContact_->name : QStringLiteral("-"));
    button->setObjectName(QStringLiteral("parentContact"));
    styleValue(button, !linkedContact_);
    button->setIcon(MaterialIcons::icon(editing_ ? 0xf02e : 0xe3c9, AppTheme::current().colors.iconMuted, 14));
    if (linkedContact_ && !editing_) {
        // A linked parent reads as a person, not a value: the avatar first,
        // the name on the page's own background, the pencil at the end.
        const auto& colors = AppTheme::current().colors;
        button->setIcon(QIcon(contactAvatar(*linkedContact_, 24, devicePixelRatioF(), colors.info)));
        button->setIconSize({24, 24});
        // Replaces the whole sheet from styleValue(). The 28 px at the end hold the 6 px margin
        // and the 14 px pencil, with 8 px to spare before a long name.
        button->setStyleSheet(QStringLiteral("QPushButton { background: transparent; color: %1; border: none; padding: 4px 28px 4px 0px; "
                                             "text-align: left; }")
                                  .arg(colors.textStrong.name()));
        auto* pencil = new QLabel(button);
        pencil->setObjectName(QStringLiteral("parentContactPencil"));
        pencil->setPixmap(MaterialIcons::pixmap(0xe3c9, colors.iconMuted, 14, devicePixelRatioF()));
        pencil->setAttribute(Qt::WA_TransparentForMouseEvents);
        auto* line = new QHBoxLayout(button);
        line->setContentsMargins(0, 0, 6, 0);
        line->addStretch();
        line->addWidget(pencil);
    }
    connect(button, &QPushButton::clicked, this, [this] {
        if (editing_) pickParentContact();
        else enableEditing();
    });
    return fieldBox(label, button);
}

// Draws the contact's picture in a circle or, when there is none or its bytes do not decode, the
// first letter of the name on a pale disc of the hue.
QPixmap StudentDetailsPage::contactAvatar(const db::Contact& contact, int size, qreal dpr, const QColor& hue)
{
    // The pixmap is sized in device pixels but painted in logical ones: a size of 24 at a ratio of
    // 2 gives 48 × 48 pixels, while the circle below still runs from 0 to 24.
    QPixmap out(QSize(size, size) * dpr);
    out.setDevicePixelRatio(dpr);
    out.fill(Qt::transparent);
    QPainter p(&out);
    p.setRenderHint(QPainter::Antialiasing);
    QImage picture;
    // A failed decode leaves the image null, which the check below treats like a missing picture.
    if (contact.avatar && !contact.avatar->isEmpty()) picture.loadFromData(*contact.avatar);
    const QRectF circle(0, 0, size, size);
    if (!picture.isNull()) {
        QPainterPath clip;
        clip.addEllipse(circle);
        p.setClipPath(clip);
        p.drawImage(circle, picture.scaled(QSize(size, size) * dpr, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation));
        return out;
    }
    QColor wash = hue;
    wash.setAlphaF(0.1f);
    p.setPen(Qt::NoPen);
    p.setBrush(wash);
    p.drawEllipse(circle);
    const QString name = contact.name.trimmed();
    QFont f = p.font();
    // Half the circle's height in logical pixels, so 12 px for an avatar of 24.
    f.setPixelSize(size / 2);
    f.setWeight(QFont::Bold);
    p.setFont(f);
    // The hue, dark enough to read on its own wash over the page.
    p.setPen(readableTone(hue, toneOver(wash, AppTheme::current().scheme.surface)));
    p.drawText(circle, Qt::AlignCenter, name.isEmpty() ? QStringLiteral("?") : name.left(1).toUpper());
    return out;
}

// Offers the working status, not the stored one, so a choice made earlier in the same edit is the
// one marked. The sheet may answer after the page is gone, hence the guarded pointer.
void StudentDetailsPage::showStatusPicker()
{
    QPointer<StudentDetailsPage> self(this);
    StudentStatusSheet::open(this, values_.status, [self](const QString& status) {
        if (self) self->pickStatus(status);
    });
}

// Takes the name from current_, so a name typed but not yet saved does not appear in the dialog.
void StudentDetailsPage::showNotesDialog()
{
    notesTab_->showNotesDialog(current_.firstName + QLatin1Char(' ') + current_.lastName);
}

void StudentDetailsPage::viewLinkedContact()
{
    if (!linkedContact_) return;
    auto* dialog = new QDialog(this);
    dialog->setObjectName(QStringLiteral("linkedContactDialog"));
    // open() below returns at once, so nobody here waits for the dialog to end; it deletes itself
    // when closed.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(linkedContact_->name);
    auto* v = new QVBoxLayout(dialog);
    auto* title = typedText(linkedContact_->name, dialog);
    title->setStyleSheet(QStringLiteral("font-size: 16px; font-weight: bold;"));
    v->addWidget(title);
    const auto& theme = AppTheme::current();
    for (const auto& [icon, value] : {std::pair{char16_t(0xe0cd), linkedContact_->phoneNumber},
                                      std::pair{char16_t(0xe0be), linkedContact_->email},
                                      std::pair{char16_t(0xe0c8), linkedContact_->address}}) {
        if (!value) continue;
        auto* row = new QHBoxLayout;
        row->addWidget(ScreenParts::icon(icon, theme.colors.textSecondary, 16, dialog));
        row->addWidget(typedText(*value, dialog), 1);
        v->addLayout(row);
    }
    auto* close = new QPushButton(inProgramLanguage("Close", "إغلاق"), dialog);
    connect(close, &QPushButton::clicked, dialog, &QDialog::accept);
    v->addWidget(close, 0, Qt::AlignTrailing);
    dialog->open();
}

// Lets the user choose the parent through the callback in the options; without one a click does
// nothing. A failed read of the contacts also ends here and leaves the page as it was.
void StudentDetailsPage::pickParentContact()
{
    if (!options_.pickParentContact) return;
    std::vector<Contact> contacts;
    try {
        for (const auto& row : db_.contacts().select()) contacts.push_back(convert::contact(row));
    } catch (const std::exception&) {
        return;
    }
    // Found before the list is moved into the call below, as the list can no longer be relied on
    // after that.
    std::optional<Contact> selected;
    for (const auto& c : contacts)
        if (linkedContact_ && c.id == linkedContact_->id) selected = c;
    QPointer<StudentDetailsPage> self(this);
    options_.pickParentContact(this, db_, std::move(contacts), selected, [self](const Contact& chosen) {
        if (!self || !chosen.id) return;
        // The choice is read again from the database, so the page holds the stored row. If that
        // row no longer exists, both linkedContact_ and the working id become empty together. The
        // student's record itself changes only when saveStudent() runs.
        self->linkedContact_ = self->db_.contacts().selectOne(QStringLiteral("WHERE id = ?"), {*chosen.id});
        self->values_.parentContactId = self->linkedContact_ ? std::optional<QString>(self->linkedContact_->id) : std::nullopt;
        self->refresh();
    });
}

}  // namespace orvo
