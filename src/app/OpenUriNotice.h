#pragma once
// What the desktop asked the player to open (the media-player interface's OpenUri) and it
// could not: one notice that does not block, listing every such file, updated while it is
// shown. A burst of such requests would otherwise stack one modal box on another, each
// box's loop taking the next request.
//
// It is the message sink of the song list: while a desktop request loads (Collect), the
// list's not-loaded notices become names in the notice; every other box, and everything
// outside such a load, goes on to the program's sink as before.

#include <QMessageBox>
#include <QPointer>

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "songlist/MessageSink.h"

class QWidget;

class OpenUriNotice : public MessageSink {
public:
    // `boxes`: where every other box goes; `parent`: the window the notice belongs to.
    OpenUriNotice(MessageSink& boxes, std::function<QWidget*()> parent);
    ~OpenUriNotice() override;

    // Runs `load` for the request to open `paths`; what it cannot load joins the notice.
    void Collect(const std::vector<std::string>& paths, const std::function<void()>& load);
    // Names (a file, a URI that names no local MP3 or M3U file) that could not be opened.
    void Add(const std::vector<std::string>& names);

    // The names listed now (none once the notice was closed) and the notice's text.
    const std::vector<std::string>& names() const { return names_; }
    QMessageBox* box() const { return box_; }

    // --- MessageSink --------------------------------------------------------------------
    MsgAnswer Show(const std::string& text, MsgTitle title, MsgIcon icon, MsgButtons buttons) override;
    void Notify(const Notice& notice) override;

private:
    // Names already in their shown form (loadmsg::ShownName), and a count of further ones.
    void AddShown(const std::vector<std::string>& shown, size_t more);
    void Update();

    MessageSink& boxes_;
    std::function<QWidget*()> parent_;
    const std::vector<std::string>* collecting_ = nullptr;  // the paths of the load running now
    std::vector<std::string> names_;
    size_t more_ = 0;  // names left out of the list beyond those shown
    QPointer<QMessageBox> box_;
};
