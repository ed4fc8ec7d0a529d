/*
 * Builds the sign-in page, checks its two fields and runs one sign-in at a time through the
 * AuthProvider. handleLogin() validates, turns loading on and calls login(), whose callbacks bring
 * progress and result back to the status line, the error box and a dialog. The provider's changed
 * signal leads to handOverWhenSignedIn(), which moves on to the home route unless a session
 * wrapper holds the page. Apart from that, two timers and the connectivity signals keep the banner
 * current. loading_, migrating_ and statusMessage_ decide together what the progress line shows.
 */
#include "app/pages/login_page.h"

#include "app/l10n/program_language.h"

#include "app/core/app_logger.h"
#include "app/core/env_config.h"
#include "app/core/app_version.h"
#include "app/l10n/app_localizations.h"
#include "app/pages/busy_spinner.h"
#include "app/pages/login_error_box.h"
#include "app/pages/login_failure_dialog.h"
#include "app/pages/login_failure_text.h"
#include "app/pages/login_form_validator.h"
#include "app/pages/measured_label.h"
#include "app/core/routes.h"
#include "app/providers/auth_provider.h"
#include "app/widgets/navigator.h"
#include "app/services/connectivity/connectivity_service.h"
#include "app/theme/app_theme.h"
#include "app/theme/readable_tone.h"
#include "app/widgets/app_icon.h"
#include "app/widgets/material_icons.h"
#include "app/widgets/text_look.h"

#include <QAction>
#include <QToolButton>
#include <QApplication>
#include <QBoxLayout>
#include <QDate>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QStyleOption>
#include <QTimer>

namespace orvo {

namespace {

// The progress line's own texts, in the page's language.
QString loginStatusText(const QWidget* page, const char* english, const char* arabic)
{
    // Any locale other than Arabic gets the English text.
    return QString::fromUtf8(AppLocalizations::of(page).localeName() == QLatin1String("ar") ? arabic : english);
}

// A box with rounded corners, a fill and a one-pixel frame.
class RoundedBox : public QWidget {
public:
    using QWidget::QWidget;

    void setColors(const QColor& fill, const QColor& frame)
    {
        fill_ = fill;
        frame_ = frame;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(frame_, 1));
        painter.setBrush(fill_);
        // A one-pixel pen is centred on its path, so the path runs half a pixel inside the edge. A
        // box 300 wide is drawn from 0.5 to 299.5, and the frame fills the first and last pixel
        // columns whole.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    }

private:
    QColor fill_, frame_;
};

QLabel* textLabel(const QString& text, const char* style, QWidget* parent)
{
    auto* label = new MeasuredLabel(text, parent);
    label->setProperty("textStyle", QString::fromLatin1(style));
    return label;
}

// A field's caption, made for `card`.
QLabel* fieldCaption(QWidget* card)
{
    auto* caption = new MeasuredLabel(card);
    caption->setProperty("role", QStringLiteral("inputLabel"));
    return caption;
}

// A field with its caption above it and its error line below.
void addField(QVBoxLayout* column, QLabel* caption, QLineEdit* field, QLabel* error)
{
    column->addWidget(caption);
    column->addWidget(field);
    column->addWidget(error);
}

}  // namespace

// Both halves and the version label are built before retranslate() and checkConnectivity() run,
// because those write into the labels without testing for null.
LoginPage::LoginPage(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("loginPage"));
    setProperty("role", QStringLiteral("page"));
    setAttribute(Qt::WA_StyledBackground, true);

    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // The page's own background shows through (per-widget style sheets are slow to apply).
    scroll->setAutoFillBackground(false);
    scroll->viewport()->setAutoFillBackground(false);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scroll);

    // The scroll area takes the canvas before anything is built in it, and
    // each half is made inside the content: a tree built elsewhere is
    // polished again, whole, when it is moved in.
    auto* canvas = new QWidget;
    scroll->setWidget(canvas);
    auto* centring = new QHBoxLayout(canvas);
    centring->setContentsMargins(24, 24, 24, 24);
    content_ = new QWidget(canvas);
    // The content has the one non-zero stretch in its row, so it grows to 1000 pixels before the
    // spacers get anything. In a canvas 1400 wide the margins leave 1352, and the remaining 352
    // are split into 176 on each side.
    content_->setMaximumWidth(1000);
    halves_ = new QBoxLayout(QBoxLayout::LeftToRight, content_);
    halves_->setSpacing(48);
    // The card has a fixed width and no stretch, so the vision half takes the rest of the row.
    halves_->addWidget(buildVisionSection(), 1);
    halves_->addWidget(buildLoginCard(), 0, Qt::AlignVCenter);
    centring->addStretch(0);
    centring->addWidget(content_, 1, Qt::AlignVCenter);
    centring->addStretch(0);

    // A child of the page itself and in no layout: it floats over the scroll area, and
    // placeVersionLabel() puts it in its corner.
    version_ = new MeasuredLabel(this);
    version_->setObjectName(QStringLiteral("versionLabel"));
    // Softened as the corner's quiet note, but never below what small text
    // needs to be read on the page.
    QColor faint = AppTheme::current().text.bodyMedium.color;
    faint.setAlphaF(0.5);
    const QColor page = AppTheme::current().pageBackground;
    TextLook::apply(version_, 11, QFont::Normal, readableTone(toneOver(faint, page), page));
    version_->setText(versionText());

    // Gives the standing texts their first value, the banner's included. checkConnectivity() then
    // hides the banner if the server has not answered yet.
    retranslate();
    checkConnectivity();
    auto& connectivity = ConnectivityService::instance();
    connect(&connectivity, &ConnectivityService::connectedChanged, this, &LoginPage::checkConnectivity);
    connect(&connectivity, &ConnectivityService::answered, this, &LoginPage::checkConnectivity);
    // This timer just reads the state the service holds; asking the server anew is the work of the
    // probe timer below.
    auto* timer = new QTimer(this);
    connect(timer, &QTimer::timeout, this, &LoginPage::checkConnectivity);
    timer->start(2000);
    // "Connected" only while the server answers: asked again while the page shows.
    auto* probe = new QTimer(this);
    probe->setObjectName(QStringLiteral("reachabilityProbe"));
    connect(probe, &QTimer::timeout, this, [this] {
        // A hidden page asks nothing. showEvent() probes as soon as it is back, without waiting
        // for the next turn of this timer.
        if (isVisible()) ConnectivityService::instance().probeNow();
    });
    probe->start(ConnectivityService::kRetryIntervalMs);
}

// Takes content_ as its parent, as buildLoginCard() does, so content_ must exist before either is
// called.
QWidget* LoginPage::buildVisionSection()
{
    auto* vision = new QWidget(content_);
    vision->setObjectName(QStringLiteral("visionSection"));
    auto* column = new QVBoxLayout(vision);
    column->setSpacing(16);
    // This stretch and the one at the end hold the texts at mid-height.
    column->addStretch(1);
    auto* brand = new QHBoxLayout;
    brand->setSpacing(16);
    auto* icon = new QLabel(vision);
    icon->setPixmap(AppIcon::pixmap(72, devicePixelRatioF()));
    icon->setFixedSize(72, 72);
    auto* name = new MeasuredLabel(QStringLiteral("orvo"), vision);
    name->setObjectName(QStringLiteral("productName"));
    TextLook::apply(name, 56, QFont::Black, AppTheme::current().scheme.primary);
    // font() hands out a copy, taken after TextLook has set size and weight. The spacing is added
    // to that copy and takes effect when it is set back.
    QFont nameFont = name->font();
    nameFont.setLetterSpacing(QFont::AbsoluteSpacing, 2);
    name->setFont(nameFont);
    brand->addWidget(icon);
    brand->addWidget(name);
    brand->addStretch(1);
    column->addLayout(brand);
    tagline_ = textLabel(QStringLiteral("Conversations come first.\nEverything you manage grows from them."),
                         "bodyLarge", vision);
    tagline_->setWordWrap(true);
    column->addWidget(tagline_);
    modules_ = textLabel(QStringLiteral("POS \u2022 Inventory \u2022 CRM \u2022 Attendance"), "bodyMedium", vision);
    column->addWidget(modules_);
    alignVisionTexts();
    column->addStretch(1);
    return vision;
}

// Fills the column from top to bottom. The field errors, the error box and the progress line start
// hidden and take no room until they have something to say; the banner alone keeps its place while
// hidden.
QWidget* LoginPage::buildLoginCard()
{
    auto* card = new QFrame(content_);
    card->setObjectName(QStringLiteral("loginCard"));
    card->setProperty("role", QStringLiteral("card"));
    card->setFixedWidth(kCardWidth);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(32, 32, 32, 32);
    column->setSpacing(8);

    heading_ = textLabel({}, "headlineSmall", card);
    heading_->setObjectName(QStringLiteral("loginHeading"));
    heading_->setWordWrap(true);
    column->addWidget(heading_);
    column->addSpacing(8);
    column->addWidget(buildBanner(card));
    column->addSpacing(12);

    usernameLabel_ = fieldCaption(card);
    username_ = buildField(MaterialIcons::person, card);
    // "Shown" once the name field is painted: the page's own paintEvent is
    // skipped whenever its opaque children cover everything that changed.
    username_->installEventFilter(this);
    username_->setObjectName(QStringLiteral("usernameField"));
    usernameError_ = buildFieldError(card);
    addField(column, usernameLabel_, username_, usernameError_);
    column->addSpacing(8);

    passwordLabel_ = fieldCaption(card);
    password_ = buildField(MaterialIcons::lock, card);
    password_->setObjectName(QStringLiteral("passwordField"));
    password_->setEchoMode(QLineEdit::Password);
    const QColor iconColor = AppTheme::current().colors.textSecondary;
    auto* eye = password_->addAction(MaterialIcons::icon(MaterialIcons::visibility, iconColor, 20),
                                     QLineEdit::TrailingPosition);
    // Kept for nameEye(), which renames the action when the language or the echo mode changes.
    eye_ = eye;
    // The eye is reached by Tab after the password and pressed by Space.
    const QList<QToolButton*> icons = password_->findChildren<QToolButton*>();
    // The line edit makes a tool button for each action, and the lock icon from buildField() is
    // one too. The eye is known by its default action or, where a button carries none, by being
    // the last one made.
    for (QToolButton* button : icons)
        if (button->defaultAction() == eye || (!button->defaultAction() && button == icons.last()))
            button->setFocusPolicy(Qt::TabFocus);
    // The flag is turned first, and the echo mode, the icon and the name all follow from it. A
    // first press makes it false: the password is readable, the icon is the crossed-out eye and
    // the name becomes "Hide password".
    connect(eye, &QAction::triggered, this, [this, eye, iconColor] {
        passwordHidden_ = !passwordHidden_;
        password_->setEchoMode(passwordHidden_ ? QLineEdit::Password : QLineEdit::Normal);
        eye->setIcon(MaterialIcons::icon(passwordHidden_ ? MaterialIcons::visibility : MaterialIcons::visibilityOff,
                                         iconColor, 20));
        nameEye();
    });
    passwordError_ = buildFieldError(card);
    addField(column, passwordLabel_, password_, passwordError_);
    column->addSpacing(16);

    signIn_ = new QPushButton(card);
    signIn_->setObjectName(QStringLiteral("signInButton"));
    signIn_->setCursor(Qt::PointingHandCursor);
    // Made after the button but placed above it: the order in the layout sets the place, not the
    // order of creation.
    errorBox_ = new LoginErrorBox(card);
    column->addWidget(errorBox_);
    column->addWidget(signIn_);
    // A child of the button outside any layout, so resizeEvent() and setLoading() centre it by
    // hand.
    buttonSpinner_ = new BusySpinner(18, signIn_);
    buttonSpinner_->setColor(Qt::white);
    buttonSpinner_->hide();
    // Sets progressLine_, so it has to run before the line is added to the column.
    buildProgressLine(card);
    column->addWidget(progressLine_);
    connect(signIn_, &QPushButton::clicked, this, &LoginPage::handleLogin);
    // A first-time user types the name, Enter, the password, Enter.
    connect(username_, &QLineEdit::returnPressed, this, [this] { password_->setFocus(Qt::TabFocusReason); });
    connect(password_, &QLineEdit::returnPressed, this, &LoginPage::handleLogin);
    return card;
}

QWidget* LoginPage::buildBanner(QWidget* parent)
{
    // Has to be a RoundedBox: showBanner() casts banner_ back to that type without a check.
    banner_ = new RoundedBox(parent);
    banner_->setObjectName(QStringLiteral("reachabilityBanner"));
    // Its place is kept while it waits for the server's first answer, so the card does not jump.
    QSizePolicy keep = banner_->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    banner_->setSizePolicy(keep);
    const LoginNoticeRow row = LoginNoticeRow::build(banner_, QStringLiteral("reachabilityText"));
    bannerIcon_ = row.icon;
    bannerText_ = row.text;
    return banner_;
}

QLineEdit* LoginPage::buildField(char16_t icon, QWidget* parent)
{
    auto* field = new QLineEdit(parent);
    // The leading icon is decoration, an action with nothing connected to it.
    field->addAction(MaterialIcons::icon(icon, AppTheme::current().colors.textSecondary, 20),
                     QLineEdit::LeadingPosition);
    return field;
}

// Asked once, by the constructor, so the year shown is that of the page's making.
QString LoginPage::versionText() const
{
    return QStringLiteral("v%1 \u2022 %2 \u2022 from zibbo").arg(AppVersion::current()).arg(QDate::currentDate().year());
}

// Runs at the end of building and again on a language change. nameEye() and showBanner() choose
// their words from the current state, so neither the echo mode nor the connection is reset by it.
void LoginPage::retranslate()
{
    const AppLocalizations& t = AppLocalizations::of(this);
    heading_->setText(t.signInToYourAccount());
    usernameLabel_->setText(t.username());
    passwordLabel_->setText(t.password());
    username_->setPlaceholderText(t.username());
    password_->setPlaceholderText(t.password());
    signIn_->setText(t.signIn());
    nameEye();
    showBanner();
}

// The name tells what a press will do, not what is shown now: a hidden password gives "Show
// password".
void LoginPage::nameEye()
{
    if (!eye_) return;
    eye_->setText(passwordHidden_ ? inProgramLanguage("Show password", "إظهار كلمة المرور")
                                  : inProgramLanguage("Hide password", "إخفاء كلمة المرور"));
    eye_->setToolTip(eye_->text());
}

// Brings the banner in line with the service. It is called by two signals and every two seconds by
// a timer, so it must stay cheap when nothing has changed.
void LoginPage::checkConnectivity()
{
    const ConnectivityService& connectivity = ConnectivityService::instance();
    // Before the server's first answer nothing is known: no banner rather than a false "offline".
    banner_->setVisible(connectivity.hasAnswered());
    if (!connectivity.hasAnswered()) return;
    const bool offline = !connectivity.isPostgresConnected();
    // A refused certificate counts only while offline; once connected, the flag falls back to
    // false.
    const bool refused = offline && connectivity.isCertificateRefused();
    // Skips the redraw while the state is the same. The test for an empty text lets a first
    // drawing through even when both flags already match.
    if (offline == offline_ && refused == certificateRefused_ && !bannerText_->text().isEmpty()) return;
    // Both fields are stored before the call, since showBanner() reads its state from them and
    // takes no arguments.
    offline_ = offline;
    certificateRefused_ = refused;
    showBanner();
}

QString LoginPage::bannerText() const
{
    return bannerText_->text();
}

void LoginPage::showBanner()
{
    const AppColors& colors = appColors();
    const bool warn = offline_;
    const QColor ground = warn ? colors.warningBackground : colors.successBackground;
    // The status colour darkened until its words read on the tint over the
    // card; a little past 4.5:1, since the small thin letters are drawn softened.
    const QColor tone = readableTone(warn ? colors.warningDark : colors.success,
                                     toneOver(ground, AppTheme::current().components.card.color), 5.0);
    const QColor frame = warn ? colors.warningBorder : colors.successBorder;
    bannerIcon_->setPixmap(MaterialIcons::pixmap(offline_ ? MaterialIcons::wifiOff : MaterialIcons::wifi, tone, 20,
                                                 devicePixelRatioF()));
    const AppLocalizations& t = AppLocalizations::of(this);
    // "Connected" is the same word in both languages on this banner.
    const EnvConfig::Unreadable settings = EnvConfig::unreadable();
    // The most telling cause comes first: a refused certificate, then a settings file that could
    // not be read, and the general "no connection" text when neither applies.
    QString text = !offline_ ? QStringLiteral("Connected")
                   : certificateRefused_ ? t.serverCertificateNotVerified()
                   : !settings.path.isEmpty() ? t.settingsFileUnreadable(settings.path, settings.reason)
                                             : t.noInternetConnection();
    bannerText_->setText(text);
    TextLook::apply(bannerText_, 13, QFont::Normal, tone);
    // The cast holds because buildBanner() makes banner_ as a RoundedBox.
    static_cast<RoundedBox*>(banner_)->setColors(ground, frame);
}

// Switches between side by side and stacked. A width of exactly kWideLayoutWidth still counts as
// narrow, and a resize that does not cross the limit changes nothing.
void LoginPage::updateLayoutForWidth(int width)
{
    const bool wide = width > kWideLayoutWidth;
    if (wide == wide_) return;
    wide_ = wide;
    halves_->setDirection(wide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    // Beside the vision half the card is centred in height; below it, across the width. The card
    // is found by the object name buildLoginCard() gives it, so a new name there must be carried
    // over here.
    halves_->setAlignment(content_->findChild<QFrame*>(QStringLiteral("loginCard")),
                          wide ? Qt::AlignVCenter : Qt::AlignHCenter);
}

// Sizes the label to its text first, because its place is counted back from the far corner. On a
// page of 1000 by 700 a label of 180 by 16 lands at 804, 672. Raising it keeps it above the scroll
// area, which fills the page.
void LoginPage::placeVersionLabel()
{
    version_->adjustSize();
    version_->move(width() - version_->width() - 16, height() - version_->height() - 12);
    version_->raise();
}

void LoginPage::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) retranslate();
    if (event->type() == QEvent::LayoutDirectionChange) alignVisionTexts();
}

void LoginPage::alignVisionTexts()
{
    // English in both languages, but on the reading side: a plain label
    // aligns by its own text's direction, which would keep it at the left.
    const Qt::Alignment side = layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft;
    for (QLabel* label : {tagline_, modules_}) label->setAlignment(side | Qt::AlignVCenter);
}

void LoginPage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (buttonSpinner_) buttonSpinner_->move((signIn_->width() - buttonSpinner_->width()) / 2,
                                             (signIn_->height() - buttonSpinner_->height()) / 2);
    // Judged by the whole window's width, not by the page's own.
    updateLayoutForWidth(window()->width());
    placeVersionLabel();
}

void LoginPage::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The fields take the style sheet's font as they are polished, and their
    // new height reaches the layouts as posted requests that would run after
    // the first frame: laid out now, the first frame is the settled one
    // instead of one with short fields and a second a frame later.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    // Asks the server now, since the probe timer did nothing while the page was hidden.
    ConnectivityService::instance().probeNow();
    // The page usually replaces another inside a window that is already
    // active, where nothing would take the focus by itself.
    QWidget* focused = QApplication::focusWidget();
    // Focus already inside the page stays put, so a page shown again does not pull the user out of
    // the password field.
    if (!focused || !isAncestorOf(focused)) username_->setFocus(Qt::OtherFocusReason);
    // Tried again here because the page may have gained a parent that owns a provider since it was
    // built.
    showStartupNotice();
}

// Hands the background to the style, as Qt asks of a QWidget subclass that is to show a style
// sheet's background.
void LoginPage::paintEvent(QPaintEvent*)
{
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}

bool LoginPage::eventFilter(QObject* watched, QEvent* event)
{
    // The first paint is logged once and the filter removed, so later events of the field no
    // longer pass through here. The paint event itself goes on to the field.
    if (watched == username_ && event->type() == QEvent::Paint && !shownLogged_) {
        shownLogged_ = true;
        username_->removeEventFilter(this);
        AppLogger::i(QStringLiteral("Login page shown"));
    }
    return QWidget::eventFilter(watched, event);
}

// ---- sign-in ----

QLabel* LoginPage::buildFieldError(QWidget* card)
{
    auto* label = new MeasuredLabel(card);
    label->setProperty("role", QStringLiteral("fieldError"));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, appColors().error);
    label->setPalette(palette);
    QFont font = label->font();
    font.setPixelSize(12);
    label->setFont(font);
    label->setWordWrap(true);
    // Stays hidden until validateForm() has a message for it.
    label->hide();
    return label;
}

// The upgrade icon and the spinner share the row's start, and setStatus() shows one of the two
// depending on migrating_.
void LoginPage::buildProgressLine(QWidget* card)
{
    progressLine_ = new QWidget(card);
    progressLine_->setObjectName(QStringLiteral("loginProgressLine"));
    auto* row = new QHBoxLayout(progressLine_);
    row->setContentsMargins(0, 8, 0, 0);
    row->setSpacing(8);
    progressIcon_ = new QLabel(progressLine_);
    progressIcon_->setPixmap(MaterialIcons::pixmap(MaterialIcons::upgrade, AppTheme::current().scheme.primary, 18,
                                                   devicePixelRatioF()));
    progressIcon_->setFixedSize(18, 18);
    progressSpinner_ = new BusySpinner(16, progressLine_);
    progressText_ = new MeasuredLabel(progressLine_);
    progressText_->setObjectName(QStringLiteral("loginStatusText"));
    progressText_->setWordWrap(true);
    QPalette palette = progressText_->palette();
    palette.setColor(QPalette::WindowText, AppTheme::current().scheme.primary);
    progressText_->setPalette(palette);
    row->addWidget(progressIcon_, 0, Qt::AlignTop);
    row->addWidget(progressSpinner_, 0, Qt::AlignTop);
    row->addWidget(progressText_, 1);
    progressLine_->hide();
}

// Setting the same provider again returns early, so its changed signal is never connected twice. A
// former provider is cut off first; null is accepted and leaves the page without one.
void LoginPage::setAuthProvider(AuthProvider* auth)
{
    if (auth_ == auth) return;
    if (auth_) disconnect(auth_, nullptr, this, nullptr);
    auth_ = auth;
    if (auth_) connect(auth_, &AuthProvider::changed, this, &LoginPage::handOverWhenSignedIn);
    showStartupNotice();
}

void LoginPage::showStartupNotice()
{
    // Why the last start did not restore the session, until the user signs in.
    const AuthProvider* auth = auth_;
    // The provider found on the way up is just read here. It is authProvider() that adopts one, at
    // the first sign-in.
    for (QWidget* w = parentWidget(); !auth && w; w = w->parentWidget()) {
        if (auto* owner = dynamic_cast<AuthProviderOwner*>(w)) auth = owner->authProvider();
    }
    // An error already on the page is newer than the start's notice and is not overwritten.
    if (!auth || !auth->startupNotice() || errorMessage_) return;
    setError(loginFailureText(*auth->startupNotice(), AppLocalizations::of(this)));
}

// Gives the provider that was set or, failing that, adopts the one of the nearest owner among the
// parents. Adopting goes through setAuthProvider(), which connects the signal the hand-over
// depends on. The result may still be null.
AuthProvider* LoginPage::authProvider()
{
    if (!auth_) {
        for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
            if (auto* owner = dynamic_cast<AuthProviderOwner*>(w)) {
                setAuthProvider(owner->authProvider());
                break;
            }
        }
    }
    return auth_;
}

// Both fields are judged before either result is used, so a name of "ab" and an empty password
// show their two messages together. A field that passes has its old message cleared and hidden.
bool LoginPage::validateForm()
{
    const AppLocalizations& t = AppLocalizations::of(this);
    const auto userError = LoginFormValidator::validateUsername(username_->text(), t);
    const auto passwordError = LoginFormValidator::validatePassword(password_->text(), t);
    usernameError_->setText(userError.value_or(QString()));
    usernameError_->setVisible(userError.has_value());
    passwordError_->setText(passwordError.value_or(QString()));
    passwordError_->setVisible(passwordError.has_value());
    return !userError && !passwordError;
}

void LoginPage::handleLogin()
{
    if (loading_) return;  // one sign-in at a time
    if (!validateForm()) return;
    // From here on, each way out must reach setLoading(false), or the fields and the button stay
    // disabled.
    setLoading(true);
    setError(std::nullopt);
    // Cleared before setStatus(), which picks the icon or the spinner from it; a flag left by an
    // earlier attempt would show the wrong one.
    migrating_ = false;
    setStatus(loginStatusText(this, "Connecting to server...", "جارٍ الاتصال بالخادم..."));
    AuthProvider* auth = authProvider();
    // Trimmed as the validator judged it, while the password is passed on exactly as typed.
    const QString username = username_->text().trimmed();
    const QString password = password_->text();
    // Sent for each attempt that passes validation, even when no provider is found below.
    emit signInRequested(username, password);
    if (!auth) {
        AppLogger::e(QStringLiteral("Login error"), QStringLiteral("no session holder"));
        const QString message = AppLocalizations::of(this).loginFailedPleaseTryAgain();
        setError(message);
        LoginFailureDialog::open(message, this);
        setLoading(false);
        return;
    }
    setStatus(loginStatusText(this, "Authenticating...", "جارٍ التحقق من بيانات الدخول..."));
    // The answer may arrive after the page is gone, so both callbacks hold a guarded pointer and
    // test it before touching anything.
    QPointer<LoginPage> page = this;
    auth->login(
        username, password, this,
        [page](const LoginResult& result) {
            if (!page) return;
            if (result.success) {
                page->setStatus(loginStatusText(page, "Login successful! Loading...",
                                                 "تم تسجيل الدخول بنجاح! جارٍ التحميل..."));
                page->setError(std::nullopt);
            } else {
                // A failure without a message becomes "Login failed", which loginFailureText()
                // knows and can tell in Arabic.
                const QString message = loginFailureText(result.message.value_or(QStringLiteral("Login failed")),
                                                         AppLocalizations::of(page));
                page->setError(message);
                LoginFailureDialog::open(message, page);
            }
            page->setLoading(false);
        },
        [page](const std::optional<QString>& status) {
            if (page) page->onStatusReport(status);
        });
}

void LoginPage::onStatusReport(const std::optional<QString>& status)
{
    // An empty status compares unequal, so it ends the migration state like any other report.
    // After "migration" and then an empty one, the spinner is back beside the long-wait text.
    migrating_ = status == QStringLiteral("migration");
    if (migrating_) setStatus(AppLocalizations::of(this).loginInProgressLongWait());
    else setStatus(statusMessage_);  // the text stays; only the icon changes
}

void LoginPage::setLoading(bool loading)
{
    loading_ = loading;
    username_->setEnabled(!loading);
    password_->setEnabled(!loading);
    signIn_->setEnabled(!loading);
    // The caption gives way to the spinner, which sits at the middle of the button.
    signIn_->setText(loading ? QString() : AppLocalizations::of(this).signIn());
    // Centred again here because the button can change size without the page being resized.
    buttonSpinner_->move((signIn_->width() - buttonSpinner_->width()) / 2,
                         (signIn_->height() - buttonSpinner_->height()) / 2);
    buttonSpinner_->setVisible(loading);
    // The same test as in setStatus(), so the line comes out right whichever of the two is called
    // last.
    progressLine_->setVisible(loading && !statusMessage_.isEmpty());
}

// Reads migrating_ and loading_, so a caller that changes the migration state must do so first.
// Outside a sign-in the text is stored but the line stays hidden.
void LoginPage::setStatus(const QString& message)
{
    statusMessage_ = message;
    progressText_->setText(message);
    progressIcon_->setVisible(migrating_);
    progressSpinner_->setVisible(!migrating_);
    progressLine_->setVisible(loading_ && !message.isEmpty());
}

// No message hides the box. The stored value also tells showStartupNotice() whether an error
// already stands.
void LoginPage::setError(const std::optional<QString>& message)
{
    errorMessage_ = message;
    errorBox_->setMessage(message.value_or(QString()));
}

// Runs at every change the provider reports, so it first makes sure that a user is really signed
// in and that no version mismatch is pending.
void LoginPage::handOverWhenSignedIn()
{
    if (!auth_ || !auth_->isAuthenticated() || !auth_->user() || auth_->versionMismatch()) return;
    // Inside the session wrapper the wrapper itself shows the main window; a
    // page reached by its own route replaces itself by "/home".
    QTimer::singleShot(0, this, [this] {
        for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
            // The walk goes from the nearest parent outwards, so a wrapper between the page and a
            // navigator is met first and ends it.
            if (w->objectName() == QLatin1String("authWrapper")) return;
            if (auto* navigator = qobject_cast<Navigator*>(w)) {
                // Several changes can queue several of these calls. Once the page has been
                // replaced it is no longer the current one, and the later calls do nothing.
                if (navigator->currentPage() == this) navigator->pushReplacementNamed(routes::home.name());
                return;
            }
        }
    });
}

}  // namespace orvo

#include "moc_login_page.cpp"
