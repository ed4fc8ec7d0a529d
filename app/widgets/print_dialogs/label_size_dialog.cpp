/*
 * Shows one radio button per entry of the label size table and holds the key of the checked one.
 * Each button carries its key as object name, which is how select() finds it, and its toggled
 * signal is what updates the stored key, whether the change came from the user or from code. Print
 * accepts and Cancel rejects; ask() wraps opening the dialog and reading the key.
 */
#include "app/widgets/print_dialogs/label_size_dialog.h"

#include "app/widgets/open_dialog.h"
#include "app/services/printing/delivery_label.h"
#include "app/theme/app_theme.h"
#include "app/theme/readable_tone.h"

#include <QButtonGroup>
#include <QFontInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace orvo {

LabelSizeDialog::LabelSizeDialog(QWidget* parent)
    : QDialog(parent), selected_(QString::fromLatin1(DeliveryLabelLayout::kDefaultSize))
{
    setObjectName(QStringLiteral("label_size_dialog"));
    // Its texts are English in both languages, so it reads left to right in an Arabic program too.
    setLayoutDirection(Qt::LeftToRight);
    setWindowTitle(QStringLiteral("Select Label Size"));
    setModal(true);
    auto* outer = new QVBoxLayout(this);
    auto* content = new QWidget;
    content->setFixedWidth(300);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    auto* title = new QLabel(QStringLiteral("Select Label Size"));
    title->setObjectName(QStringLiteral("labelSizeTitle"));
    // Four points larger, whether the font is sized in points or, as the
    // program's fonts are, in pixels (whose point size reads -1).
    QFont tf = title->font();
    tf.setBold(true);
    if (tf.pointSizeF() > 0) {
        tf.setPointSizeF(tf.pointSizeF() + 4);
    } else {
        // A point is 4/3 px at 96 dpi, so four points become qRound(5.33) = 5 px: a 14 px font
        // grows to 19 px. QFontInfo gives the size really in use, even when the font itself has
        // none set in pixels.
        tf.setPixelSize(QFontInfo(tf).pixelSize() + qRound(4 * 4.0 / 3.0));
    }
    title->setFont(tf);
    outer->addWidget(title);
    auto* prompt = new QLabel(QStringLiteral("Choose the size for the delivery label:"));
    prompt->setWordWrap(true);
    prompt->setStyleSheet(QStringLiteral("font-size: 14px;"));
    column->addWidget(prompt);
    column->addSpacing(16);
    group_ = new QButtonGroup(this);
    for (const auto& [key, row] : DeliveryLabelLayout::labelSizeConfigs()) {
        auto* radio = new QRadioButton(entryTitle(key));
        radio->setObjectName(key);
        auto* subtitle = new QLabel(entrySubtitle(row.width, row.height));
        subtitle->setStyleSheet(QStringLiteral("color: %1; font-size: 12px; margin-left: 24px;")
                                    .arg(readableTone(appColors().textSecondary, palette().color(QPalette::Window)).name()));
        column->addWidget(radio);
        column->addWidget(subtitle);
        group_->addButton(radio);
        // The handler keeps its own copy of the key, since the loop's binding ends with each pass.
        // A change of choice emits toggled twice, once for the button going off, so only the one
        // going on is stored.
        connect(radio, &QRadioButton::toggled, this, [this, key = key](bool on) {
            if (on) selected_ = key;
        });
    }
    outer->addWidget(content);
    // Cancel, then Print, in this order on every platform.
    auto* buttons = new QHBoxLayout;
    auto* cancel = new QPushButton(QStringLiteral("Cancel"));
    auto* print = new QPushButton(QStringLiteral("Print"));
    buttons->addStretch(1);
    buttons->addWidget(cancel);
    buttons->addWidget(print);
    cancel->setObjectName(QStringLiteral("label_size_cancel"));
    print->setObjectName(QStringLiteral("label_size_print"));
    print->setDefault(true);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(print, &QPushButton::clicked, this, &QDialog::accept);
    outer->addLayout(buttons);
    // Runs after all buttons are built and grouped, to check the one for the default key.
    // `selected_` already holds that key from the initialiser list.
    select(selected_);
}

// A key with no button changes nothing: the earlier choice stays checked and stored. For a match,
// setChecked() emits toggled, which stores the key, and the exclusive group unchecks the former
// button.
void LabelSizeDialog::select(const QString& key)
{
    for (QAbstractButton* b : group_->buttons()) {
        if (b->objectName() == key) b->setChecked(true);
    }
}

// Table keys are bare dimensions such as "70x80", so the unit is added for display only;
// selectedKey() returns the key without it.
QString LabelSizeDialog::entryTitle(const QString& key)
{
    return key == QLatin1String("A4") ? key : key + QStringLiteral("mm");
}

// One decimal is always written, with a point and Western digits whatever the locale, because
// plain %1 markers are not localised: 101.6 and 152.4 give "101.6mm × 152.4mm".
QString LabelSizeDialog::entrySubtitle(double widthMm, double heightMm)
{
    return QStringLiteral("%1mm × %2mm").arg(widthMm, 0, 'f', 1).arg(heightMm, 0, 'f', 1);
}

void LabelSizeDialog::ask(QWidget* page, std::function<void(std::optional<QString>)> done)
{
    askDialog(new LabelSizeDialog(page), [](const LabelSizeDialog& asked) { return asked.selectedKey(); },
              std::move(done));
}

}  // namespace orvo

#include "moc_label_size_dialog.cpp"
