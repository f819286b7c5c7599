// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/FileDrop.h"

#include "platform/Application.h"

#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

QStringList DroppedFiles(const QMimeData* data, const QStringList& suffixes) {
    QStringList files;
    if (!data || !data->hasUrls())
        return files;
    for (const QUrl& url : data->urls()) {
        if (!url.isLocalFile())
            return {};
        const QString path = url.toLocalFile();
        if (!suffixes.contains(QFileInfo(path).suffix(), Qt::CaseInsensitive))
            return {};
        files << path;
    }
    return files;
}

namespace {

class FileDropFilter : public QObject {
public:
    FileDropFilter(QWidget* window, QStringList suffixes,
                   std::function<void(const QStringList&)> open)
        : QObject(window), suffixes_(std::move(suffixes)), open_(std::move(open)) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop:
            break;
        default:
            return false;
        }
        auto* drop = static_cast<QDropEvent*>(event);
        const QStringList files = DroppedFiles(drop->mimeData(), suffixes_);
        if (files.isEmpty())
            return false;
        // A copy: the files stay where they are.
        drop->setDropAction(Qt::CopyAction);
        drop->accept();
        if (event->type() == QEvent::Drop)
            QMetaObject::invokeMethod(
                this, [this, files] { RunGuarded([this, &files] { open_(files); }); },
                Qt::QueuedConnection);
        return true;
    }

private:
    QStringList suffixes_;
    std::function<void(const QStringList&)> open_;
};

} // namespace

void AcceptFileDrops(QWidget* window, const QStringList& suffixes,
                     std::function<void(const QStringList&)> open) {
    auto* filter = new FileDropFilter(window, suffixes, std::move(open));
    window->setAcceptDrops(true);
    window->installEventFilter(filter);
    // A text control takes a drop before its window sees it.
    for (QWidget* child : window->findChildren<QWidget*>())
        if (child->acceptDrops())
            child->installEventFilter(filter);
}
