// English words left on a screen of an Arabic program: every caption,
// button, hint, tab, choice, title, table heading, row a plain delegate
// paints and text a delegate of the program's own paints (its cards, read
// from the painting itself) in `window` is gathered and
// any run of two Latin letters that is not a stored value the caller names
// (a person's name, a code, an e-mail address) is a finding naming the widget
// and its text.
#pragma once

#include "tests/support/readability.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QItemDelegate>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QLabel>
#include <QLineEdit>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTabBar>
#include <QTextEdit>

#include <algorithm>
#include <typeinfo>

namespace orvo::test {

// A stored value that may stay as typed, and why.
struct KeptText {
    QString text;
    const char* reason;
};

namespace detail {

// A paint engine that keeps the text of every run drawn on it and nothing else.
class TextRecorder : public QPaintEngine {
public:
    TextRecorder() : QPaintEngine(QPaintEngine::AllFeatures) {}
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState&) override {}
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    void drawPath(const QPainterPath&) override {}
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
    void drawTextItem(const QPointF&, const QTextItem& item) override { texts << item.text(); }
    [[nodiscard]] Type type() const override { return QPaintEngine::User; }
    QStringList texts;
};

class TextRecordingDevice : public QPaintDevice {
public:
    explicit TextRecordingDevice(const QSize& size) : size_(size) {}
    ~TextRecordingDevice() override = default;
    [[nodiscard]] QPaintEngine* paintEngine() const override { return &engine_; }
    [[nodiscard]] QStringList texts() const { return engine_.texts; }

protected:
    [[nodiscard]] int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth: return size_.width();
        case PdmHeight: return size_.height();
        case PdmWidthMM: return size_.width() * 254 / 960;
        case PdmHeightMM: return size_.height() * 254 / 960;
        case PdmNumColors: return INT_MAX;
        case PdmDepth: return 32;
        case PdmDpiX: case PdmDpiY: case PdmPhysicalDpiX: case PdmPhysicalDpiY: return 96;
        case PdmDevicePixelRatio: return 1;
        case PdmDevicePixelRatioScaled: return int(QPaintDevice::devicePixelRatioFScale());
        }
        return 0;
    }

private:
    QSize size_;
    mutable TextRecorder engine_;
};

// The texts `view`'s own delegate paints on the rows in sight, a text per
// run drawn.
inline QStringList paintedTexts(QAbstractItemView* view)
{
    QWidget* port = view->viewport();
    if (port->size().isEmpty()) return {};
    TextRecordingDevice device(port->size());
    QPainter painter(&device);
    port->render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
    painter.end();
    return device.texts();
}

// The texts the person reads on `widget` itself (not its children).
inline QStringList ownTexts(QWidget* widget)
{
    QStringList texts{widget->toolTip()};
    if (qobject_cast<QLabel*>(widget) || qobject_cast<QAbstractButton*>(widget)) texts << shownText(widget);
    if (auto* line = qobject_cast<QLineEdit*>(widget)) texts << line->placeholderText();
    if (auto* plain = qobject_cast<QPlainTextEdit*>(widget)) texts << plain->placeholderText();
    if (auto* edit = qobject_cast<QTextEdit*>(widget)) texts << edit->placeholderText();
    if (auto* box = qobject_cast<QGroupBox*>(widget)) texts << box->title();
    if (auto* spin = qobject_cast<QSpinBox*>(widget)) texts << spin->prefix() << spin->suffix() << spin->specialValueText();
    if (auto* combo = qobject_cast<QComboBox*>(widget)) {
        texts << combo->placeholderText();
        for (int i = 0; i < combo->count(); ++i) texts << combo->itemText(i);
    }
    if (auto* tabs = qobject_cast<QTabBar*>(widget))
        for (int i = 0; i < tabs->count(); ++i) texts << tabs->tabText(i) << tabs->tabToolTip(i);
    // A view's rows as its plain delegate paints them; a delegate of the
    // program's own is read from what it paints.
    auto* view = qobject_cast<QAbstractItemView*>(widget);
    if (view && view->model() && !qobject_cast<QComboBox*>(view->parentWidget())) {
        // By its type: a delegate of the program's own seldom declares a meta-object.
        const QAbstractItemDelegate* delegate = view->itemDelegate();
        const QAbstractItemModel* model = view->model();
        if (delegate && typeid(*delegate) != typeid(QStyledItemDelegate) && typeid(*delegate) != typeid(QItemDelegate))
            texts << paintedTexts(view);
        else
            for (int r = 0; r < std::min(model->rowCount(view->rootIndex()), 40); ++r)
                for (int c = 0; c < model->columnCount(view->rootIndex()); ++c) {
                    const QModelIndex index = model->index(r, c, view->rootIndex());
                    texts << index.data(Qt::DisplayRole).toString() << index.data(Qt::ToolTipRole).toString();
                }
        if (auto* table = qobject_cast<QTableView*>(view); table && table->horizontalHeader()->isVisibleTo(table))
            for (int c = 0; c < model->columnCount(view->rootIndex()); ++c)
                texts << model->headerData(c, Qt::Horizontal).toString();
    }
    return texts;
}

}  // namespace detail

// "<class> <objectName>: '<text>'" for each English text shown in `window`.
[[nodiscard]] inline QStringList englishLeft(QWidget* window, const QList<KeptText>& kept)
{
    static const QRegularExpression latin(QStringLiteral("[A-Za-z]{2,}"));
    // Codes written as such everywhere: a record's "#id" or a colour's
    // "#FB8C00", an e-mail address, a web address, a shortcut named by the
    // keys' own labels ("Ctrl+Alt+Left").
    static const QRegularExpression codes(
        QStringLiteral("#[\\w-]+|\\S+@\\S+\\.\\w+|https?://\\S+|\\b(?:Ctrl|Alt|Shift|Meta)(?:\\+\\w+)+"));
    QList<QWidget*> widgets{window};
    for (QWidget* child : window->findChildren<QWidget*>())
        if (child->isVisibleTo(window)) widgets << child;
    QStringList findings;
    const auto judge = [&](const QWidget* widget, QString text) {
        const QString shown = text;
        // A stored value cut to its room ("Maya Had…") stays as well.
        if (text.endsWith(QChar(0x2026))) {
            const QString head = text.chopped(1).trimmed();
            for (const KeptText& k : kept)
                if (!head.isEmpty() && k.text.startsWith(head, Qt::CaseInsensitive)) return;
        }
        // Longest first, so a name inside a longer one goes whole.
        QList<KeptText> sorted = kept;
        std::sort(sorted.begin(), sorted.end(), [](const KeptText& a, const KeptText& b) { return a.text.size() > b.text.size(); });
        for (const KeptText& k : sorted) text.remove(k.text, Qt::CaseInsensitive);
        text.remove(codes);
        if (text.contains(latin))
            findings << QStringLiteral("%1 %2: '%3'")
                            .arg(QLatin1String(widget->metaObject()->className()), widget->objectName(), shown.simplified());
    };
    if (qobject_cast<QDialog*>(window) || window->isWindow()) judge(window, window->windowTitle());
    for (QWidget* widget : widgets)
        for (const QString& text : detail::ownTexts(widget))
            if (!text.isEmpty()) judge(widget, text);
    findings.removeDuplicates();
    return findings;
}

}  // namespace orvo::test
