// The fixed sample receipt of the POS settings: three items, subtotal, 10 %
// tax and total, headed by the business's logo (a store icon without one),
// name and server. Nothing but the head comes from the settings. UI thread.
#pragma once

#include <QByteArray>
#include <QFrame>

#include <optional>

class QLabel;

namespace orvo {

class PosReceiptPreview : public QFrame {
    Q_OBJECT
public:
    struct Head {
        QString companyName;
        QString serverName;
        std::optional<QByteArray> logo;
        QString thankYou;  // in the page's language
    };
    explicit PosReceiptPreview(const Head& head, QWidget* parent = nullptr);

    // Every text of the receipt from top to bottom, a line's two ends joined by " | ".
    [[nodiscard]] QStringList lines() const { return lines_; }
    [[nodiscard]] bool showsLogo() const { return showsLogo_; }

private:
    void addLine(const QString& start, const QString& end, bool bold = false);
    void addDivider();

    QStringList lines_;
    bool showsLogo_ = false;
};

}  // namespace orvo
