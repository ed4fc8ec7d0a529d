/*
 * Builds the dialogs in which the product page asks its questions, from unsaved changes and
 * conflicts to type, status, groups and warehouse stock. The methods keep no state: each one
 * builds a dialog or hands over to a shared one, shows it without blocking, and passes the answer
 * to a callback later. Callers therefore cannot expect an answer when the call returns, and have
 * to make sure themselves that the page still exists when it comes. Some callbacks run for every
 * way of closing, with a value that stands for no answer, while others run just when something was
 * chosen. The helpers at the top draw the headings, the warehouse rows and the option rows shared
 * by the type and status choices.
 */
#include "app/features/inventory/widgets/product_details_dialogs.h"

#include "app/features/inventory/widgets/attribute_group_detail_page.h"
#include "app/features/inventory/widgets/attribute_group_dialog.h"
#include "app/features/inventory/widgets/attribute_option_dialog.h"
#include "app/features/inventory/widgets/packaging_dialogs.h"
#include "app/features/inventory/widgets/product_dialog_parts.h"
#include "app/features/inventory/widgets/product_text.h"
#include "app/theme/app_theme.h"
#include "app/widgets/material_icons.h"
#include "app/widgets/text_look.h"

#include <QButtonGroup>
#include <QDialog>
#include <QEvent>
#include <QFileDialog>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace orvo {

namespace {

// A dialog over the page's window, deleted once closed.
// A warehouse's row: its store symbol and count in the colour of its stock,
// and the edit button that closes the stock dialog, then adjusts.
void addWarehouseRow(QDialog* dialog, QListWidget* list, const WarehouseStockInfo& stock,
                     const std::function<void(const QString&)>& adjust)
{
    const AppColors& colors = AppTheme::current().colors;
    // The sign of the quantity picks the colour: -3 is shown as an error, 0 as a warning and 7 as
    // a success.
    const QColor tone = stock.displayStockQuantity < 0    ? colors.error
                        : stock.displayStockQuantity == 0 ? colors.warning
                                                          : colors.success;
    // The item only reserves the place in the list. What the user sees is the row widget laid over
    // it at the end, which is why the item needs an explicit size.
    auto* item = new QListWidgetItem(list);
    auto* row = new QWidget(list);
    row->setObjectName(QStringLiteral("warehouse_stock_row"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(8, 4, 4, 4);
    auto* icon = new QLabel(row);
    icon->setObjectName(QStringLiteral("warehouse_stock_icon"));
    icon->setPixmap(MaterialIcons::pixmap(0xe8d1 /* store */, tone, 20));
    layout->addWidget(icon);
    auto* name = new QLabel(stock.warehouseName, row);
    name->setObjectName(QStringLiteral("warehouse_stock_name"));
    layout->addWidget(name, 1);
    auto* badge = new QLabel(QString::number(stock.displayStockQuantity), row);
    badge->setObjectName(QStringLiteral("warehouse_stock_badge"));
    badge->setAlignment(Qt::AlignCenter);
    QColor tint = tone;
    // An alpha of 36 out of 255 is about 14 percent, a faint wash of the same colour behind the
    // number. The style sheet below has to take it in the HexArgb form, because the plain colour
    // name drops the alpha and would give a solid badge.
    tint.setAlpha(36);
    badge->setStyleSheet(QStringLiteral("QLabel { color: %1; background: %2; border-radius: 9px; padding: 1px 8px; "
                                        "font-weight: bold; }")
                             .arg(tone.darker(130).name(), tint.name(QColor::HexArgb)));
    layout->addWidget(badge);
    // An empty callback makes the row read-only: no button is added at all.
    if (adjust) {
        // A labelled button: an icon alone that shows only on hover was the one way in and went unseen.
        auto* button = new QToolButton(row);
        button->setObjectName(QStringLiteral("adjustStock"));
        button->setIcon(MaterialIcons::icon(0xe3c9, AppTheme::current().scheme.primary, 18));
        button->setText(productText("Adjust Stock", "تعديل المخزون"));
        button->setToolTip(productText("Adjust Stock", "تعديل المخزون"));
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        button->setCursor(Qt::PointingHandCursor);
        layout->addWidget(button);
        // The warehouse id is copied into the lambda, since the stock entry is a reference into
        // the caller's list and may be gone when the button is pressed.
        QObject::connect(button, &QToolButton::clicked, dialog, [dialog, warehouseId = stock.warehouseId, adjust] {
            dialog->close();
            adjust(warehouseId);
        });
    }
    // An item's own size hint is invalid (-1 wide), so a height given with it was dropped and the row
    // clipped its button; the row's layout gives the height the button needs.
    item->setSizeHint(QSize(0, std::max(36, row->sizeHint().height())));
    list->setItemWidget(item, row);
}

// A question's title drawn inside it: no window frame draws it here.
void addQuestionHeading(QDialog* dialog, QVBoxLayout* column, const QString& title)
{
    auto* heading = new QLabel(title, dialog);
    heading->setObjectName(QStringLiteral("product_question_title"));
    QFont headingFont = heading->font();
    // font() returns a copy, so the changes take effect only when the font is set back on the
    // label. The size is in pixels, independent of the desktop's point size.
    headingFont.setPixelSize(18);
    headingFont.setWeight(QFont::DemiBold);
    heading->setFont(headingFont);
    column->addWidget(heading);
}

// What one option row shows. The position of a Choice in its list is also its answer, so the order
// of the list matters to the caller. The icon is a code point for MaterialIcons.
struct Choice {
    QString name;
    QString description;
    char16_t icon = 0;
    QColor fill;  // the chosen row's background
    QColor ink;   // the chosen row's name and icons
};

// A whole option row takes a press, not only its radio mark.
class RowPress : public QObject {
public:
    // The parent owns the filter, so it goes away together with the row it watches. The callback
    // is called without a test and must not be empty.
    RowPress(QObject* parent, std::function<void()> pressed) : QObject(parent), pressed_(std::move(pressed)) {}

protected:
    // Acts when the button is released and passes the event on, so the row's normal handling still
    // takes place. The labels inside do not take mouse events themselves, which lets a release
    // over the text or the icon reach the row; the radio button handles its own.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonRelease) pressed_();
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> pressed_;
};

// The widgets of a row that change their look when the choice moves. They are kept so that
// paintChoiceRow can recolour a row in place. The pointers own nothing: the widgets belong to
// their Qt parents and live as long as the dialog.
struct ChoiceRowParts {
    QFrame* row = nullptr;
    QRadioButton* radio = nullptr;
    QLabel* icon = nullptr;
    QLabel* name = nullptr;
    QLabel* description = nullptr;
};

// Builds the row's structure without any colours that depend on the choice; the row has its final
// look after paintChoiceRow has run on it once.
ChoiceRowParts makeChoiceRow(QWidget* parent, const Choice& choice)
{
    ChoiceRowParts parts;
    parts.row = new QFrame(parent);
    // The style sheets select the row by this name. QLabel is itself a QFrame, so a rule for
    // QFrame alone would also paint the labels inside the row.
    parts.row->setObjectName(QStringLiteral("choiceRow"));
    parts.row->setAttribute(Qt::WA_StyledBackground, true);
    parts.row->setCursor(Qt::PointingHandCursor);
    auto* layout = new QHBoxLayout(parts.row);
    layout->setContentsMargins(12, 10, 12, 10);
    layout->setSpacing(10);
    parts.radio = new QRadioButton(parts.row);
    // The radio button has no text, as the name stands in a label beside it. Without this a screen
    // reader would have nothing to read out.
    parts.radio->setAccessibleName(choice.name);
    parts.icon = new QLabel(parts.row);
    parts.icon->setObjectName(QStringLiteral("choiceIcon"));
    auto* lines = new QVBoxLayout;
    lines->setSpacing(2);
    parts.name = new QLabel(choice.name, parts.row);
    parts.name->setObjectName(QStringLiteral("choiceName"));

    parts.description = new QLabel(choice.description, parts.row);
    parts.description->setObjectName(QStringLiteral("choiceDescription"));
    lines->addWidget(parts.name);
    lines->addWidget(parts.description);
    layout->addWidget(parts.radio);
    layout->addWidget(parts.icon);
    layout->addLayout(lines, 1);
    return parts;
}

// Paints a row as chosen (its own fill, name and icons in its ink) or plain.
void paintChoiceRow(const ChoiceRowParts& parts, const Choice& choice, bool chosen, bool last)
{
    // Both looks are set in full on each call, so a row can go from chosen to plain and back with
    // nothing left over from the earlier state.
    const QColor plainInk = AppTheme::current().scheme.onSurface;
    const QColor muted = appColors().textSecondary;
    const QColor ink = chosen ? choice.ink : plainInk;
    // The last row touches the bottom of the box, whose corners have a radius of 10 with a border
    // of 1. Rounding the fill by 9 keeps it inside that border; square corners would stick out
    // over it.
    const QString radius = last ? QStringLiteral("border-bottom-left-radius: 9px; border-bottom-right-radius: 9px;")
                                : QString();
    parts.row->setStyleSheet(chosen ? QStringLiteral("QFrame#choiceRow { background: %1; %2 }")
                                          .arg(choice.fill.name(QColor::HexArgb), radius)
                                    : QStringLiteral("QFrame#choiceRow { background: transparent; }"));
    // The chosen mark: a ring with a dot, in the row's ink on its fill.
    parts.radio->setStyleSheet(
        chosen ? QStringLiteral("QRadioButton::indicator { width: 14px; height: 14px; border-radius: 9px;"
                                " border: 2px solid %1; background: qradialgradient(cx: 0.5, cy: 0.5, radius: 0.5,"
                                " fx: 0.5, fy: 0.5, stop: 0 %1, stop: 0.5 %1, stop: 0.56 transparent,"
                                " stop: 1 transparent); }")
                     .arg(ink.name())
               : QString());
    // The icon is drawn again and not restyled, because its colour is part of the pixmap. The
    // device pixel ratio keeps it sharp on a scaled screen.
    parts.icon->setPixmap(MaterialIcons::pixmap(choice.icon, chosen ? ink : muted, 22, parts.icon->devicePixelRatioF()));
    TextLook::apply(parts.name, 15, QFont::DemiBold, ink);
    parts.description->setStyleSheet(QStringLiteral("color: %1;").arg(chosen ? ink.name() : muted.name()));
}

// One choice among option rows in a bordered box, the pending one in its own
// colours; Update hands it back, Cancel and closing hand back nothing.
void chooseAmong(QWidget* page, char16_t titleIcon, const QString& title, const std::vector<Choice>& choices,
                 int current, std::function<void(int)> chosen)
{
    // The pending choice lives in the button group and not in a variable, so the user can move
    // between rows freely. The caller hears of it once, when Update is pressed.
    QDialog* dialog = makeProductDialog(page, title);
    dialog->setMinimumWidth(420);  // each description on one line
    auto* column = new QVBoxLayout(dialog);
    column->setSpacing(14);
    auto* heading = new QHBoxLayout;
    auto* headingIcon = new QLabel(dialog);
    headingIcon->setObjectName(QStringLiteral("choiceTitleIcon"));
    headingIcon->setPixmap(MaterialIcons::pixmap(titleIcon, AppTheme::current().scheme.primary, 24,
                                                 dialog->devicePixelRatioF()));
    auto* headingText = new QLabel(title, dialog);
    headingText->setObjectName(QStringLiteral("choiceTitle"));
    TextLook::apply(headingText, 18, QFont::Bold, AppTheme::current().scheme.onSurface);
    heading->addWidget(headingIcon);
    heading->addWidget(headingText, 1);
    column->addLayout(heading);
    auto* box = new QFrame(dialog);
    box->setObjectName(QStringLiteral("choiceBox"));
    box->setAttribute(Qt::WA_StyledBackground, true);
    box->setStyleSheet(QStringLiteral("QFrame#choiceBox { border: 1px solid %1; border-radius: 10px; }")
                           .arg(appColors().border.name()));
    auto* rowsColumn = new QVBoxLayout(box);
    // A margin of one pixel keeps the fills of the rows off the border of the box.
    rowsColumn->setContentsMargins(1, 1, 1, 1);
    rowsColumn->setSpacing(0);
    // Radio buttons exclude each other by themselves only among children of the same parent, and
    // here each one sits in its own row. The group makes them exclusive across rows, and its ids
    // are the positions in choices.
    auto* group = new QButtonGroup(dialog);
    // Shared, because the repaint lambda goes on using the rows from a signal connection after
    // this function has returned.
    auto rows = std::make_shared<std::vector<ChoiceRowParts>>();
    for (int i = 0; i < int(choices.size()); ++i) {
        if (i > 0) {
            auto* divider = new QFrame(box);
            divider->setObjectName(QStringLiteral("choiceDivider"));
            // The dividers are separate widgets in the column, so they are not part of rows and
            // the indexes there stay equal to those of choices.
            divider->setFixedHeight(1);
            divider->setStyleSheet(QStringLiteral("background: %1;").arg(appColors().divider.name()));
            rowsColumn->addWidget(divider);
        }
        ChoiceRowParts parts = makeChoiceRow(box, choices[std::size_t(i)]);
        group->addButton(parts.radio, i);
        // A press on the row only checks its radio button. The repainting follows from the group's
        // signal, so mouse and keyboard take the same path.
        parts.row->installEventFilter(new RowPress(parts.row, [radio = parts.radio] { radio->setChecked(true); }));
        rowsColumn->addWidget(parts.row);
        rows->push_back(parts);
    }
    // Takes a copy of choices, since the caller's list is usually a temporary. With row 1 of 3
    // pending, rows 0 and 2 are painted plain and row 1 in its fill; row 2 is told that it is the
    // last.
    const auto repaint = [rows, choices](int pending) {
        for (std::size_t i = 0; i < rows->size(); ++i)
            paintChoiceRow((*rows)[i], choices[i], int(i) == pending, i + 1 == rows->size());
    };
    // An index outside the list checks nothing, and the rows then all start plain.
    if (current >= 0 && current < int(rows->size())) (*rows)[std::size_t(current)].radio->setChecked(true);
    // Called by hand for the first painting: the signal is connected below, so the check above has
    // not triggered it.
    repaint(current);
    QObject::connect(group, &QButtonGroup::idToggled, dialog, [repaint](int id, bool on) {
        // A change of choice sends the signal twice, for the row switched off and for the one
        // switched on. Painting on the second alone covers both, as repaint goes through all the
        // rows.
        if (on) repaint(id);
    });
    column->addWidget(box);
    // A row of our own: a button box orders by platform, and here the plain
    // Cancel stands before the filled Update at the end.
    QPushButton* update = nullptr;
    QHBoxLayout* buttons = makeAnswerRow(dialog, "choiceCancel", productText("Update", "تحديث"), "choiceUpdate", &update);
    QObject::connect(update, &QPushButton::clicked, dialog, [dialog, group, chosen] {
        // The id is -1 while no row is checked; Update then closes the dialog without calling
        // back. The dialog is accepted before the callback runs, so whatever the callback opens
        // does not appear under it.
        const int id = group->checkedId();
        dialog->accept();
        if (id >= 0) chosen(id);
    });
    column->addLayout(buttons);
    dialog->open();
}

}  // namespace

// Calls answered once for every way the dialog ends. The buttons only note the choice and close;
// the report itself is made in one place, when the dialog has finished.
void ProductDetailsDialogs::askUnsavedChanges(QWidget* page, const QString& saveLabel,
                                              std::function<void(Unsaved)> answered)
{
    QDialog* dialog = makeProductDialog(page, productText("Unsaved Changes", "تغييرات غير محفوظة"));
    auto* column = new QVBoxLayout(dialog);
    column->setSpacing(12);
    addQuestionHeading(dialog, column, dialog->windowTitle());
    auto* label = new QLabel(productText("You have unsaved changes. What would you like to do?",
                                         "لديك تغييرات غير محفوظة. ماذا تريد أن تفعل؟"),
                             dialog);
    label->setWordWrap(true);
    column->addWidget(label);
    // A row of our own: a button box reorders by role per platform, and the
    // order here is fixed (Cancel, the filled save, the red Discard).
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    auto* cancel = new QPushButton(productText("Cancel", "إلغاء"), dialog);
    cancel->setObjectName(QStringLiteral("unsaved_cancel"));
    cancel->setProperty("variant", QStringLiteral("text"));
    auto* save = new QPushButton(saveLabel, dialog);
    save->setObjectName(QStringLiteral("unsaved_save"));
    // Enter saves, so the key pressed without much thought does not lose the edits.
    save->setDefault(true);
    auto* discard = new QPushButton(productText("Discard", "تجاهل"), dialog);
    discard->setObjectName(QStringLiteral("unsaved_discard"));
    discard->setProperty("variant", QStringLiteral("text"));
    discard->setStyleSheet(QStringLiteral("QPushButton { color: %1; }").arg(appColors().error.name()));
    for (QPushButton* button : {cancel, save, discard}) row->addWidget(button);
    column->addLayout(row);
    // Starts as dismissed, the value that remains when the dialog is closed with Escape or by the
    // window and no button was pressed. It is shared because the button handlers write it and the
    // finished handler reads it, all after this function has returned.
    auto answer = std::make_shared<Unsaved>(Unsaved::dismissed);
    const auto choose = [dialog, answer](QPushButton* button, Unsaved chosen) {
        QObject::connect(button, &QPushButton::clicked, dialog, [dialog, answer, chosen] {
            *answer = chosen;
            dialog->accept();
        });
    };
    choose(cancel, Unsaved::cancel);
    choose(save, Unsaved::save);
    choose(discard, Unsaved::discard);
    // accept() and reject() both end in finished, so this also covers a closed dialog. By then a
    // pressed button has already written its answer.
    QObject::connect(dialog, &QDialog::finished, dialog, [answer, answered](int) { answered(*answer); });
    dialog->open();
}

// Names the fields that differ and asks whose values stay. The names are joined into one line:
// price and name would be listed as \"price, name\" if those were the texts passed in.
void ProductDetailsDialogs::askChangedElsewhere(QWidget* page, const QStringList& fields,
                                                std::function<void(ChangedElsewhere)> answered)
{
    auto* box = new QMessageBox(
        QMessageBox::Warning, productText("Changed on another device", "تم التغيير على جهاز آخر"),
        productText("This product was changed on another device while you edited it: %1. Which values should stay?",
                    "تم تغيير هذا المنتج على جهاز آخر أثناء تعديلك له: %1. أي القيم تبقى؟")
            .arg(fields.join(QStringLiteral(", "))),
        QMessageBox::NoButton, page ? page->window() : nullptr);
    // The box is created on the heap and shown with open(), which returns at once, so it has to
    // delete itself after closing.
    box->setAttribute(Qt::WA_DeleteOnClose);
    auto* mine = box->addButton(productText("Keep mine", "الإبقاء على قيمي"), QMessageBox::AcceptRole);
    auto* theirs = box->addButton(productText("Take theirs", "أخذ قيمهم"), QMessageBox::DestructiveRole);
    box->addButton(productText("Cancel", "إلغاء"), QMessageBox::RejectRole);
    QObject::connect(box, &QMessageBox::finished, box, [box, mine, theirs, answered] {
        // Whatever is not one of the two decisions counts as ask, whether Cancel, Escape or no
        // button at all. In ProductDetailsPage::store that value means no retry, so nothing is
        // overwritten without a clear choice.
        const auto* clicked = box->clickedButton();
        answered(clicked == mine     ? ChangedElsewhere::keepMine
                 : clicked == theirs ? ChangedElsewhere::takeTheirs
                                     : ChangedElsewhere::ask);
    });
    box->open();
}

// A yes-or-no question with its own labels. The accept colour also decides how careful the dialog
// is: a valid colour marks a grave answer, while QColor(), as passed when restoring a product,
// gives a plain one. An empty rejectLabel stands for Cancel.
void ProductDetailsDialogs::confirm(QWidget* page, const QString& title, const QString& text,
                                    const QString& acceptLabel, const QColor& acceptFill,
                                    std::function<void(bool)> answered, const QString& rejectLabel)
{
    QDialog* dialog = makeProductDialog(page, title);
    auto* column = new QVBoxLayout(dialog);
    column->setSpacing(12);
    addQuestionHeading(dialog, column, title);
    auto* label = new QLabel(text, dialog);
    label->setWordWrap(true);
    column->addWidget(label);
    // Cancel, then the answer, as the program's other questions read: a box of
    // standard buttons would take the desktop style's order instead.
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    auto* cancel = new QPushButton(rejectLabel.isEmpty() ? productText("Cancel", "إلغاء") : rejectLabel, dialog);
    cancel->setObjectName(QStringLiteral("product_question_cancel"));
    cancel->setProperty("variant", QStringLiteral("text"));
    auto* yes = new QPushButton(acceptLabel, dialog);
    yes->setObjectName(QStringLiteral("product_question_accept"));
    // A filled answer (archive, delete) changes what the business keeps:
    // Enter on the open question is Cancel. A plain one (OK) is the default.
    (acceptFill.isValid() ? cancel : yes)->setDefault(true);
    // Being the default is not enough: Enter presses the push button that has the focus. The focus
    // goes to Cancel as well, so both agree.
    if (acceptFill.isValid()) cancel->setFocus(Qt::OtherFocusReason);
    if (acceptFill.isValid())
        yes->setStyleSheet(QStringLiteral("QPushButton { background-color: %1; color: white; }").arg(acceptFill.name()));
    row->addWidget(cancel);
    row->addWidget(yes);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    QObject::connect(yes, &QPushButton::clicked, dialog, &QDialog::accept);
    // Only the accept button gives true. Cancel, Escape and closing the window come back as false,
    // so the callback always gets an answer.
    QObject::connect(dialog, &QDialog::finished, dialog, [answered](int result) { answered(result == QDialog::Accepted); });
    column->addLayout(row);
    dialog->open();
}

// Shows the options of a group as a page of its own, inside a dialog over the product page.
void ProductDetailsDialogs::openGroupOptions(QWidget* page, AppDatabase& db, const QString& groupId,
                                             const QString& groupName, std::function<void()> closed)
{
    QDialog* dialog = makeProductDialog(page, groupName);
    // As large as the window behind it, so that it reads as a page. Without a page the dialog
    // keeps its natural size.
    if (page) dialog->resize(page->window()->size());
    auto* column = new QVBoxLayout(dialog);
    auto* back = new QPushButton(productText("Back", "رجوع"), dialog);
    back->setObjectName(QStringLiteral("group_options_back"));
    QObject::connect(back, &QPushButton::clicked, dialog, &QDialog::accept);
    column->addWidget(back, 0, Qt::AlignLeft);
    column->addWidget(new AttributeGroupDetailPage(db, groupId, groupName, dialog), 1);
    // closed runs however the dialog was left, by Back or by Escape, so the caller can reload what
    // may have been edited inside. It must hold a callable.
    QObject::connect(dialog, &QDialog::finished, dialog, [closed](int) { closed(); });
    dialog->open();
}

// Returns while the message is still on screen. The code after the call runs at once, which is why
// a failed check in validateBeforeStore shows its message and then returns false by itself.
void ProductDetailsDialogs::showMessage(QWidget* page, const QString& title, const QString& text)
{
    auto* box = new QMessageBox(QMessageBox::Warning, title, text, QMessageBox::Ok, page ? page->window() : nullptr);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

// The chosen row's number is cast straight to ProductType, and the current type is cast to a row
// the same way. The rows must therefore stay in the order of the enum: row 1 is Service and comes
// back as ProductType(1). A new type in the enum needs its row at the same position.
void ProductDetailsDialogs::chooseType(QWidget* page, ProductType current, std::function<void(ProductType)> chosen)
{
    const AppColors& colors = appColors();
    const QColor white(Qt::white);
    chooseAmong(page, 0xe574 /* category */, productText("Change Product Type", "تغيير نوع المنتج"),
                {{productText("Product", "منتج"),
                  productText("Physical products that can be stocked and sold", "منتجات مادية يمكن تخزينها وبيعها"),
                  0xe1a1 /* inventory_2 */, colors.info, white},
                 {productText("Service", "خدمة"),
                  productText("Services provided to customers (can be recurring)",
                              "خدمات مقدمة للعملاء (يمكن أن تكون متكررة)"),
                  0xe869 /* build */, colors.accentPurple, white},
                 {productText("Consumable", "مستهلك"),
                  productText("Consumable items that are used up", "مواد استهلاكية تُستخدم"),
                  0xe544 /* local_drink */, colors.warningDark, white}},
                int(current), [chosen](int i) { chosen(ProductType(i)); });
}

// Row 0 is Active and row 1 Inactive, and the numbers are turned into a bool at both ends. An
// inactive product opens with row 1 checked; choosing row 0 reports true.
void ProductDetailsDialogs::chooseStatus(QWidget* page, bool active, std::function<void(bool)> chosen)
{
    const AppColors& colors = appColors();
    // A pale tint of each state's colour behind its name in a deep shade of it, readable on the tint.
    chooseAmong(page, 0xe9f6 /* toggle_on */, productText("Change Product Status", "تغيير حالة المنتج"),
                {{productText("Active", "نشط"), productText("Product is available for sale", "المنتج متاح للبيع"),
                  0xe86c /* check_circle */, colors.successBackground, colors.success.darker(160)},
                 {productText("Inactive", "غير نشط"),
                  productText("Product is not available for sale", "المنتج غير متاح للبيع"), 0xe5c9 /* cancel */,
                  colors.errorBackground, colors.errorDark}},
                active ? 0 : 1, [chosen](int i) { chosen(i == 0); });
}

// Hands back the path of one existing picture; the file is not opened here. Cancelling sends no
// fileSelected, so the callback is not called at all.
void ProductDetailsDialogs::pickImage(QWidget* page, std::function<void(QString)> picked)
{
    auto* dialog = new QFileDialog(page ? page->window() : nullptr, productText("Pick a picture", "اختر صورة"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The patterns in the brackets are what the dialog filters by and have to be the same in both
    // languages; the word before them is only shown to the user.
    dialog->setNameFilter(productText("Images (*.png *.jpg *.jpeg *.webp *.bmp)",
                                      "الصور (*.png *.jpg *.jpeg *.webp *.bmp)"));
    dialog->setFileMode(QFileDialog::ExistingFile);
    QObject::connect(dialog, &QFileDialog::fileSelected, dialog, [picked](const QString& path) { picked(path); });
    dialog->open();
}

// The dialog leaves the decision to store: it passes the texts on exactly as typed, and store
// checks and saves them. Returning true closes the dialog, and false keeps it open with the input
// in place.
void ProductDetailsDialogs::addContact(QWidget* page, const QString& initialName,
                                       std::function<bool(const NewContactForm&)> store)
{
    QDialog* dialog = makeProductDialog(page, productText("Add Contact", "إضافة جهة اتصال"));
    // Takes the page's direction, so that labels and fields stand on the proper sides in Arabic.
    if (page) dialog->setLayoutDirection(page->layoutDirection());
    auto* column = new QVBoxLayout(dialog);
    column->setSpacing(12);
    // The title drawn inside: no window frame draws it here.
    addQuestionHeading(dialog, column, dialog->windowTitle());
    auto* form = new QFormLayout;
    auto* name = new QLineEdit(initialName, dialog);
    name->setObjectName(QStringLiteral("add_contact_name"));
    auto* position = new QLineEdit(dialog);
    auto* phone = new QLineEdit(dialog);
    auto* address = new QLineEdit(dialog);
    form->addRow(productText("Name", "الاسم"), name);
    form->addRow(productText("Position (optional)", "المنصب (اختياري)"), position);
    form->addRow(productText("Phone (optional)", "الهاتف (اختياري)"), phone);
    form->addRow(productText("Address (optional)", "العنوان (اختياري)"), address);
    column->addLayout(form);
    // "Cancel" as text, then the filled "Add" at the end.
    QPushButton* add = nullptr;
    column->addLayout(makeAnswerRow(dialog, "add_contact_cancel", productText("Add", "إضافة"), "add_contact_add", &add));
    // The lambda copies the field pointers and store. The fields are children of the dialog, which
    // is also the context of the connection, so the handler cannot run after they are gone.
    QObject::connect(add, &QPushButton::clicked, dialog, [=] {
        // A blank name or a refused contact keeps the dialog open.
        if (store(NewContactForm{name->text(), position->text(), phone->text(), address->text()})) dialog->accept();
    });
    dialog->open();
}

// Passes on to the packaging dialogs, so the page reaches them through the same set of prompts as
// its other questions.
void ProductDetailsDialogs::createPackage(QWidget* page, const QString& defaultName,
                                          std::function<void(NewPackageForm)> created)
{
    PackagingDialogs::createPackage(page, defaultName, std::move(created));
}

// Forwards to the packaging dialogs as createPackage does; current is the choice made earlier, if
// there is one.
void ProductDetailsDialogs::selectBaseProduct(QWidget* page, const std::vector<Product>& offered,
                                              const std::optional<BaseProductChoice>& current,
                                              std::function<void(BaseProductChoice)> chosen)
{
    PackagingDialogs::selectBaseProduct(page, offered, current, std::move(chosen));
}

// A click on a row is the answer and closes the dialog; there is no second step to confirm it.
// Leaving by the close button or Escape calls nothing. With no groups the list is simply empty.
void ProductDetailsDialogs::chooseAttributeGroup(QWidget* page, const std::vector<ProductAttributeGroupSummary>& groups,
                                                 std::function<void(QString)> chosen)
{
    QDialog* dialog = makeProductDialog(page, productText("Select attribute group", "اختر مجموعة الصفات"));
    if (page) dialog->setLayoutDirection(page->layoutDirection());
    dialog->resize(360, 400);
    // The maximum equals the starting size, so the dialog can be made smaller but not larger, and
    // long lists scroll.
    dialog->setMaximumSize(360, 400);
    const ThemeData& theme = AppTheme::current();
    auto* column = new QVBoxLayout(dialog);
    // The head: the title drawn inside (no window frame draws it here) and a close button.
    auto* head = new QHBoxLayout;
    auto* heading = new QLabel(dialog->windowTitle(), dialog);
    heading->setObjectName(QStringLiteral("product_question_title"));
    QFont headingFont = heading->font();
    headingFont.setPixelSize(18);
    headingFont.setWeight(QFont::DemiBold);
    heading->setFont(headingFont);
    head->addWidget(heading, 1);
    auto* close = new QToolButton(dialog);
    close->setObjectName(QStringLiteral("attribute_group_choice_close"));
    close->setIcon(MaterialIcons::icon(0xe5cd, theme.colors.textSecondary, 20));
    close->setToolTip(productText("Close", "إغلاق"));
    close->setAccessibleName(close->toolTip());
    close->setAutoRaise(true);
    // Keeps the keyboard focus off the close button, which would otherwise be first in line, so it
    // can go to the list.
    close->setFocusPolicy(Qt::NoFocus);
    QObject::connect(close, &QToolButton::clicked, dialog, &QDialog::reject);
    head->addWidget(close);
    column->addLayout(head);
    // One row per group between thin dividers: its type's symbol, the name over
    // its option count, and a chevron at the end.
    auto* list = new QListWidget(dialog);
    list->setObjectName(QStringLiteral("attribute_group_choices"));
    list->setStyleSheet(QStringLiteral("QListWidget { border: none; background: transparent; } "
                                       "QListWidget::item { border-bottom: 1px solid %1; }")
                            .arg(theme.colors.divider.name()));
    const bool rtl = dialog->layoutDirection() == Qt::RightToLeft;
    for (const auto& g : groups) {
        auto* item = new QListWidgetItem(list);
        // The id travels with the item, so a click finds its group without going back to the
        // caller's list, which may no longer exist by then.
        item->setData(Qt::UserRole, g.id);
        auto* row = new QWidget(list);
        row->setObjectName(QStringLiteral("attribute_group_choice"));
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(8, 6, 8, 6);
        line->setSpacing(10);
        // Groups of the type variant get their own symbol and colour; every other type text falls
        // to the second one, an unknown type included.
        const bool variant = g.type == QLatin1String("variant");
        auto* symbol = new QLabel(row);
        symbol->setObjectName(QStringLiteral("attribute_group_choice_icon"));
        symbol->setPixmap(MaterialIcons::pixmap(variant ? 0xe1a1 /* inventory box */ : 0xe146 /* add_box */,
                                                variant ? theme.colors.info : theme.colors.accentOrange, 22,
                                                symbol->devicePixelRatioF()));
        line->addWidget(symbol);
        auto* words = new QVBoxLayout;
        words->setSpacing(0);
        auto* name = new QLabel(g.name, row);
        name->setObjectName(QStringLiteral("attribute_group_choice_name"));
        // On the reading side, whatever script the name is in.
        name->setAlignment(Qt::AlignAbsolute | Qt::AlignVCenter | (rtl ? Qt::AlignRight : Qt::AlignLeft));
        QFont bold = name->font();
        bold.setWeight(QFont::DemiBold);
        name->setFont(bold);
        words->addWidget(name);
        auto* count = new QLabel(productText("%1 options", "\u2066%1\u2069 خيارات").arg(g.optionCount), row);
        count->setStyleSheet(QStringLiteral("color: %1;").arg(theme.colors.textSecondary.name()));
        words->addWidget(count);
        line->addLayout(words, 1);
        auto* chevron = new QLabel(row);
        chevron->setObjectName(QStringLiteral("attribute_group_choice_chevron"));
        // The arrow points in the reading direction, so right-to-left layouts use the mirrored
        // symbol. It is chosen here because a pixmap is not mirrored by the layout.
        chevron->setPixmap(MaterialIcons::pixmap(rtl ? 0xe5cb : 0xe5cc, theme.colors.textSecondary, 20,
                                                 chevron->devicePixelRatioF()));
        line->addWidget(chevron);
        // The row asks for the height its contents need, but at least 48 pixels, so a small font
        // still leaves a comfortable target. A width of 0 lets the list decide how wide the row
        // is.
        item->setSizeHint(QSize(0, std::max(48, row->sizeHint().height())));
        list->setItemWidget(item, row);
    }
    QObject::connect(list, &QListWidget::itemClicked, dialog, [dialog, chosen](QListWidgetItem* item) {
        // The id is copied out before the dialog is accepted, so the callback does not depend on
        // the item or on the list any more.
        const QString id = item->data(Qt::UserRole).toString();
        dialog->accept();
        chosen(id);
    });
    column->addWidget(list);
    dialog->open();
}

// The one group form and the one option form of the catalogue.
void ProductDetailsDialogs::editAttributeGroup(QWidget* page, const AttributeGroupFormData& initial, bool editing,
                                               std::function<void(AttributeGroupFormData)> done)
{
    // When a group is created, only the display order of initial is used and the form starts
    // without data; when one is edited, the whole of initial is passed in.
    AttributeGroupDialog::showAttributeGroupDialog(
        page, initial.displayOrder, editing, editing ? std::optional<AttributeGroupFormData>(initial) : std::nullopt,
        [done](const std::optional<AttributeGroupFormData>& form) {
            // An empty result means the form was cancelled, and the caller then hears nothing.
            if (form) done(*form);
        });
}

// Translates between the page's OptionForm, where the price adjustment is text, and the shared
// option dialog, where it is a number. Just four values make the trip: the option's id is not
// among them, so the caller has to remember which option is being edited.
void ProductDetailsDialogs::editOption(QWidget* page, const OptionForm& initial, bool editing,
                                       std::function<void(OptionForm)> done)
{
    ProductAttributeOption start;
    start.name = initial.name;
    // A price text that cannot be read starts the dialog at 0.0; it does not stop it from opening.
    start.priceAdjustment = ProductAttributeService::readPriceAdjustment(initial.priceAdjustment).value_or(0.0);
    start.defaultSelected = initial.defaultSelected;
    start.displayOrder = initial.displayOrder;
    auto* dialog = new AttributeOptionDialog(
        start, editing,
        [done](const std::optional<ProductAttributeOption>& o) {
            if (o)
                done(OptionForm{o->name, AttributeOptionDialog::priceText(o->priceAdjustment), o->defaultSelected,
                                o->displayOrder});
        },
        page ? page->window() : nullptr);
    dialog->open();
}

// Shows the stock per warehouse as it was passed in. An empty adjust callback makes the list
// read-only, since addWarehouseRow then leaves out its button.
void ProductDetailsDialogs::showWarehouseStock(QWidget* page, const std::vector<WarehouseStockInfo>& breakdown,
                                               bool loading, std::function<void(const QString& warehouseId)> adjust)
{
    const QColor primary = AppTheme::current().scheme.primary;
    const QString title = productText("Warehouse Stock", "مخزون المستودع");
    QDialog* dialog = makeProductDialog(page, title);
    dialog->setObjectName(QStringLiteral("warehouse_stock_dialog"));
    dialog->resize(500, 400);
    dialog->setMaximumHeight(600);
    auto* column = new QVBoxLayout(dialog);
    auto* heading = new QHBoxLayout;
    auto* headingIcon = new QLabel(dialog);
    headingIcon->setPixmap(MaterialIcons::pixmap(0xe8d1 /* store */, primary, 22));
    heading->addWidget(headingIcon);
    auto* headingText = new QLabel(title, dialog);
    headingText->setObjectName(QStringLiteral("warehouse_stock_title"));
    QFont bold = headingText->font();
    bold.setBold(true);
    headingText->setFont(bold);
    heading->addWidget(headingText, 1);
    column->addLayout(heading);
    qint64 total = 0;
    // Negative stock counts against the rest: 5, -2 and 0 add up to 3. The sum is kept in 64 bits,
    // so several large warehouses together do not overflow it.
    for (const auto& w : breakdown) total += w.displayStockQuantity;
    auto* totalBox = new QFrame(dialog);
    totalBox->setObjectName(QStringLiteral("warehouse_stock_total_box"));
    QColor tint = primary;
    tint.setAlpha(24);
    // The rule names the box, because its labels are QFrames too and would otherwise get the same
    // tinted background and rounded corners.
    totalBox->setStyleSheet(QStringLiteral("QFrame#warehouse_stock_total_box { background: %1; border-radius: 8px; }")
                                .arg(tint.name(QColor::HexArgb)));
    auto* totalRow = new QHBoxLayout(totalBox);
    auto* totalIcon = new QLabel(totalBox);
    totalIcon->setPixmap(MaterialIcons::pixmap(0xe1a1 /* inventory */, primary, 20));
    totalRow->addWidget(totalIcon);
    auto* totalText = new QLabel(productText("Total Stock: %1", "إجمالي المخزون: \u2066%1\u2069").arg(total), totalBox);
    totalText->setObjectName(QStringLiteral("warehouse_stock_total"));
    totalRow->addWidget(totalText, 1);
    column->addWidget(totalBox);
    // Loading is tested before emptiness: a list that is empty because it has not arrived yet must
    // not be announced as having no data.
    if (loading) {
        // While the breakdown loads: a running bar, not words.
        auto* bar = new QProgressBar(dialog);
        bar->setObjectName(QStringLiteral("warehouse_stock_loading"));
        // Equal minimum and maximum turn the bar into a busy indicator that shows activity without
        // a percentage.
        bar->setRange(0, 0);
        bar->setTextVisible(false);
        bar->setMaximumHeight(4);
        column->addWidget(bar);
        column->addStretch(1);
    } else if (breakdown.empty()) {
        auto* empty = new QLabel(productText("No warehouse stock data available", "لا توجد بيانات مخزون للمستودعات"),
                                 dialog);
        empty->setObjectName(QStringLiteral("warehouse_stock_empty"));
        empty->setAlignment(Qt::AlignCenter);
        column->addWidget(empty, 1);
    } else {
        auto* list = new QListWidget(dialog);
        list->setObjectName(QStringLiteral("warehouse_stock_list"));
        // The rows get the dialog as well as the list, because their adjust button has to close it
        // before it calls back.
        for (const auto& w : breakdown) addWarehouseRow(dialog, list, w, adjust);
        column->addWidget(list, 1);
    }
    auto* close = new QPushButton(productText("Close", "إغلاق"), dialog);
    close->setObjectName(QStringLiteral("warehouse_stock_close"));
    QObject::connect(close, &QPushButton::clicked, dialog, &QDialog::accept);
    column->addWidget(close, 0, Qt::AlignRight);
    dialog->open();
}

}  // namespace orvo
