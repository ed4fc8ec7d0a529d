// The dialog that asks which payment method pays a document: one radio row
// per method of the business (with "Pay Later" when the caller offers it),
// the cash method chosen first. Its answer is the method name as stored, or
// none when it is cancelled or dismissed. UI thread.
#pragma once

#include <QDialog>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QButtonGroup;

namespace orvo {

class PaymentMethodDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr char kPayLater[] = "Pay Later";

    enum class BadgeKind { cash, payLater, card };

    // `methods` as the business stores them (empty counts as "Cash" alone).
    PaymentMethodDialog(const QStringList& methods, bool includePayLater, const QString& confirmText,
                        const QString& titleText, QWidget* parent = nullptr);

    // "Cash" alone for an empty list; "Pay Later" appended when asked and not
    // present exactly (a stored "pay later" in another case does not count).
    [[nodiscard]] static QStringList offeredMethods(const QStringList& methods, bool includePayLater);
    // The first method named "cash" in any case, else the first of the list.
    [[nodiscard]] static QString resolvedDefault(const QStringList& offered);
    [[nodiscard]] static BadgeKind badgeKind(const QString& method);
    // "Select" and "Select Payment Method" in the active language.
    [[nodiscard]] static QString defaultConfirmText();
    [[nodiscard]] static QString defaultTitleText();

    [[nodiscard]] const QStringList& methods() const { return methods_; }
    [[nodiscard]] QString selectedMethod() const { return selected_; }
    // Set when the dialog was confirmed.
    [[nodiscard]] std::optional<QString> chosenMethod() const { return chosen_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void buildTitle(const QString& titleText);
    void buildRows();
    void buildActions(const QString& confirmText);
    [[nodiscard]] QWidget* buildRow(int index, QButtonGroup* group);

    QWidget* list_ = nullptr;
    QStringList methods_;
    QString selected_;
    std::optional<QString> chosen_;
};

// Opens the dialog over `context` with the business's payment methods (from
// the open file's settings; "Cash" when they cannot be read) without
// blocking; `onResult` gets the chosen name or none, once, while `context`
// still exists. Answers the dialog, which deletes itself when closed.
PaymentMethodDialog* showPaymentMethodDialog(QWidget* context, bool includePayLater, const QString& confirmText,
                                             const QString& titleText,
                                             std::function<void(std::optional<QString>)> onResult);

}  // namespace orvo
