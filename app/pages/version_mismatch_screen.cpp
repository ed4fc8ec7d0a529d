#include "app/pages/version_mismatch_screen.h"

#include "app/core/env_config.h"
#include "app/pages/busy_spinner.h"
#include "app/providers/auth_provider.h"
#include "app/services/update/self_update_controller.h"
#include "app/theme/app_theme.h"
#include "app/theme/readable_tone.h"
#include "app/theme/theme_style_sheet.h"
#include "app/widgets/material_icons.h"

#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace orvo {

namespace {

constexpr char16_t kDownload = 0xe2c4;
constexpr char16_t kRefresh = 0xe5d5;
constexpr char16_t kInstall = 0xe884;

QString text(const char* value)
{
    return QString::fromUtf8(value);
}

QFrame* card(QWidget* parent, const QString& name)
{
    auto* frame = new QFrame(parent);
    frame->setObjectName(name);
    frame->setProperty("role", QStringLiteral("card"));
    return frame;
}

// A filled button's white label reads on its colour: the tone is darkened as far as that needs.
QColor underWhite(const QColor& tone) { return readableTone(tone, Qt::white); }

QPushButton* wideButton(const QString& label, char16_t icon, const QColor& background, QWidget* parent)
{
    auto* button = new QPushButton(MaterialIcons::icon(icon, Qt::white, 20), label, parent);
    button->setMinimumHeight(48);
    button->setIconSize(QSize(20, 20));
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QPushButton { background-color: %1; color: white; border-radius: 10px;"
                                         " font-size: 16px; font-weight: 600; padding: 12px 24px; }")
                              .arg(ThemeStyleSheet::color(underWhite(background))));
    return button;
}

// A section of the screen: its wide action button on top, calling `action`;
// answers the column the rest of the section goes into.
QVBoxLayout* actionSection(QWidget* section, const QString& label, char16_t icon, const QColor& background,
                           const QString& objectName, SelfUpdateController* controller,
                           void (SelfUpdateController::*action)())
{
    auto* layout = new QVBoxLayout(section);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    auto* button = wideButton(label, icon, background, section);
    button->setObjectName(objectName);
    QObject::connect(button, &QPushButton::clicked, controller, action);
    layout->addWidget(button);
    return layout;
}

}  // namespace

VersionMismatchScreen::VersionMismatchScreen(const VersionMismatchException& mismatch, AuthProvider* authProvider,
                                             QWidget* parent)
    : VersionMismatchScreen(mismatch, authProvider, UpdateSettings::fromEnv(EnvConfig::current()), parent)
{
}

VersionMismatchScreen::VersionMismatchScreen(const VersionMismatchException& mismatch, AuthProvider* authProvider,
                                             UpdateSettings settings, QWidget* parent)
    : QWidget(parent), mismatch_(mismatch), auth_(authProvider),
      controller_(new SelfUpdateController(mismatch, std::move(settings), this))
{
    setObjectName(QStringLiteral("versionMismatchScreen"));
    setProperty("role", QStringLiteral("page"));
    setAttribute(Qt::WA_StyledBackground, true);
    build();
    connectController();
    refresh();
}

void VersionMismatchScreen::build()
{
    const AppColors& colors = AppTheme::current().colors;
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    outer->addWidget(scroll);

    auto* content = new QWidget(scroll);
    auto* centring = new QHBoxLayout(content);
    centring->setContentsMargins(24, 24, 24, 24);
    auto* column = new QWidget(content);
    column->setMaximumWidth(kMaxWidth);
    column->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    centring->addStretch(0);
    centring->addWidget(column, 1, Qt::AlignVCenter);
    centring->addStretch(0);
    scroll->setWidget(content);

    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(20);
    badge_ = new QLabel(column);
    badge_->setObjectName(QStringLiteral("mismatchBadge"));
    badge_->setFixedSize(88, 88);
    badge_->setAlignment(Qt::AlignCenter);
    badge_->setStyleSheet(QStringLiteral("background-color: %1; border-radius: 44px;").arg(ThemeStyleSheet::color(colors.warning)));
    layout->addWidget(badge_, 0, Qt::AlignHCenter);
    title_ = new QLabel(column);
    title_->setObjectName(QStringLiteral("mismatchTitle"));
    title_->setProperty("textStyle", QStringLiteral("headlineSmall"));
    title_->setAlignment(Qt::AlignCenter);
    layout->addWidget(title_);
    layout->addWidget(buildMessageCard());
    layout->addWidget(preparingCard_ = buildPreparingCard());
    layout->addWidget(progressCard_ = buildProgressCard());
    layout->addWidget(errorCard_ = buildErrorCard());
    layout->addWidget(installSection_ = buildInstallSection());
    layout->addWidget(downloadSection_ = buildDownloadSection());
}

QWidget* VersionMismatchScreen::buildMessageCard()
{
    const AppColors& colors = AppTheme::current().colors;
    auto* frame = card(this, QStringLiteral("mismatchMessageCard"));
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(12);
    auto* message = new QLabel(mismatch_.message(), frame);
    message->setObjectName(QStringLiteral("mismatchMessage"));
    message->setProperty("textStyle", QStringLiteral("bodyLarge"));
    message->setWordWrap(true);
    message->setAlignment(Qt::AlignCenter);
    layout->addWidget(message);
    versionChip_ = new QLabel(frame);
    versionChip_->setObjectName(QStringLiteral("versionChip"));
    versionChip_->setStyleSheet(QStringLiteral("background-color: %1; color: %2; border: 1px solid %3;"
                                               " border-radius: 11px; padding: 3px 14px; font-weight: 600;")
                                    .arg(ThemeStyleSheet::color(colors.badgeBlueBackground),
                                         ThemeStyleSheet::color(readableTone(colors.info, colors.badgeBlueBackground)),
                                         ThemeStyleSheet::color(colors.infoBorder)));
    layout->addWidget(versionChip_, 0, Qt::AlignHCenter);
    return frame;
}

QWidget* VersionMismatchScreen::buildPreparingCard()
{
    auto* frame = card(this, QStringLiteral("preparingCard"));
    auto* row = new QHBoxLayout(frame);
    row->setContentsMargins(20, 16, 20, 16);
    row->addStretch(1);
    row->addWidget(new BusySpinner(22, frame));
    auto* label = new QLabel(text(SelfUpdateController::kPreparingDownload), frame);
    label->setProperty("textStyle", QStringLiteral("bodyLarge"));
    row->addWidget(label);
    row->addStretch(1);
    return frame;
}

QWidget* VersionMismatchScreen::buildProgressCard()
{
    const ThemeData& theme = AppTheme::current();
    auto* frame = card(this, QStringLiteral("progressCard"));
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(12);
    auto* head = new QHBoxLayout;
    head->addStretch(1);
    head->addWidget(new BusySpinner(22, frame));
    auto* label = new QLabel(QStringLiteral("Downloading..."), frame);
    label->setProperty("textStyle", QStringLiteral("titleMedium"));
    head->addWidget(label);
    head->addStretch(1);
    layout->addLayout(head);
    progressText_ = new QLabel(frame);
    progressText_->setObjectName(QStringLiteral("progressText"));
    progressText_->setProperty("textStyle", QStringLiteral("headlineSmall"));
    progressText_->setAlignment(Qt::AlignCenter);
    layout->addWidget(progressText_);
    progressBar_ = new QProgressBar(frame);
    progressBar_->setObjectName(QStringLiteral("progressBar"));
    progressBar_->setTextVisible(false);
    progressBar_->setFixedHeight(8);
    layout->addWidget(progressBar_);
    const QColor cancelTone = readableTone(theme.colors.error, theme.components.card.color);
    auto* cancel = new QPushButton(MaterialIcons::icon(MaterialIcons::close, cancelTone, 18),
                                   QStringLiteral("Cancel"), frame);
    cancel->setObjectName(QStringLiteral("cancelDownloadButton"));
    cancel->setProperty("variant", QStringLiteral("outlined"));
    cancel->setStyleSheet(QStringLiteral("QPushButton { color: %1; border-color: %1; }").arg(ThemeStyleSheet::color(cancelTone)));
    connect(cancel, &QPushButton::clicked, controller_, &SelfUpdateController::cancelDownload);
    layout->addWidget(cancel, 0, Qt::AlignHCenter);
    return frame;
}

QWidget* VersionMismatchScreen::buildErrorCard()
{
    const AppColors& colors = AppTheme::current().colors;
    auto* frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("errorCard"));
    frame->setStyleSheet(QStringLiteral("QFrame#errorCard { background-color: %1; border: 1px solid %2;"
                                        " border-radius: 12px; }")
                             .arg(ThemeStyleSheet::color(colors.errorBackground), ThemeStyleSheet::color(colors.errorBorder)));
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(12);
    auto* icon = new QLabel(frame);
    icon->setPixmap(MaterialIcons::pixmap(MaterialIcons::errorOutline, colors.error, 36, devicePixelRatioF()));
    layout->addWidget(icon, 0, Qt::AlignHCenter);
    errorText_ = new QLabel(frame);
    errorText_->setObjectName(QStringLiteral("errorText"));
    errorText_->setWordWrap(true);
    errorText_->setAlignment(Qt::AlignCenter);
    errorText_->setStyleSheet(QStringLiteral("color: %1; font-size: 15px;").arg(ThemeStyleSheet::color(readableTone(colors.errorDark, colors.errorBackground))));
    layout->addWidget(errorText_);
    auto* retry = new QPushButton(MaterialIcons::icon(kRefresh, Qt::white, 18), QStringLiteral("Retry Download"), frame);
    retry->setObjectName(QStringLiteral("retryButton"));
    retry->setCursor(Qt::PointingHandCursor);
    retry->setStyleSheet(QStringLiteral("QPushButton { background-color: %1; color: white; }")
                             .arg(ThemeStyleSheet::color(underWhite(colors.error))));
    connect(retry, &QPushButton::clicked, controller_, &SelfUpdateController::retry);
    layout->addWidget(retry, 0, Qt::AlignHCenter);
    return frame;
}

QWidget* VersionMismatchScreen::buildInstallSection()
{
    auto* section = new QWidget(this);
    auto* layout = actionSection(section, QStringLiteral("Install Update"), kInstall, AppTheme::current().colors.success,
                                 QStringLiteral("installButton"), controller_, &SelfUpdateController::installUpdate);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), section);
    cancel->setObjectName(QStringLiteral("signOutButton"));
    cancel->setProperty("variant", QStringLiteral("text"));
    connect(cancel, &QPushButton::clicked, this, &VersionMismatchScreen::signOut);
    layout->addWidget(cancel, 0, Qt::AlignHCenter);
    return section;
}

QWidget* VersionMismatchScreen::buildDownloadSection()
{
    auto* section = new QWidget(this);
    auto* layout =
        actionSection(section, QStringLiteral("Download Update"), kDownload, AppTheme::current().colors.infoMedium,
                      QStringLiteral("downloadButton"), controller_, &SelfUpdateController::downloadUpdate);
    cancelledNote_ = new QLabel(text(SelfUpdateController::kDownloadCancelled), section);
    cancelledNote_->setObjectName(QStringLiteral("cancelledNote"));
    cancelledNote_->setAlignment(Qt::AlignCenter);
    cancelledNote_->setStyleSheet(
        QStringLiteral("color: %1; font-size: 13px;").arg(ThemeStyleSheet::color(AppTheme::current().colors.textSecondary)));
    layout->addWidget(cancelledNote_);
    return section;
}

void VersionMismatchScreen::connectController()
{
    connect(controller_, &SelfUpdateController::stateChanged, this, &VersionMismatchScreen::refresh);
    connect(controller_, &SelfUpdateController::progressChanged, this, &VersionMismatchScreen::refreshProgress);
    install_.follow(
        controller_, this, this, QStringLiteral("installDialog"),
        [] { return text(SelfUpdateController::kPreparingInstall); }, [this] { return controller_->installing(); });
}

void VersionMismatchScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (started_) return;
    started_ = true;
    controller_->initializeDownload();
}

void VersionMismatchScreen::refresh()
{
    const SelfUpdateController& c = *controller_;
    char16_t icon = MaterialIcons::systemUpdate;
    if (c.downloadComplete())
        icon = MaterialIcons::checkCircleOutline;
    else if (c.downloading())
        icon = kDownload;
    badge_->setPixmap(MaterialIcons::pixmap(icon, Qt::white, 48, devicePixelRatioF()));
    title_->setText(c.title());
    const QString version = c.fileVersion();
    versionChip_->setText(QStringLiteral("Version ") + version);
    versionChip_->setVisible(!version.isEmpty());
    preparingCard_->setVisible(c.showsPreparingCard());
    progressCard_->setVisible(c.showsProgressCard());
    errorCard_->setVisible(c.showsErrorCard());
    errorText_->setText(c.errorMessage().value_or(QString()));
    installSection_->setVisible(c.showsInstallButton());
    downloadSection_->setVisible(c.showsDownloadButton());
    cancelledNote_->setVisible(c.showsCancelledNote());
    refreshProgress();
}

void VersionMismatchScreen::refreshProgress()
{
    progressText_->setText(controller_->progressText());
    // Without a value yet the bar runs on its own.
    if (controller_->progress() <= 0) {
        progressBar_->setRange(0, 0);
    } else {
        progressBar_->setRange(0, 1000);
        progressBar_->setValue(int(controller_->progress() * 1000));
    }
}

void VersionMismatchScreen::signOut()
{
    emit signOutRequested();
    // The root view follows the session holder back to the login page.
    if (auth_) auth_->logout();
}

}  // namespace orvo

#include "moc_version_mismatch_screen.cpp"
