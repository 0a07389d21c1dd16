#pragma once
// Global shortcuts through the XDG desktop portal (org.freedesktop.portal.GlobalShortcuts on
// the session bus), for a Wayland session where no program may grab keys for itself: the
// desktop owns the keys, the program names its actions and suggests a trigger for each.
//
// Bind() creates a session and binds the shortcuts; both steps answer through a Request
// object's Response signal. The desktop's Activated signal for one of the shortcuts calls
// the handler with the shortcut's index, from the event loop (an action may open a dialog).
// Close() ends the session, which unbinds everything.

#include <QDBusMessage>
#include <QObject>
#include <QString>
#include <QVariantMap>

#include <cstdint>
#include <functional>
#include <vector>

// The portal's trigger text for a stored hotkey value: modifiers CTRL, ALT, SHIFT joined by
// "+" to the key's X keysym name ("CTRL+ALT+s", "XF86AudioPlay"); empty for 0 or an
// unknown key.
QString PortalTrigger(uint32_t stored);

class PortalShortcuts : public QObject {
    Q_OBJECT
public:
    struct Shortcut {
        QString id;
        QString description;
        QString preferredTrigger;  // empty: the desktop asks the user, or leaves it unset
    };
    using Handler = std::function<void(int index)>;

    explicit PortalShortcuts(Handler activated, QObject* parent = nullptr);
    ~PortalShortcuts() override;

    // Whether the session bus has a desktop portal that offers GlobalShortcuts.
    static bool Available();

    void Bind(std::vector<Shortcut> shortcuts);
    void Close();
    bool bound() const { return bound_; }

signals:
    // The portal refused the session or the shortcuts (the user cancelled, an error).
    void bindFailed();
    void bindDone();

private slots:
    void OnSessionResponse(uint response, const QVariantMap& results);
    void OnBindResponse(uint response, const QVariantMap& results);
    void OnActivated(const QDBusMessage& message);

private:
    // The Request path the portal will use for `token`, connected to `slot` before the call.
    QString WatchRequest(const QString& token, const char* slot);
    void StopWatching();
    QString NextToken();

    Handler handler_;
    std::vector<Shortcut> shortcuts_;
    QString session_;
    QString watchedRequest_;
    const char* watchedSlot_ = nullptr;
    bool bound_ = false;
    int tokenCount_ = 0;
};
