#pragma once
// The favourites dialog ("お気に入り"): edits a working copy of the favourites and, on
// OK, writes favorite.txt and reloads the application's list from it.

#include <QDialog>
#include <functional>
#include <string>
#include <vector>

#include "songlist/MessageSink.h"

class QLineEdit;
class QListWidget;

class CfavoriteDlg : public QDialog {
    Q_OBJECT
public:
    struct Hooks {
        // Choose an MP3 or M3U file / a folder; empty when cancelled. Default: the titled
        // Japanese choosers of DialogCommon.
        std::function<QString()> chooseFile;
        std::function<QString()> chooseFolder;
    };

    CfavoriteDlg(std::vector<std::string>& favourites, std::string dataFolder,
                 MessageSink& messages, Hooks hooks = {}, QWidget* parent = nullptr);

    void FillFavoriteList();
    void ShowFavoriteEntry(int n);
    // True to go on, false to stop. n = -1 for a new entry.
    bool CheckFavoriteInput(int n);

    void OnFile();
    void OnFolder();
    void OnAdd();
    void OnEdit();
    void OnDelete();
    void OnUp();
    void OnDown();
    void OnOk();

    const std::vector<std::string>& working() const { return working_; }
    QListWidget* list() const { return list_; }
    QLineEdit* nameEdit() const { return nameEdit_; }
    QLineEdit* pathEdit() const { return pathEdit_; }

private:
    int selectedLine() const;
    int entryCount() const { return static_cast<int>((working_.size() + 1) / 2); }
    void select(int line);

    std::vector<std::string>& favourites_;
    std::vector<std::string> working_;
    std::string dataFolder_;
    MessageSink& messages_;
    Hooks hooks_;
    QListWidget* list_ = nullptr;
    QLineEdit* nameEdit_ = nullptr;
    QLineEdit* pathEdit_ = nullptr;
    int shown_ = 0;
};
