#pragma once
// MessageSink shown as a modal QMessageBox over the program's main window.

#include "songlist/MessageSink.h"

#include <functional>

class QWidget;

class MessageBoxSink : public MessageSink {
public:
    // `parent` gives the window the box is centred on (may return nullptr).
    explicit MessageBoxSink(std::function<QWidget*()> parent) : parent_(std::move(parent)) {}
    MsgAnswer Show(const std::string& text, MsgTitle title, MsgIcon icon, MsgButtons buttons) override;
    void Notify(const Notice& notice) override;

private:
    std::function<QWidget*()> parent_;
};
