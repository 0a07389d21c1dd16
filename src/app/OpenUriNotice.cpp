#include "app/OpenUriNotice.h"

#include <QMessageBox>
#include <QWidget>

#include "app/Messages.h"
#include "songlist/LoadMessages.h"

OpenUriNotice::OpenUriNotice(MessageSink& boxes, std::function<QWidget*()> parent)
    : boxes_(boxes), parent_(std::move(parent)) {}

OpenUriNotice::~OpenUriNotice() { delete box_.data(); }

void OpenUriNotice::Collect(const std::vector<std::string>& paths, const std::function<void()>& load) {
    const std::vector<std::string>* outer = collecting_;
    collecting_ = &paths;
    load();
    collecting_ = outer;
}

void OpenUriNotice::Add(const std::vector<std::string>& names) {
    std::vector<std::string> shown;
    for (const std::string& name : names) shown.push_back(loadmsg::ShownName(name));
    AddShown(shown, 0);
}

void OpenUriNotice::AddShown(const std::vector<std::string>& shown, size_t more) {
    if (shown.empty() && more == 0) return;
    // A notice the user has closed is done with: the next failure starts a fresh list.
    if (!box_) {
        names_.clear();
        more_ = 0;
    }
    for (const std::string& name : shown) {
        if (names_.size() < static_cast<size_t>(loadmsg::kMaxNamesShown))
            names_.push_back(name);
        else
            ++more_;
    }
    more_ += more;
    Update();
}

void OpenUriNotice::Update() {
    const NoticeBox shown = NoticeBoxFor(Notice{NoticeId::NotLoaded, {}, names_, more_});
    if (!box_) {
        // Not modal and never run with exec(): the player and the bus go on behind it.
        box_ = new QMessageBox(QMessageBox::Warning, TitleText(shown.title), shown.text, QMessageBox::Ok,
                               parent_ ? parent_() : nullptr);
        box_->setObjectName(QStringLiteral("redoz3uduruv open notice"));
        box_->setAttribute(Qt::WA_DeleteOnClose);
        box_->setWindowModality(Qt::NonModal);
        box_->show();
        return;
    }
    box_->setText(shown.text);
}

MsgAnswer OpenUriNotice::Show(const std::string& text, MsgTitle title, MsgIcon icon, MsgButtons buttons) {
    // A box of its own runs its own loop: a request that arrives meanwhile is not this load's.
    const std::vector<std::string>* outer = collecting_;
    collecting_ = nullptr;
    const MsgAnswer answer = boxes_.Show(text, title, icon, buttons);
    collecting_ = outer;
    return answer;
}

void OpenUriNotice::Notify(const Notice& notice) {
    if (collecting_) {
        switch (notice.id) {
        case NoticeId::NotLoaded: AddShown(notice.names, notice.more); return;
        // The list's notice names no file here: the request's own paths are the ones.
        case NoticeId::PlaylistNotOpened:
        case NoticeId::NoMp3BelowFolder: Add(*collecting_); return;
        default: break;
        }
    }
    const std::vector<std::string>* outer = collecting_;
    collecting_ = nullptr;
    boxes_.Notify(notice);
    collecting_ = outer;
}
