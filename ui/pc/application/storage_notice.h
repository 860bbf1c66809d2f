#pragma once

#include "Utils/window_context.h"

#include <QObject>
#include <QPointer>
#include <QString>

namespace Dialogs {
class MessageWindow;
}

// Tells the user, once per run, that what they change is not being kept:
// when the data folder cannot be written (a read-only or full home), when a
// settings, credentials or other file of the program failed to be written
// (reported by Hyl::Io::CheckedWriter), and when the log folder cannot be
// used. Each is also logged. The boxes do not block.
class StorageNotice : public QObject
{
    Q_OBJECT

public:
    // Listens to the checked writer's failures while it lives.
    explicit StorageNotice(const Utils::WindowContext& windows, QObject* parent = nullptr);
    ~StorageNotice() override;

    // Checks that files can be made in the data folder; false (logged, and
    // told once) when not.
    bool checkDataFolder(const QString& dataFolder);

    // Reports a log folder that cannot be used (logged, and shown once).
    void reportLogFolder(const QString& folder, const QString& reason);

    // The boxes shown so far (tests).
    Dialogs::MessageWindow* settingsBox() const;
    Dialogs::MessageWindow* logBox() const;
    int settingsNotices() const { return m_SettingsNotices; }

    static QString settingsTitle();
    static QString settingsText(const QString& path, const QString& reason);

public slots:
    void reportWriteFailure(const QString& path, const QString& reason);

private:
    QPointer<Dialogs::MessageWindow> m_SettingsBox;
    QPointer<Dialogs::MessageWindow> m_LogBox;
    int m_SettingsNotices = 0;
    bool m_LogNoticeShown = false;
    // The context of the message boxes it shows.
    Utils::WindowContext m_Windows;
};
