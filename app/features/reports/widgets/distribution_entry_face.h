// The painted parts of one sales-distribution entry: the face (accent strip,
// name with its document count, subtitle, value) and the footer (share bar,
// cost and margin pills). A list shows hundreds of entries under the
// application's style sheet, where every child widget costs a polish when it
// shows; two painted widgets stand for the dozen labels and frames an entry
// would otherwise need. UI thread.
#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <optional>

namespace orvo {

class DistributionEntryFace : public QWidget {
    Q_OBJECT
public:
    struct Content {
        QString label;
        QString count;
        std::optional<QString> subtitle;
        QString value;
        QColor accent;
    };
    explicit DistributionEntryFace(Content content, QWidget* parent = nullptr);

    // What the face reads, in reading order.
    [[nodiscard]] QStringList texts() const;
    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Content content_;
    QFont title_;
    QFont subtitle_;
    QFont value_;
    QFont pill_;
};

class DistributionEntryFooter : public QWidget {
    Q_OBJECT
public:
    struct Margin {
        QString cost;    // "Cost $10.00"
        QString margin;  // "Margin $2.00 (20.0%)"
        bool positive = false;
    };
    DistributionEntryFooter(double share, QColor accent, std::optional<Margin> margin, QWidget* parent = nullptr);

    [[nodiscard]] QStringList texts() const;
    [[nodiscard]] std::optional<bool> marginPositive() const;
    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double share_;
    QColor accent_;
    std::optional<Margin> margin_;
    QFont pill_;
};

}  // namespace orvo
