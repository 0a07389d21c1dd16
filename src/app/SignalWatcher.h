#pragma once
// Turns SIGTERM and SIGINT into a call on the user-interface thread (self-pipe +
// QSocketNotifier), so that a logout or Ctrl+C closes the program like "終了".

#include <QObject>

#include <functional>

class QSocketNotifier;

class SignalWatcher : public QObject {
public:
    explicit SignalWatcher(std::function<void()> onSignal, QObject* parent = nullptr);
    ~SignalWatcher() override;

private:
    std::function<void()> onSignal_;
    QSocketNotifier* notifier_ = nullptr;
};
