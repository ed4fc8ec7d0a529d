#include "chat/services/orvo_chat.h"

#include "backend/client/backend_session.h"
#include "chat/services/encryption_service.h"
#include "chat/services/media_path_resolver.h"
#include "chat/services/network_health.h"
#include "chat/utils/logger.h"

#include <QSettings>
#include <QTimer>
#include <QUrl>

#include <stdexcept>

namespace orvo::chat {

namespace {

struct ModuleState {
    bool initialized = false;
    bool catchupSwitch = false;
    std::optional<OrvoChatConfig> config;
    std::optional<QFuture<void>> inFlight;
    QSettings* preferences = nullptr;
    // Continuations of the start run on this object's (the UI) thread.
    QObject* context = nullptr;
};

ModuleState& state()
{
    static ModuleState s;
    if (!s.context) s.context = new QObject;  // lives as long as the process
    return s;
}

template <typename Fn>
void withPreferences(Fn fn)
{
    if (QSettings* given = state().preferences) return fn(*given);
    QSettings own;
    fn(own);
}

QString moduleText(const char* text) { return QString::fromUtf8(text); }

QString errorText(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return moduleText("unknown error");
    }
}

// The start's steps in order; a step's exception ends the run. All of them
// are quick and synchronous, so they run in one go: a pass through the event
// loop for each held up whatever else the UI thread had to do.
void runSteps(const OrvoChatConfig& config)
{
    Logger::info(moduleText("Initializing OrvoChat..."));
    // Playback is the media issue's; its runtime needs nothing at start here.
    try {
        (void)MediaPathResolver::documentsPath();  // throws until the paths are set
    } catch (const std::logic_error&) {
        MediaPathResolver::initialize();
    }
    withPreferences([&](QSettings& p) {
        // Unchanged on every start but the first: writing them anyway
        // would rewrite (and sync) the whole settings file each time.
        const auto keep = [&p](const char* key, const QString& value) {
            const QString name = QLatin1String(key);
            if (p.value(name).toString() != value) p.setValue(name, value);
        };
        keep(OrvoChat::kUrlPreference, config.supabaseUrl);
        keep(OrvoChat::kAnonKeyPreference, config.supabaseAnonKey);
    });
    const QUrl url(config.supabaseUrl);
    if (!url.isValid() || url.isRelative() || url.host().isEmpty() || config.supabaseAnonKey.isEmpty())
        throw std::runtime_error("Invalid backend settings: " + config.supabaseUrl.toStdString());
    Logger::info(moduleText("Supabase initialized (or reused existing instance)"));
    if (config.backend) NetworkHealth::attach(*config.backend, nullptr, nullptr);
    // Each signed-in user's chat file is opened by that user's session.
    Logger::info(moduleText("Chat database initialized"));
    EncryptionService::initialize();
    // Background transfers belong to the media transfer component.
}

}  // namespace

std::optional<QString> OrvoChatAuthProvider::currentUserId() const
{
    const QString id = sessionUser().value(QStringLiteral("id")).toString();
    return id.isEmpty() ? std::nullopt : std::optional(id);
}

QJsonObject BackendSessionAuthProvider::sessionUser() const
{
    return session_.isSignedIn() ? session_.user() : QJsonObject();
}

QFuture<void> OrvoChat::initialize(OrvoChatConfig config)
{
    ModuleState& m = state();
    if (m.initialized) {
        Logger::warning(moduleText("OrvoChat already initialized"));
        return QtFuture::makeReadyFuture();
    }
    if (m.inFlight) return *m.inFlight;
    m.config = config;
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    m.inFlight = promise->future();
    // The work starts from the event loop: the caller has its future first,
    // and a concurrent caller finds it in flight.
    QTimer::singleShot(0, m.context, [promise, config] {
        ModuleState& st = state();
        try {
            runSteps(config);
        } catch (const std::exception& error) {
            Logger::error(moduleText("OrvoChat initialization failed"), QString::fromUtf8(error.what()));
            st.inFlight.reset();
            promise->setException(std::make_exception_ptr(std::runtime_error(error.what())));
            promise->finish();
            return;
        }
        st.initialized = true;
        st.catchupSwitch = true;
        st.inFlight.reset();
        promise->finish();
        Logger::info(moduleText("OrvoChat initialization complete"));
    });
    return promise->future();
}

bool OrvoChat::isInitialized() { return state().initialized; }

const OrvoChatConfig& OrvoChat::config()
{
    if (!state().config) throw std::logic_error(kNotInitialized);
    return *state().config;
}

OrvoChatAuthProvider& OrvoChat::authProvider()
{
    const OrvoChatConfig& c = config();
    if (!c.authProvider) throw std::logic_error(kNotInitialized);
    return *c.authProvider;
}

std::optional<ChatUser> OrvoChat::currentUser() { return authProvider().currentUser(); }

std::optional<QString> OrvoChat::currentUserId() { return authProvider().currentUserId(); }

std::optional<QString> OrvoChat::getStoredUserId()
{
    std::optional<QString> id;
    withPreferences([&](QSettings& p) {
        const QVariant value = p.value(QLatin1String(kStoredUserIdKey));
        if (value.isValid()) id = value.toString();
    });
    return id;
}

void OrvoChat::storeUserId(const QString& userId)
{
    withPreferences([&](QSettings& p) {
        if (p.value(QLatin1String(kStoredUserIdKey)).toString() == userId) return;
        p.setValue(QLatin1String(kStoredUserIdKey), userId);
        p.sync();
    });
}

QFuture<void> OrvoChat::reset(std::function<QFuture<void>()> settle)
{
    Logger::info(moduleText("[LOCAL_DB] OrvoChat.reset() — the chat file and keys are kept; prefs current_user_id cleared"));
    Logger::info(moduleText("Resetting OrvoChat..."));
    QFuture<void> wiped = settle ? settle() : QtFuture::makeReadyFuture();
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    wiped.then(QtFuture::Launch::Sync, [promise](QFuture<void> done) {
        try {
            done.waitForFinished();
            withPreferences([](QSettings& p) { p.remove(QLatin1String(kStoredUserIdKey)); });
            Logger::info(moduleText("OrvoChat reset complete"));
        } catch (...) {
            const std::exception_ptr error = std::current_exception();
            Logger::error(moduleText("OrvoChat reset failed"), errorText(error));
            promise->setException(error);
        }
        promise->finish();
    });
    return promise->future();
}

std::optional<bool> OrvoChat::groupCatchupAllowed()
{
    const ModuleState& m = state();
    if (!m.catchupSwitch) return std::nullopt;
    return m.initialized && m.config.has_value();
}

void OrvoChat::setPreferences(QSettings* preferences) { state().preferences = preferences; }

void OrvoChat::resetForTests()
{
    ModuleState& m = state();
    m.initialized = false;
    m.catchupSwitch = false;
    m.config.reset();
    m.inFlight.reset();
    m.preferences = nullptr;
}

}  // namespace orvo::chat
