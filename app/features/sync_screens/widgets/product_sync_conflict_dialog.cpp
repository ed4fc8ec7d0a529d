/*
 * Asks the user to settle a clash between a local and a remote product over one value, either the
 * barcode or the name. The kind of clash is fixed at construction and picks the pair of fields
 * that is filled, shown, checked and returned; field() is the one place that maps a side to its
 * field. Resolve runs validateValues before buildResolutionResult, and both compare the trimmed
 * texts with the values first put in. The answer stays empty until a button handler stores one.
 */
#include "app/features/sync_screens/widgets/product_sync_conflict_dialog.h"

#include "app/features/sync_screens/widgets/sync_screen_look.h"
#include "app/l10n/program_language.h"
#include "app/theme/app_theme.h"
#include "app/widgets/material_icons.h"
#include "app/widgets/text_look.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>
#include <utility>

namespace orvo {

// The title reads `info` before it is moved, because the base class is built first;
// isBarcodeConflict_ asks info_ instead, as `info` has been moved from by then.
ProductSyncConflictDialog::ProductSyncConflictDialog(ProductConflictInfo info, QWidget* parent)
    : SyncConflictDialogBase(info.isBarcodeConflict() ? inProgramLanguage("Barcode Conflict", "تعارض في الباركود")
                                                      : inProgramLanguage("Name Conflict", "تعارض في الاسم"),
                             parent),
      info_(std::move(info)), isBarcodeConflict_(info_.isBarcodeConflict())
{
    setObjectName(QStringLiteral("productSyncConflictDialog"));
    // The dialog owns all four fields at first; buildSide later moves the clashing pair into their
    // boxes.
    localBarcode_ = new QLineEdit(this);
    remoteBarcode_ = new QLineEdit(this);
    localName_ = new QLineEdit(this);
    remoteName_ = new QLineEdit(this);
    if (isBarcodeConflict_) {
        // A missing barcode is kept as an empty text, so leaving its field empty does not count as
        // a change.
        initialLocal_ = info_.localProduct.barcode.value_or(QString());
        initialRemote_ = info_.remoteBarcode.value_or(QString());
        localBarcode_->setText(initialLocal_);
        remoteBarcode_->setText(initialRemote_);
    } else {
        initialLocal_ = info_.localProduct.name;
        initialRemote_ = info_.remoteName;
        localName_->setText(initialLocal_);
        remoteName_->setText(initialRemote_);
    }
    // Only the clashing pair is shown; the other two stay empty and hidden.
    for (QLineEdit* f : {localBarcode_, remoteBarcode_, localName_, remoteName_}) f->hide();

    // The layout follows the order of these calls: message, local box, remote box, hint, then the
    // choices.
    addText(info_.message, QStringLiteral("conflictMessage"), false);
    buildSide(true);
    buildSide(false);
    addText(isBarcodeConflict_
                ? inProgramLanguage("Edit either barcode to resolve the conflict. At least one barcode must be different.",
                                    "عدّل أحد الباركودين لحل التعارض. يجب أن يختلف باركود واحد على الأقل.")
                : inProgramLanguage("Edit either name to resolve the conflict. At least one name must be different.",
                                    "عدّل أحد الاسمين لحل التعارض. يجب أن يختلف اسم واحد على الأقل."),
            QStringLiteral("conflictHint"), true);
    describe();
    content()->addStretch(1);
    placeTextsOnReadingSide();
    resize(540, 620);
}

// Words the three choices for this kind of clash, and also switches off Keep Both when names
// clash, so the button and its text agree.
void ProductSyncConflictDialog::describe()
{
    const QString other = QStringLiteral("\"%1\"").arg(info_.remoteName);
    const QString what = isBarcodeConflict_ ? QStringLiteral("barcode") : QStringLiteral("name");
    QString keepBoth;
    if (isBarcodeConflict_) {
        // Names the barcode both products hold, taken from the remote side, or from the local one
        // if the remote has none. The two-argument arg fills both places in one pass, so a "%1"
        // inside a product name stays as it is.
        keepBoth = inProgramLanguage("both products stay. This product keeps the barcode \"%1\"; the other product "
                                     "%2 loses its barcode on the server, and so on every device that syncs.",
                                     "يبقى المنتجان. يحتفظ هذا المنتج بالباركود \"%1\"، ويفقد المنتج الآخر %2 باركوده "
                                     "على الخادم، وكذلك على كل جهاز يُزامن.")
                       .arg(info_.remoteBarcode.value_or(info_.localProduct.barcode.value_or(QString())), other);
    } else {
        // Two products without barcodes may not share a name on the server.
        keepBoth = inProgramLanguage("not possible for a name clash: one of the two names has to change.",
                                     "غير ممكن في تعارض الاسم: يجب أن يتغير أحد الاسمين.");
        keepBothButton()->setEnabled(false);
    }
    // The Resolve line is built separately for each language, because the word put in changes
    // form: the English "%1s" turns "barcode" into "barcodes" and "name" into "names", while the
    // Arabic text takes one noun with its article.
    describeChoices(
        inProgramLanguage("nothing changes on either side. This product stays unsent, listed as waiting, and you "
                          "are asked again at the next sync.",
                          "لا يتغير شيء في أي من الجانبين. يبقى هذا المنتج غير مُرسل، مُدرجاً بين المنتظر، ويُعاد "
                          "سؤالك في المزامنة التالية."),
        keepBoth,
        programIsArabic()
            ? QString::fromUtf8("يحفظ %1 المكتوب أعلاه. %1 الجديد لهذا المنتج يغيّره هنا، و%1 الجديد للمنتج الآخر "
                                "%2 يُكتب عليه في الخادم، وكذلك على كل جهاز يُزامن.")
                  .arg(isBarcodeConflict_ ? QString::fromUtf8("الباركود") : QString::fromUtf8("الاسم"), other)
            : QStringLiteral("saves the %1s typed above. A new %1 for this product changes it here; a new %1 for the "
                             "other product %2 is written to it on the server, and so on every device that syncs.")
                  .arg(what, other));
}

std::optional<ProductConflictResolutionResult> ProductSyncConflictDialog::ask(QWidget* parent,
                                                                             const ProductConflictInfo& info)
{
    // Lives on the stack while exec blocks; the answer is copied out before the dialog is
    // destroyed.
    ProductSyncConflictDialog dialog(info, parent);
    dialog.exec();
    return dialog.answer();
}

void ProductSyncConflictDialog::present(QWidget* parent, const ProductConflictInfo& info,
                                        std::function<void(std::optional<ProductConflictResolutionResult>)> done)
{
    // On the heap, since the call returns with the dialog still open. The dialog has its own copy
    // of `info`, so the caller's need not outlive the call.
    openAnsweredOnce(new ProductSyncConflictDialog(info, parent), std::move(done));
}

// Gives the side's field of the clashing pair. Building, checking and reading the result all go
// through here, so they cannot end up using different pairs.
QLineEdit* ProductSyncConflictDialog::field(bool local) const
{
    if (isBarcodeConflict_) return local ? localBarcode_ : remoteBarcode_;
    return local ? localName_ : remoteName_;
}

// Builds one side's box: heading, product name, barcode line if there is one, and the field to
// edit. The name and barcode lines show the stored values and do not follow what is typed below
// them.
void ProductSyncConflictDialog::buildSide(bool local)
{
    const ThemeData& theme = AppTheme::current();
    const QColor accent = local ? theme.scheme.primary : theme.scheme.secondary;
    QFrame* box = SyncScreenLook::box(local ? QStringLiteral("localBox") : QStringLiteral("remoteBox"), accent, this);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(14, 12, 14, 12);
    column->setSpacing(8);

    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    header->addWidget(SyncScreenLook::iconLabel(local ? SyncIcons::inventory : SyncIcons::cloud, accent, 20, box));
    auto* title = new QLabel(local ? inProgramLanguage("Local Product", "المنتج المحلي")
                                   : inProgramLanguage("Remote Product (PostgreSQL)", "المنتج على الخادم (PostgreSQL)"),
                             box);
    TextLook::apply(title, 14, QFont::DemiBold, accent);
    header->addWidget(title, 1);
    column->addLayout(header);

    auto* name = new QLabel(local ? info_.localProduct.name : info_.remoteName, box);
    name->setWordWrap(true);
    TextLook::apply(name, 15, QFont::Bold, theme.scheme.onSurface);
    column->addWidget(name);
    const std::optional<QString>& barcode = local ? info_.localProduct.barcode : info_.remoteBarcode;
    // The local line shows only a barcode that is there; the remote one whenever it is not null.
    if (barcode && (!local || !barcode->isEmpty())) {
        auto* line = new QLabel(inProgramLanguage("Barcode: ", "الباركود: ") + *barcode, box);
        line->setObjectName(local ? QStringLiteral("localBarcodeLine") : QStringLiteral("remoteBarcodeLine"));
        TextLook::apply(line, 12, QFont::Normal, theme.colors.textSecondary);
        column->addWidget(line);
    }

    auto* label = new QLabel(isBarcodeConflict_ ? inProgramLanguage("Barcode", "الباركود") : inProgramLanguage("Name", "الاسم"),
                             box);
    TextLook::apply(label, 12, QFont::Medium, theme.colors.textSecondary);
    column->addWidget(label);
    QLineEdit* edit = field(local);
    // The field joins the box it is shown in. It was hidden in the constructor, and setParent
    // hides a widget as well, so the show() below is needed for it to appear.
    edit->setParent(box);
    edit->setObjectName(local ? QStringLiteral("localField") : QStringLiteral("remoteField"));
    edit->setPlaceholderText(isBarcodeConflict_ ? inProgramLanguage("Enter barcode", "أدخل الباركود")
                                                : inProgramLanguage("Enter product name", "أدخل اسم المنتج"));
    edit->addAction(MaterialIcons::icon(isBarcodeConflict_ ? SyncIcons::qrCode : SyncIcons::label,
                                        theme.colors.textSecondary, 18),
                    QLineEdit::LeadingPosition);
    edit->show();
    column->addWidget(edit);
    content()->addWidget(box);
}

// Gives the message for the first rule the two texts break, or none when they settle the clash.
// For two products with barcode 123, changing the local one to 124 passes, while changing both to
// 124 is refused as equal.
std::optional<QString> ProductSyncConflictDialog::validateValues() const
{
    const QString local = field(true)->text().trimmed();
    const QString remote = field(false)->text().trimmed();
    // The comparison is exact, so a change of letter case alone counts: "Milk" edited to "milk" is
    // a new name.
    const bool localChanged = local != initialLocal_;
    const bool remoteChanged = remote != initialRemote_;
    if (isBarcodeConflict_) {
        if (!localChanged && !remoteChanged)
            return inProgramLanguage("Please change at least one barcode to resolve the conflict",
                                     "يرجى تغيير باركود واحد على الأقل لحل التعارض");
        // Empty barcodes are left out of this test, so clearing one or both is accepted as a
        // change.
        if (!local.isEmpty() && local == remote) return inProgramLanguage("Barcodes cannot be the same", "لا يمكن أن يتطابق الباركودان");
        return std::nullopt;
    }
    if (!localChanged && !remoteChanged)
        return inProgramLanguage("Please change at least one name to resolve the conflict",
                                 "يرجى تغيير اسم واحد على الأقل لحل التعارض");
    // Two empty names skip this test and get the message below, which fits them better than "the
    // same".
    if (!local.isEmpty() && local == remote) return inProgramLanguage("Names cannot be the same", "لا يمكن أن يتطابق الاسمان");
    // Unlike a barcode, a name may not be cleared on either side, even when only the other side
    // was edited.
    if (local.isEmpty() || remote.isEmpty()) return inProgramLanguage("Names cannot be empty", "لا يمكن أن يكون الاسم فارغاً");
    return std::nullopt;
}

// Turns the edits into an answer, or gives none when neither text differs from its first value. It
// does not look for equal or empty texts itself; onResolve has validateValues do that first.
std::optional<ProductConflictResolutionResult> ProductSyncConflictDialog::buildResolutionResult() const
{
    const QString local = field(true)->text().trimmed();
    const QString remote = field(false)->text().trimmed();
    const bool localChanged = local != initialLocal_;
    const bool remoteChanged = remote != initialRemote_;
    if (!localChanged && !remoteChanged) return std::nullopt;
    // A cleared barcode yields no new value, while the kind still says that this side changed:
    // clearing the local one gives changedLocalBarcode with newLocalBarcode unset.
    const auto value = [](bool changed, const QString& text) -> std::optional<QString> {
        if (!changed || text.isEmpty()) return std::nullopt;
        return text;
    };
    ProductConflictResolutionResult result;
    if (isBarcodeConflict_) {
        // Reached with at least one side changed, so when it is neither both nor the local one, it
        // must be the remote one.
        result.resolution = localChanged && remoteChanged ? ProductConflictResolution::changedBoth
                            : localChanged                ? ProductConflictResolution::changedLocalBarcode
                                                          : ProductConflictResolution::changedRemoteBarcode;
        result.newLocalBarcode = value(localChanged, local);
        result.newRemoteBarcode = value(remoteChanged, remote);
    } else {
        result.resolution = localChanged && remoteChanged ? ProductConflictResolution::changedBoth
                            : localChanged                ? ProductConflictResolution::changedLocalName
                                                          : ProductConflictResolution::changedRemoteName;
        result.newLocalName = value(localChanged, local);
        result.newRemoteName = value(remoteChanged, remote);
    }
    return result;
}

void ProductSyncConflictDialog::onCancel()
{
    // Stored as an explicit answer, so that the reader can tell cancelling from a dialog that went
    // away with no choice made.
    answer_ = ProductConflictResolutionResult{ProductConflictResolution::cancelled};
    finish();
}

void ProductSyncConflictDialog::onKeepBoth()
{
    // Meant for barcode clashes; for a name clash describe() has disabled the button.
    answer_ = ProductConflictResolutionResult{ProductConflictResolution::keepBoth};
    finish();
}

void ProductSyncConflictDialog::onResolve()
{
    // A refusal is shown and leaves the dialog open with the texts as typed and no answer set.
    if (const auto refusal = validateValues()) {
        showError(*refusal);
        return;
    }
    // The dialog finishes only with a result in hand, so an empty one can never be stored as the
    // answer to Resolve.
    if (auto result = buildResolutionResult()) {
        answer_ = std::move(result);
        finish();
    }
}

}  // namespace orvo

#include "moc_product_sync_conflict_dialog.cpp"
