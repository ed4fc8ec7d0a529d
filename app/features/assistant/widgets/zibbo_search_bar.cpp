#include "app/features/assistant/widgets/zibbo_search_bar.h"
#include "app/features/assistant/widgets/zibbo_glyphs.h"

#include "app/features/assistant/widgets/zibbo_dim_label.h"
#include "app/l10n/program_language.h"
#include "app/theme/app_fonts.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QToolButton>

namespace orvo {

ZibboSearchBar::ZibboSearchBar(Options options, QWidget* parent)
    : QWidget(parent), options_(std::move(options)),
      // Primary while the field has the focus, else dimmed (still 3:1, as an icon must).
      icon_(new ZibboDimLabel(QStringLiteral("search"),
                              [this](const QWidget&) {
                                  if (focused_) return palette().color(QPalette::Highlight);
                                  QColor dim = palette().color(QPalette::Text);
                                  dim.setAlphaF(0.7F);
                                  return dim;
                              },
                              this)),
      field_(new QLineEdit(this)), clear_(new QToolButton(this)),
      keyCap_(new ZibboDimLabel(QStringLiteral("Ctrl+K"), [this](const QWidget&) { return dimmedText(palette()); },
                                this)) {
    setFixedHeight(options_.isLarge ? 52 : 48);
    icon_->setObjectName(QStringLiteral("zibboSearchIcon"));
    // Its text is the icon font's word: tools read what it stands for.
    icon_->setAccessibleName(inProgramLanguage("Search", "بحث"));
    icon_->setFont(ZibboGlyphs::font(22));
    field_->setFrame(false);
    // The bar draws the frame: the application's own field border and padding
    // would draw a second frame inside it and squeeze the text.
    field_->setStyleSheet(QStringLiteral("QLineEdit { border: none; background: transparent; padding: 0px; margin: 0px; }"));
    field_->setPlaceholderText(options_.hintText);
    QPalette clear = field_->palette();
    clear.setColor(QPalette::Base, Qt::transparent);
    field_->setPalette(clear);
    field_->installEventFilter(this);
    followReadingSide();
    if (options_.isLarge) {
        field_->setFont(AppFonts::scaled(field_->font(), 1.15));
    }
    clear_->setText(QStringLiteral("close"));
    clear_->setFont(ZibboGlyphs::font(18));
    clear_->setToolTip(inProgramLanguage("Clear", "مسح"));
    clear_->setAccessibleName(clear_->toolTip());
    clear_->setAutoRaise(true);
    clear_->setFocusPolicy(Qt::NoFocus);
    clear_->setCursor(Qt::PointingHandCursor);
    keyCap_->setObjectName(QStringLiteral("zibboKeyCap"));
    // A framed label, not a style sheet: the overlay builds this bar on every Ctrl+K.
    keyCap_->setFrameStyle(QFrame::Box | QFrame::Plain);
    keyCap_->setContentsMargins(4, 0, 4, 0);
    QFont small = keyCap_->font();
    small.setPixelSize(11);
    keyCap_->setFont(small);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 0, 10, 0);
    row->setSpacing(8);
    row->addWidget(icon_);
    row->addWidget(field_, 1);
    row->addWidget(clear_);
    row->addWidget(keyCap_);

    connect(field_, &QLineEdit::textEdited, this, [this](const QString& text) {
        refresh();
        emit changed(text);
    });
    connect(field_, &QLineEdit::textChanged, this, [this] { refresh(); });
    connect(field_, &QLineEdit::returnPressed, this, [this] { emit submitted(field_->text()); });
    connect(clear_, &QToolButton::clicked, this, &ZibboSearchBar::clear);
    refresh();
}

QString ZibboSearchBar::text() const { return field_->text(); }

QColor ZibboSearchBar::dimmedText(const QPalette& palette) {
    const QColor text = palette.color(QPalette::Text);
    const QColor ground = palette.color(QPalette::Window);
    constexpr float kTowardsText = 0.9F;
    const auto mix = [&](float a, float b) { return a + (b - a) * kTowardsText; };
    return QColor::fromRgbF(mix(ground.redF(), text.redF()), mix(ground.greenF(), text.greenF()),
                            mix(ground.blueF(), text.blueF()));
}


void ZibboSearchBar::setHasResultsBelow(bool below) {
    if (options_.hasResultsBelow == below) return;
    options_.hasResultsBelow = below;
    update();
}

bool ZibboSearchBar::showsKeyCap() const { return !keyCap_->isHidden(); }
bool ZibboSearchBar::showsClearButton() const { return !clear_->isHidden(); }

void ZibboSearchBar::clear() {
    field_->clear();
    emit changed(QString());
    field_->setFocus(Qt::OtherFocusReason);
}

void ZibboSearchBar::refresh() {
    focused_ = field_->hasFocus();
    clear_->setHidden(field_->text().isEmpty());
    keyCap_->setHidden(options_.isLarge || focused_ || !field_->text().isEmpty());
    icon_->update();
    update();
}

bool ZibboSearchBar::eventFilter(QObject* watched, QEvent* event) {
    if (watched == field_) {
        switch (event->type()) {
        case QEvent::FocusIn:
        case QEvent::FocusOut:
            refresh();
            break;
        case QEvent::LayoutDirectionChange:
            followReadingSide();
            break;
        case QEvent::KeyPress: {
            auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_Escape) {
                if (!key->isAutoRepeat()) emit escapePressed();
                return true;
            }
            break;
        }
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void ZibboSearchBar::followReadingSide() {
    // A line edit places its caret by what it holds: empty, or holding Latin
    // words, it starts at the left even on an Arabic page, far from the
    // search icon. The query starts beside the icon, on the reading side.
    const Qt::Alignment side = field_->layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft;
    field_->setAlignment(Qt::AlignAbsolute | side | Qt::AlignVCenter);
}

void ZibboSearchBar::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (options_.autofocus && !autofocused_) {
        autofocused_ = true;
        field_->setFocus(Qt::OtherFocusReason);
    }
}

void ZibboSearchBar::paintEvent(QPaintEvent*) {
    if (!drawsFrame()) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
    const qreal radius = options_.isLarge ? r.height() / 2 : 10;
    QPainterPath path;
    if (options_.hasResultsBelow) {
        // Square lower corners: the answers panel joins the field.
        path.moveTo(r.left(), r.bottom());
        path.lineTo(r.left(), r.top() + radius);
        path.arcTo(QRectF(r.left(), r.top(), 2 * radius, 2 * radius), 180, -90);
        path.lineTo(r.right() - radius, r.top());
        path.arcTo(QRectF(r.right() - 2 * radius, r.top(), 2 * radius, 2 * radius), 90, -90);
        path.lineTo(r.right(), r.bottom());
        path.closeSubpath();
    } else {
        path.addRoundedRect(r, radius, radius);
    }
    QColor fill = palette().color(QPalette::Base);
    if (!options_.isLarge) fill = palette().color(QPalette::AlternateBase);
    if (options_.isLarge) {
        // A soft shadow one pixel under the pill.
        QColor shadow = palette().color(QPalette::Shadow);
        shadow.setAlphaF(0.12F);
        p.fillPath(path.translated(0, 1), shadow);
    }
    p.fillPath(path, fill);
    if (options_.isLarge) {
        QColor border = palette().color(QPalette::Mid);
        border.setAlphaF(0.5F);
        p.setPen(QPen(border, 1));
        p.drawPath(path);
    }
}

}  // namespace orvo
