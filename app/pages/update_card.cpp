/*
 * Lays a half-transparent sheet over the whole top-level window with a centred card on it that
 * announces an update. The constructor builds the card from a painted band and a body with two
 * buttons, then follows the window's size through an event filter. Later, Install Now, a press
 * outside the card and a timer all end in dismiss(), which acts once and schedules the deletion.
 * Install Now also emits installRequested, the only result the card reports.
 */
#include "app/pages/update_card.h"

#include "app/l10n/app_localizations.h"
#include "app/theme/app_theme.h"
#include "app/theme/readable_tone.h"
#include "app/widgets/material_icons.h"
#include "app/widgets/text_look.h"

#include <QBoxLayout>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainterPath>
#include <QPainter>
#include <QPushButton>
#include <QTimer>

namespace orvo {

namespace {

// The band on top: shaded from the success green to a lighter green, each
// darkened until the white title and version read on it.
class GreenBand : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QLinearGradient shade(rect().topLeft(), rect().bottomRight());
        shade.setColorAt(0, readableTone(appColors().success, Qt::white));
        shade.setColorAt(1, readableTone(appColors().successLight, Qt::white));
        QPainterPath path;
        // The path reaches 16 below the widget and the clip cuts that part off, so only the top
        // corners look round. For a band 150 high the path is 166 high and its lower curves start
        // at 150, just out of sight.
        path.addRoundedRect(QRectF(rect()).adjusted(0, 0, 0, 16), 16, 16);
        painter.setClipRect(rect());
        painter.fillPath(path, shade);
    }
};

// A white disc with the system-update icon.
class Badge : public QWidget {
public:
    explicit Badge(QWidget* parent) : QWidget(parent) { setFixedSize(56, 56); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::white);
        painter.drawEllipse(rect());
        const QPixmap icon =
            MaterialIcons::pixmap(MaterialIcons::systemUpdate, appColors().success, 30, devicePixelRatioF());
        // Centred in logical pixels: (56 - 30) / 2 leaves 13 on each side. The device pixel ratio
        // is passed only when the pixmap is made, so it must not enter this sum.
        painter.drawPixmap((width() - 30) / 2, (height() - 30) / 2, icon);
    }
};

// Both literals are decoded as UTF-8, which the Arabic ones need to come out right.
QString pick(bool arabic, const char* english, const char* arabicText)
{
    return QString::fromUtf8(arabic ? arabicText : english);
}

}  // namespace

// The parent is the top-level window of the widget passed in, so `window` must not be null. The
// language is read once here, and the texts do not change while the card is up.
UpdateCard::UpdateCard(QWidget* window, const QString& installerFileName) : QWidget(window->window())
{
    setObjectName(QStringLiteral("updateCard"));
    const bool arabic = AppLocalizations::of(this).localeName() == QLatin1String("ar");
    card_ = new QFrame(this);
    card_->setObjectName(QStringLiteral("updateCardPanel"));
    card_->setProperty("role", QStringLiteral("card"));
    card_->setFixedWidth(kCardWidth);
    auto* column = new QVBoxLayout(card_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildBand(installerFileName, arabic));
    column->addWidget(buildBody(arabic));

    // A child widget is not resized along with its parent, so the card watches the window's resize
    // events. Qt drops the filter by itself when the card is destroyed.
    parentWidget()->installEventFilter(this);
    setGeometry(parentWidget()->rect());
    // The size has to be settled before the move, since the position is worked out from it: a card
    // of 400 by 300 in a window of 1000 by 700 lands at (300, 200).
    card_->adjustSize();
    card_->move((width() - card_->width()) / 2, (height() - card_->height()) / 2);
    raise();
    show();
    // With `this` as the context, the timer does nothing if the card has been deleted before it
    // fires.
    QTimer::singleShot(kLifetimeMs, this, &UpdateCard::dismiss);
}

QWidget* UpdateCard::buildBand(const QString& installerFileName, bool arabic)
{
    // Created without a parent; adding it to the card's column in the constructor makes it a child
    // of the card. The body is handled the same way.
    auto* band = new GreenBand;
    auto* column = new QVBoxLayout(band);
    column->setContentsMargins(24, 24, 24, 20);
    column->setSpacing(8);
    column->addWidget(new Badge(band), 0, Qt::AlignHCenter);
    auto* title = new QLabel(pick(arabic, "Update Ready", "التحديث جاهز"), band);
    title->setObjectName(QStringLiteral("updateCardTitle"));
    TextLook::apply(title, 20, QFont::Bold, Qt::white);
    column->addWidget(title, 0, Qt::AlignHCenter);
    auto* version = new QLabel(pick(arabic, "Version ", "الإصدار ") + installerFileName, band);
    version->setObjectName(QStringLiteral("updateCardVersion"));
    TextLook::apply(version, 13, QFont::Normal, Qt::white);
    version->setWordWrap(true);
    version->setAlignment(Qt::AlignHCenter);
    // Added without an alignment, unlike the title, so the label gets the column's full width to
    // wrap in; its own alignment centres the lines.
    column->addWidget(version);
    return band;
}

QWidget* UpdateCard::buildBody(bool arabic)
{
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(20, 16, 20, 20);
    column->setSpacing(16);
    auto* note = new QHBoxLayout;
    auto* dot = new QLabel(body);
    dot->setObjectName(QStringLiteral("updateCardDot"));
    dot->setFixedSize(8, 8);
    // A radius of half the 8 pixel side turns the square label into a circle.
    dot->setStyleSheet(QStringLiteral("QLabel { background-color: %1; border-radius: 4px; }")
                           .arg(appColors().success.name()));
    note->addWidget(dot, 0, Qt::AlignVCenter);
    auto* text = new QLabel(pick(arabic, "A new version is available", "يتوفر إصدار جديد"), body);
    text->setProperty("textStyle", QStringLiteral("bodyMedium"));
    note->addWidget(text, 1);
    column->addLayout(note);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    auto* later = new QPushButton(pick(arabic, "Later", "لاحقاً"), body);
    later->setObjectName(QStringLiteral("updateLaterButton"));
    // Putting it off is the quiet choice; installing is the filled one.
    later->setProperty("variant", QStringLiteral("outlined"));
    auto* install = new QPushButton(pick(arabic, "Install Now", "تثبيت الآن"), body);
    install->setObjectName(QStringLiteral("updateInstallButton"));
    // The success green, darkened until its white words read (the program's
    // button style would otherwise fill it with the primary colour).
    const QColor green = readableTone(appColors().success, Qt::white);
    // darker(110) divides the colour's brightness value by 1.1, so 165 becomes 150; hovering only
    // darkens the green and the white words stay readable.
    install->setStyleSheet(QStringLiteral("QPushButton { background-color: %1; color: white; }"
                                          "QPushButton:hover { background-color: %2; }")
                               .arg(green.name(), green.darker(110).name()));
    // Stretch 1 to 2: with 330 pixels to share after the spacing, Later gets 110 and Install Now
    // 220, if their minimum widths allow it.
    buttons->addWidget(later, 1);
    buttons->addWidget(install, 2);
    column->addLayout(buttons);
    connect(later, &QPushButton::clicked, this, &UpdateCard::dismiss);
    connect(install, &QPushButton::clicked, this, [this] {
        // The card is hidden before the receivers run. dismiss() only schedules the deletion, so
        // `this` is still valid for the emit that follows.
        dismiss();
        emit installRequested();
    });
    return body;
}

void UpdateCard::dismiss()
{
    // The timer can still fire between a click and the deferred deletion, and a second call then
    // ends here.
    if (dismissed_) return;
    dismissed_ = true;
    hide();
    deleteLater();
}

bool UpdateCard::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize) {
        setGeometry(parentWidget()->rect());
        card_->move((width() - card_->width()) / 2, (height() - card_->height()) / 2);
    }
    // The resize is only observed: the base result is passed on, so the window still handles its
    // own event.
    return QWidget::eventFilter(watched, event);
}

void UpdateCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0, 0, 0, 128));
}

void UpdateCard::mousePressEvent(QMouseEvent* event)
{
    // Presses on the card's plain parts and labels are passed up to this widget, so the position
    // has to be tested. Both the position and the card's geometry are in this widget's
    // coordinates. The event stays accepted, so the press does not go on to the window.
    if (!card_->geometry().contains(event->position().toPoint())) dismiss();
}

}  // namespace orvo

#include "moc_update_card.cpp"
