/*
 * Binds global shortcuts through the desktop portal's GlobalShortcuts interface and turns its
 * Activated signal into handler calls with the shortcut's index. Bind runs two asynchronous steps,
 * CreateSession and then BindShortcuts, each answered by a Response on a Request object;
 * OnSessionResponse and OnBindResponse take these and end in bindDone or bindFailed. Only one
 * Request is watched at a time, and it is subscribed before its call goes out. Close ends the
 * session; it runs before each new Bind and at destruction.
 */
#include "app/PortalShortcuts.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <QCoreApplication>
#include <QMetaObject>

#include "dialogs/HotkeyValue.h"

// libX11's keysym name table; declared here so that Xlib.h's macros stay out of Qt code.
extern "C" char* XKeysymToString(unsigned long keysym);

namespace {

const QString kService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kInterface = QStringLiteral("org.freedesktop.portal.GlobalShortcuts");
const QString kRequest = QStringLiteral("org.freedesktop.portal.Request");

// One element of BindShortcuts' a(sa{sv}).
struct ShortcutEntry {
    QString id;
    QVariantMap properties;
};

// Marshals one entry as the struct (sa{sv}) that BindShortcuts' array holds.
QDBusArgument& operator<<(QDBusArgument& arg, const ShortcutEntry& e) {
    arg.beginStructure();
    arg << e.id << e.properties;
    arg.endStructure();
    return arg;
}

const QDBusArgument& operator>>(const QDBusArgument& arg, ShortcutEntry& e) {
    arg.beginStructure();
    arg >> e.id >> e.properties;
    arg.endStructure();
    return arg;
}

}  // namespace

// Lets QVariant carry the entry; the D-Bus registration happens in the constructor.
Q_DECLARE_METATYPE(ShortcutEntry)

QString PortalTrigger(uint32_t stored) {
    // stored holds the virtual key in its low 16 bits and modifier flags in its high 16; 0 means
    // no hotkey and gives an empty trigger.
    if (stored == 0) return {};
    const uint32_t keysym = hotkey::KeysymForVirtualKey(static_cast<uint16_t>(stored & 0xFFFF));
    const char* name = keysym ? XKeysymToString(keysym) : nullptr;
    // A key with no keysym or no keysym name gives an empty trigger, and no preferred_trigger is
    // then sent.
    if (!name) return {};
    const uint32_t mods = stored >> 16;
    QString text;
    if (mods & hotkey::kModControl) text += QStringLiteral("CTRL+");
    if (mods & hotkey::kModAlt) text += QStringLiteral("ALT+");
    if (mods & hotkey::kModShift) text += QStringLiteral("SHIFT+");
    // Example: Control and Shift set on a key named "F5" give "CTRL+SHIFT+F5".
    return text + QString::fromLatin1(name);
}

PortalShortcuts::PortalShortcuts(Handler activated, QObject* parent)
    : QObject(parent), handler_(std::move(activated)) {
    qDBusRegisterMetaType<ShortcutEntry>();
    // Both types must be registered before OnSessionResponse marshals the entries list.
    qDBusRegisterMetaType<QList<ShortcutEntry>>();
    // The whole message: (o session, s id, t timestamp, a{sv} options).
    QDBusConnection::sessionBus().connect(kService, kPath, kInterface, QStringLiteral("Activated"), this,
                                          SLOT(OnActivated(QDBusMessage)));
}

PortalShortcuts::~PortalShortcuts() { Close(); }

bool PortalShortcuts::Available() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return false;
    QDBusMessage get = QDBusMessage::createMethodCall(kService, kPath, QStringLiteral("org.freedesktop.DBus.Properties"),
                                                      QStringLiteral("Get"));
    get << kInterface << QStringLiteral("version");
    // A portal that is not running is started by the bus; one that lacks the interface
    // answers with an error at once.
    const QDBusMessage reply = bus.call(get, QDBus::Block, 3000);
    return reply.type() == QDBusMessage::ReplyMessage;
}

QString PortalShortcuts::NextToken() {
    // The process id plus a counter keep tokens distinct within this process and between
    // instances.
    return QStringLiteral("redoz3uduruv%1_%2").arg(QCoreApplication::applicationPid()).arg(++tokenCount_);
}

QString PortalShortcuts::WatchRequest(const QString& token, const char* slot) {
    // Any earlier watch is dropped, so at most one Response is watched.
    StopWatching();
    QDBusConnection bus = QDBusConnection::sessionBus();
    // The portal names the Request after the caller's unique name: ":1.42" → "1_42".
    QString sender = bus.baseService().mid(1);
    sender.replace(QLatin1Char('.'), QLatin1Char('_'));
    watchedRequest_ = QStringLiteral("/org/freedesktop/portal/desktop/request/%1/%2").arg(sender, token);
    watchedSlot_ = slot;
    // Subscribed before the method call, so a quick Response is not missed.
    bus.connect(kService, watchedRequest_, kRequest, QStringLiteral("Response"), this, slot);
    return watchedRequest_;
}

void PortalShortcuts::StopWatching() {
    if (watchedRequest_.isEmpty()) return;
    // The disconnect must name the same slot string as the connect.
    QDBusConnection::sessionBus().disconnect(kService, watchedRequest_, kRequest, QStringLiteral("Response"), this,
                                             watchedSlot_);
    watchedRequest_.clear();
    watchedSlot_ = nullptr;
}

void PortalShortcuts::Bind(std::vector<Shortcut> shortcuts) {
    // Ends any previous session, clears bound_ and any watch before binding anew.
    Close();
    shortcuts_ = std::move(shortcuts);
    const QString token = NextToken();
    WatchRequest(token, SLOT(OnSessionResponse(uint, QVariantMap)));
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("CreateSession"));
    QVariantMap options;
    options.insert(QStringLiteral("handle_token"), token);
    options.insert(QStringLiteral("session_handle_token"), NextToken());
    call << options;
    // The reply's request path is not read; the Response is expected on the path built in
    // WatchRequest.
    QDBusConnection::sessionBus().asyncCall(call);
}

void PortalShortcuts::OnSessionResponse(uint response, const QVariantMap& results) {
    StopWatching();
    const QVariant handle = results.value(QStringLiteral("session_handle"));
    // Documented as a string; some portals send an object path.
    session_ = handle.userType() == qMetaTypeId<QDBusObjectPath>() ? handle.value<QDBusObjectPath>().path()
                                                                    : handle.toString();
    // A non-zero response (cancelled or failed) or a missing handle ends the bind with bindFailed.
    if (response != 0 || session_.isEmpty()) {
        session_.clear();
        emit bindFailed();
        return;
    }
    QList<ShortcutEntry> entries;
    for (const Shortcut& s : shortcuts_) {
        ShortcutEntry e{s.id, {}};
        e.properties.insert(QStringLiteral("description"), s.description);
        if (!s.preferredTrigger.isEmpty()) e.properties.insert(QStringLiteral("preferred_trigger"), s.preferredTrigger);
        entries << e;
    }
    const QString token = NextToken();
    WatchRequest(token, SLOT(OnBindResponse(uint, QVariantMap)));
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("BindShortcuts"));
    QVariantMap options;
    options.insert(QStringLiteral("handle_token"), token);
    // Arguments: the session as an object path, the shortcut list, an empty parent-window
    // identifier, and options.
    call << QVariant::fromValue(QDBusObjectPath(session_)) << QVariant::fromValue(entries) << QString() << options;
    QDBusConnection::sessionBus().asyncCall(call);
}

void PortalShortcuts::OnBindResponse(uint response, const QVariantMap&) {
    StopWatching();
    bound_ = response == 0;
    if (bound_)
        emit bindDone();
    else
        emit bindFailed();
}

void PortalShortcuts::OnActivated(const QDBusMessage& message) {
    const QList<QVariant> args = message.arguments();
    // args[0] is the session path and args[1] the shortcut id; signals for other sessions or
    // before a session exists are ignored.
    if (args.size() < 2 || session_.isEmpty()) return;
    if (args[0].value<QDBusObjectPath>().path() != session_) return;
    const QString id = args[1].toString();
    for (size_t i = 0; i < shortcuts_.size(); ++i) {
        if (shortcuts_[i].id != id) continue;
        const int index = static_cast<int>(i);
        // Acted on after the signal has been taken: the action may open a dialog.
        QMetaObject::invokeMethod(this, [this, index] { handler_(index); }, Qt::QueuedConnection);
        return;
    }
}

void PortalShortcuts::Close() {
    StopWatching();
    bound_ = false;
    // Without a session there is nothing to close on the portal.
    if (session_.isEmpty()) return;
    QDBusMessage close = QDBusMessage::createMethodCall(kService, session_, QStringLiteral("org.freedesktop.portal.Session"),
                                                        QStringLiteral("Close"));
    // Waited for (briefly): at the program's end an unsent message would be lost.
    QDBusConnection::sessionBus().call(close, QDBus::Block, 500);
    session_.clear();
}
