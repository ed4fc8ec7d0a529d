/*
 * Loads the stored names and logo into a form, tracks what the user changes and writes only those
 * changes back. build() creates the widgets once; reload() fills them and sets the baselines that
 * hasUnsavedChanges() and saveSettings() compare against. Names are compared by their text, the
 * logo by a generation counter. A picked logo goes from the file dialog to a worker and back to
 * the UI thread, where render() redraws the logo area from logo_ and picking_. Typing, a taken
 * logo and a removal all end in edited(), which calls the context's change callback.
 */
#include "app/features/settings/pages/company_settings_page.h"

#include "app/core/app_logger.h"
#include "app/data/app_database.h"
#include "app/data/data_service/catalogue_data_service.h"
#include "app/data/repositories/local_settings_repository.h"
#include "app/domain/load_settings.h"
#include "app/domain/save_settings.h"
#include "app/features/settings/widgets/highlightable_settings_card.h"
#include "app/features/settings/widgets/settings_icons.h"
#include "app/features/settings/widgets/settings_page_layout.h"
#include "app/features/settings/widgets/settings_row.h"
#include "app/l10n/app_localizations.h"
#include "app/theme/app_theme.h"
#include "app/utils/while_alive.h"
#include "app/widgets/enhanced_snack_bar.h"
#include "app/widgets/material_icons.h"
#include "app/widgets/text_look.h"
#include "base/workers/worker_pool.h"

#include <QBuffer>
#include <QFile>
#include <QFileDialog>
#include <QFutureWatcher>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

#include <memory>

namespace orvo {

namespace {
constexpr int kLogoBox = 120;
// A logo is a small picture: a larger one is refused before it is decoded.
constexpr int kDecodeLimitMb = 64;
// A side of 8000 pixels passes and 8001 is refused. For squarish pictures the memory limit is
// reached sooner: at 4 bytes a pixel, 4096 x 4096 already takes 64 MB, so this bound matters
// mainly for long, thin ones.
constexpr int kMaxLogoSide = 8000;

std::optional<QString> pickWithDialog(QWidget* parent)
{
    const QString path = QFileDialog::getOpenFileName(parent, QString(), QString(),
                                                      QStringLiteral("Images (*.png *.jpg *.jpeg *.gif *.bmp *.webp)"));
    // The dialog returns an empty string when cancelled; it becomes nullopt here, so pickLogo()
    // has one test for "nothing chosen".
    return path.isEmpty() ? std::nullopt : std::optional<QString>(path);
}
}  // namespace

CompanySettingsPage::CompanySettingsPage(const SettingsServices& services, const SettingsPageContext& context,
                                         Options options, QWidget* parent)
    : QWidget(parent), context_(context), options_(std::move(options))
{
    setObjectName(QStringLiteral("companySettingsPage"));
    // Needed before build(), where tr2() picks the captions. It is read only here, so reload()
    // refills the values of a built page but leaves its language alone.
    english_ = AppLocalizations::of(this).localeName() == QLatin1String("en");
    setLayoutDirection(english_ ? Qt::LeftToRight : Qt::RightToLeft);
    // Defaults fill only what the caller left empty. This must come before reload(), which hands
    // options_.database to a repository.
    if (!options_.database) options_.database = services.database.function();
    if (!options_.pickImage) options_.pickImage = pickWithDialog;
    build();
    reload();
}

QString CompanySettingsPage::tr2(const char* english, const char* arabic) const
{
    return QString::fromUtf8(english_ ? english : arabic);
}

// Creates the widgets without their values. It must run once and before reload(), which writes to
// the fields and the logo box without checking for null. The upload button gets no text here
// because render() chooses between two.
void CompanySettingsPage::build()
{
    const ThemeData& theme = AppTheme::current();
    QVBoxLayout* column = fillPageWithScrollingColumn(this).column;

    auto* logoBody = new QWidget;
    auto* logoColumn = new QVBoxLayout(logoBody);
    auto* logoLine = makeWrappedText(tr2("Upload your company logo to appear on receipts",
                                         "ارفع شعار شركتك ليظهر على الإيصالات"),
                                     13, QFont::Normal, theme.colors.textSecondary, logoBody);
    logoColumn->addWidget(logoLine);
    auto* logoRow = new QHBoxLayout;
    logoBox_ = new QLabel(logoBody);
    logoBox_->setObjectName(QStringLiteral("logoBox"));
    logoBox_->setFixedSize(kLogoBox, kLogoBox);
    logoBox_->setAlignment(Qt::AlignCenter);
    logoBox_->setStyleSheet(QStringLiteral("QLabel#logoBox { border:1px solid %1; border-radius:12px; background:%2; }")
                                .arg(theme.colors.border.name(), theme.colors.surfaceVariant.name()));
    logoRow->addWidget(logoBox_);
    auto* buttons = new QVBoxLayout;
    // A filled button: its icon takes the colour of its text.
    upload_ = new QPushButton(QIcon(MaterialIcons::pixmap(SettingsIcons::upload, theme.scheme.onPrimary, 18)), QString(), logoBody);
    upload_->setObjectName(QStringLiteral("uploadLogoButton"));
    connect(upload_, &QPushButton::clicked, this, &CompanySettingsPage::pickLogo);
    remove_ = new QPushButton(QIcon(MaterialIcons::pixmap(SettingsIcons::remove, theme.colors.error, 18)),
                              tr2("Remove Logo", "إزالة الشعار"), logoBody);
    remove_->setObjectName(QStringLiteral("removeLogoButton"));
    remove_->setStyleSheet(QStringLiteral("QPushButton { background:transparent; border:none; color:%1; }")
                               .arg(theme.colors.error.name()));
    connect(remove_, &QPushButton::clicked, this, &CompanySettingsPage::removeLogo);
    buttons->addWidget(upload_);
    buttons->addWidget(remove_);
    buttons->addStretch(1);
    logoRow->addLayout(buttons, 1);
    logoColumn->addLayout(logoRow);
    logoColumn->addStretch(1);

    auto* detailsBody = new QWidget;
    auto* details = new QVBoxLayout(detailsBody);
    auto* detailsLine = makeWrappedText(tr2("Configure your company details for receipts",
                                            "تكوين تفاصيل شركتك للإيصالات"),
                                        13, QFont::Normal, theme.colors.textSecondary, detailsBody);
    details->addWidget(detailsLine);
    // Adds a caption and an edit to the details column and returns the edit for the caller to
    // keep. It captures build()'s locals by reference, so it must not outlive this call.
    const auto field = [&](const QString& label, const QString& hint, char16_t icon, const char* name) {
        auto* caption = new QLabel(label, detailsBody);
        TextLook::apply(caption, 13, QFont::DemiBold, theme.scheme.onSurface);
        details->addWidget(caption);
        auto* edit = new QLineEdit(detailsBody);
        edit->setObjectName(QString::fromLatin1(name));
        edit->setPlaceholderText(hint);
        edit->addAction(QIcon(MaterialIcons::pixmap(icon, theme.colors.textSecondary, 18)), QLineEdit::LeadingPosition);
        // textEdited fires for typing but not for setText(), so reload() and saveSettings() can
        // fill the fields without reporting an edit.
        connect(edit, &QLineEdit::textEdited, this, &CompanySettingsPage::edited);
        details->addWidget(edit);
        return edit;
    };
    companyName_ = field(tr2("Company Name", "اسم الشركة"), tr2("Enter your company name", "أدخل اسم شركتك"), SettingsIcons::storefront,
                         "companyNameField");
    serverName_ = field(tr2("Server Name", "اسم الخادم"),
                        tr2("Enter server name (e.g., Administrator)", "أدخل اسم الخادم (مثال: المدير)"), SettingsIcons::person,
                        "serverNameField");
    details->addStretch(1);

    const auto card = [&](const QString& title, char16_t icon, QWidget* body) {
        return new HighlightableSettingsCard({title, icon, context_.highlightNotifier, {}, false}, body);
    };
    column->addWidget(new SettingsRow({card(tr2("Logo", "الشعار"), SettingsIcons::image, logoBody),
                                       card(tr2("Company Details", "تفاصيل الشركة"), SettingsIcons::business, detailsBody)}));
    column->addStretch(1);
}

// Drops unsaved edits: the fields, the logo and the baselines are all replaced, whether or not the
// load succeeds.
void CompanySettingsPage::reload()
{
    const Result<AppSettings> loaded = LoadSettings(std::make_shared<LocalSettingsRepository>(options_.database)).call();
    if (loaded.isOk()) {
        const AppSettings& s = loaded.value();
        companyName_->setText(s.companyName);
        serverName_->setText(s.serverName);
        companyBaseline_ = s.companyName;
        serverBaseline_ = s.serverName;
        logo_ = s.logo;
    } else {
        // Stand-ins the user can save; the page reads as edited until then.
        companyName_->setText(QStringLiteral("My Company"));
        serverName_->setText(QStringLiteral("Administrator"));
        // With empty baselines both names count as changed, so a later save that can read the row
        // writes them over it. The logo does not count as changed, so that save keeps the stored
        // one.
        companyBaseline_.clear();
        serverBaseline_.clear();
        logo_.reset();
    }
    // Moves both counters to a fresh, equal value: generation 2 with baseline 1 becomes 3 and 3,
    // and the logo counts as unchanged. The generation only goes up, so an old value cannot match
    // by chance.
    logoBaseline_ = ++logoGeneration_;
    render();
}

// Typing a name back to its baseline makes it unchanged again. A logo has no such way back:
// picking one and then removing it raises the generation twice, and the page stays edited until a
// save or reload.
bool CompanySettingsPage::hasUnsavedChanges() const
{
    return companyName_->text() != companyBaseline_ || serverName_->text() != serverBaseline_ ||
           logoGeneration_ != logoBaseline_;
}

void CompanySettingsPage::render()
{
    const ThemeData& theme = AppTheme::current();
    QPixmap shown;
    // Bytes that do not decode leave the pixmap null and the icon is drawn instead. The button
    // text and the remove button follow logo_ itself, so such a logo can still be changed or
    // removed.
    if (logo_) shown.loadFromData(*logo_);
    if (!shown.isNull()) {
        // Cropped to fill the rounded square.
        const QPixmap filled = shown.scaled(kLogoBox, kLogoBox, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
        QPixmap box(kLogoBox, kLogoBox);
        box.fill(Qt::transparent);
        QPainter painter(&box);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath clip;
        clip.addRoundedRect(QRectF(0, 0, kLogoBox, kLogoBox), 12, 12);
        painter.setClipPath(clip);
        // Centres the overflow so both sides lose the same amount. A 400 x 200 picture is scaled
        // to 240 x 120 and drawn at x = (120 - 240) / 2 = -60, y = 0, which shows its middle 120
        // pixels.
        painter.drawPixmap((kLogoBox - filled.width()) / 2, (kLogoBox - filled.height()) / 2, filled);
        // Ended by hand because the painter's destructor would run only after setPixmap() below
        // has taken the pixmap.
        painter.end();
        logoBox_->setPixmap(box);
    } else {
        logoBox_->setPixmap(MaterialIcons::pixmap(SettingsIcons::business, theme.colors.textSecondary, 48));
    }
    upload_->setText(logo_ ? tr2("Change Logo", "تغيير الشعار") : tr2("Upload Logo", "رفع الشعار"));
    remove_->setVisible(logo_.has_value());
    upload_->setEnabled(!picking_);
}

void CompanySettingsPage::edited()
{
    render();
    if (context_.onSettingsChanged) context_.onSettingsChanged();
}

// Runs on a worker, so it is static, touches no widget and is told the language. Every refusal is
// an exception whose text is shown to the user as it stands.
QByteArray CompanySettingsPage::reduceLogo(const QString& path, bool english)
{
    // The messages travel as UTF-8 bytes inside the exception; pickLogo() turns them back with
    // fromUtf8(), which the Arabic texts rely on.
    const auto refuse = [english](const char* en, const char* ar) {
        throw std::runtime_error(english ? en : ar);
    };
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw std::runtime_error((english ? QStringLiteral("Cannot read %1: %2") : QStringLiteral("تعذرت قراءة %1: %2"))
                                     .arg(path, file.errorString())
                                     .toStdString());
    }
    QBuffer input;
    input.setData(file.readAll());
    QImageReader reader(&input);
    reader.setAllocationLimit(kDecodeLimitMb);
    // Asks for the dimensions before decoding. A format that cannot tell them gives -1 x -1, which
    // passes the test below and leaves the decision to read() and its memory limit.
    const QSize size = reader.size();
    if (size.width() > kMaxLogoSide || size.height() > kMaxLogoSide) {
        refuse("The picture is too large for a logo", "الصورة كبيرة جداً لتكون شعاراً");
    }
    // This decode only proves that the file is a picture within the limit; its result is dropped,
    // and the reduction below starts again from the path.
    if (reader.read().isNull()) {
        refuse("The chosen file is not a picture that can be read", "الملف المختار ليس صورة يمكن قراءتها");
    }
    return CatalogueDataService::processImagePreserveTransparency(path);
}

void CompanySettingsPage::pickLogo()
{
    if (picking_) return;
    const std::optional<QString> path = options_.pickImage(this);
    if (!path) {
        // A cancelled pick ends with the signal too, so whoever waits for it is released. picking_
        // was not set yet, so there is nothing to undo.
        emit logoPickFinished();
        return;
    }
    picking_ = true;
    render();
    struct Outcome {
        QByteArray bytes;
        QString error;
    };
    // The worker gets copies of the path and the language, not the page, which may close
    // meanwhile. Exceptions become text there, so an empty `error` means success.
    whileAlive(this, QtConcurrent::run(orvo::workerPool(), [path = *path, english = english_] {
        Outcome outcome;
        try {
            outcome.bytes = reduceLogo(path, english);
        } catch (const std::exception& error) {
            outcome.error = QString::fromUtf8(error.what());
        }
        return outcome;
    })).then([this](const Outcome& outcome) {
        // Cleared before the branches because both lead to render(), directly or through edited(),
        // and render() enables the upload button from this flag.
        picking_ = false;
        if (!outcome.error.isEmpty()) {
            // The logo stays as it was.
            AppLogger::w(QStringLiteral("Logo refused: ") + outcome.error);
            EnhancedSnackBar::showError(this, outcome.error);
            render();
        } else {
            logo_ = outcome.bytes;
            ++logoGeneration_;
            edited();
        }
        emit logoPickFinished();
    });
}

void CompanySettingsPage::removeLogo()
{
    // Without a logo the generation must stay as it is, or the page would read as edited with
    // nothing changed.
    if (!logo_) return;
    logo_.reset();
    ++logoGeneration_;
    edited();
}

// Calls `done` once on each path, before returning. A failed read or write leaves the fields and
// baselines alone, so the edits still count as unsaved and can be tried again.
void CompanySettingsPage::saveSettings(std::function<void(bool saved)> done)
{
    auto repository = std::make_shared<LocalSettingsRepository>(options_.database);
    const Result<AppSettings> stored = LoadSettings(repository).call();
    if (stored.isErr()) {
        // Writing stand-ins would overwrite every point-of-sale setting.
        EnhancedSnackBar::showError(this,
                                    tr2("Error saving settings: ", "خطأ في حفظ الإعدادات: ") + stored.failure().message);
        done(false);
        return;
    }
    // Only what the user changed here goes over the row as stored now: a name
    // a sync brought while the page was open is not written back stale.
    AppSettings next = stored.value();
    if (companyName_->text() != companyBaseline_) next.companyName = companyName_->text();
    if (serverName_->text() != serverBaseline_) next.serverName = serverName_->text();
    if (logoGeneration_ != logoBaseline_) next.logo = logo_;
    const Result<void> written = SaveSettings(repository).call(next);
    if (written.isErr()) {
        EnhancedSnackBar::showError(this,
                                    tr2("Error saving settings: ", "خطأ في حفظ الإعدادات: ") + written.failure().message);
        done(false);
        return;
    }
    // The message is tied to the connection's durability result, while the baselines and
    // done(true) below depend only on the write having returned ok.
    EnhancedSnackBar::showSuccessOnceDurable(this, options_.database().connection().whenDurable(),
                                             tr2("Company settings saved", "تم حفظ إعدادات الشركة"));
    // The page takes over `next`, not what its fields held. If field and baseline are "Shop" but
    // the row now says "Store", `next` keeps "Store", the field changes to "Store" and nothing
    // counts as unsaved.
    companyBaseline_ = next.companyName;
    serverBaseline_ = next.serverName;
    logoBaseline_ = logoGeneration_;
    logo_ = next.logo;
    companyName_->setText(next.companyName);
    serverName_->setText(next.serverName);
    render();
    done(true);
}

}  // namespace orvo

#include "moc_company_settings_page.cpp"
