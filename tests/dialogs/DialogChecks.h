#pragma once
// Checks shared by the dialog tests: the fixed dialog frame and the file choosers a
// button opens.
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

// A dialog of fixed size: the window manager can neither resize nor maximise it.
inline void ExpectFixedFrame(const QDialog& dialog) {
    EXPECT_EQ(dialog.minimumSize(), dialog.maximumSize()) << dialog.windowTitle().toStdString();
    EXPECT_FALSE(dialog.windowFlags() & Qt::WindowMaximizeButtonHint) << dialog.windowTitle().toStdString();
}

struct ChooserSeen {
    bool shown = false;
    QString title;
    QString acceptLabel;
    QFileDialog::FileMode mode = QFileDialog::AnyFile;
};

// Runs `open`, which is to show a modal QFileDialog; notes what it shows and cancels it.
inline ChooserSeen CancelChooserOpenedBy(const std::function<void()>& open) {
    ChooserSeen seen;
    QTimer poll;
    QElapsedTimer waited;
    waited.start();
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (auto* chooser = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
            seen.shown = true;
            seen.title = chooser->windowTitle();
            seen.acceptLabel = chooser->labelText(QFileDialog::Accept);
            seen.mode = chooser->fileMode();
            chooser->reject();
            poll.stop();
        } else if (waited.elapsed() > 10000) {
            poll.stop();
            if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
        }
    });
    poll.start(20);
    open();
    poll.stop();
    return seen;
}
