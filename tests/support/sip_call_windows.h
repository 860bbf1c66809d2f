#pragma once

// What the end-to-end tests of calls over SIP look for in the program's
// windows and press there, as a person does: the communications window in
// a given state, the state texts of those on screen, the session's SIP
// link, a contact's row and its menu's Call entry, the call pop-up's
// buttons and the window's call button. Used by the test's own program
// and by a second copy of it that a test drives.

#include "e2e_sign_in.h"
#include "libqml/components/communicationswindow/communications_pane_views.h"
#include "libqml/components/communicationswindow/communications_window.h"
#include "libqml/components/mainwindow/main_window.h"
#include "ui_driver.h"
#include "xmpp_windows.h"

#include <Vyx/Models/ContactListModel.h>
#include <Vyx/Sessions/SessionManagerBase.h>
#include <Vyx/Sessions/SubSession.h>

#include <QAbstractItemModel>
#include <QPointer>
#include <QQmlContext>
#include <QQuickWidget>
#include <QStringList>
#include <QTest>

namespace TestSupport {

class SipCallWindows : public ProgramTest
{
public:
    using ProgramTest::ProgramTest;

    // How long a step of a call over SIP may take on a loaded machine.
    static constexpr int StepMs = 20000;

protected:
    // The shown communications window whose state text is `text`, or null.
    static QPointer<QML::CommunicationsWindow> windowIn(const QString& text)
    {
        for (const QPointer<QML::CommunicationsWindow>& window : commsWindows())
            if (window && window->isVisible() && window->stateText() == text)
                return window;
        return nullptr;
    }

    // The state texts of the shown communications windows.
    static QStringList shownStates()
    {
        QStringList states;
        for (const QPointer<QML::CommunicationsWindow>& window : commsWindows())
            if (window && window->isVisible())
                states << window->stateText();
        return states;
    }

    Vyx::Sessions::SubSession::State sipState() const
    {
        Vyx::Sessions::SessionManagerBase* session = m_App->client() ? m_App->client()->currentSession() : nullptr;
        return session && session->sipSession() ? session->sipSession()->getState() : Vyx::Sessions::SubSession::Idle;
    }

    // The rows of the contact list as its items are named ("contactRow<n>"
    // counts group headers too): the index of `name`'s row, or -1.
    static int contactRowOf(QML::MainWindow* main, const QString& name)
    {
        auto* model = qobject_cast<QAbstractItemModel*>(
            main->view()->rootContext()->contextProperty(QStringLiteral("contactModel")).value<QObject*>());
        for (int row = 0; model && row < model->rowCount(); ++row) {
            const QModelIndex index = model->index(row, 0);
            if (index.data(Vyx::Models::ContactListModel::ItemTypeRole).toInt() != 0 && index.data().toString() == name)
                return row;
        }
        return -1;
    }

    // Calls `name` with the Call entry of the menu of their row in the
    // contact list: empty, or what went wrong.
    QString callFromContactList(const QString& name)
    {
        QPointer<QML::MainWindow> main = m_App->mainWindow();
        if (!main)
            return QStringLiteral("no main window");
        if (!QTest::qWaitFor([&] { return contactRowOf(main, name) >= 0; }, StepMs))
            return name + QStringLiteral(" is not in the contact list: ") + contactRows(main).join(", ");
        return chooseFromItemMenu(main->view(), QStringLiteral("contactRow%1").arg(contactRowOf(main, name)),
                                  QStringLiteral("contactMenu"), QStringLiteral("Call"));
    }

    // Clicks `button` of the one call pop-up on screen once it shows:
    // empty, or what went wrong.
    static QString pressOnPopup(const QString& button)
    {
        if (!QTest::qWaitFor([] { return shownPopups().size() == 1; }, StepMs))
            return QStringLiteral("%1 call pop-ups on screen, not one").arg(shownPopups().size());
        return clickItem(shownPopups().first(), button);
    }

    // Presses the call button of the footer of the window in call.
    static QString hangUpFromWindow()
    {
        QPointer<QML::CommunicationsWindow> window = windowIn(QStringLiteral("In call"));
        if (!window)
            return QStringLiteral("no window in call: ") + shownStates().join(", ");
        return clickItem(window->views()->pane(QStringLiteral("Footer")), QStringLiteral("toolbarButton_call"));
    }

    // Hangs up what a test left going and closes the communications
    // windows (their close button does the same).
    static void closeEndedWindows()
    {
        for (const QString& live : {QStringLiteral("In call"), QStringLiteral("On hold"),
                                    QStringLiteral("Held by the other party"), QStringLiteral("Calling...")})
            if (QPointer<QML::CommunicationsWindow> window = windowIn(live)) {
                (void)clickItem(window->views()->pane(QStringLiteral("Footer")), QStringLiteral("toolbarButton_call"));
                (void)QTest::qWaitFor(
                    [window] { return !window || window->stateText() == QLatin1String("Call ended"); }, StepMs);
            }
        for (const QPointer<QML::CommunicationsWindow>& window : commsWindows())
            if (window && window->isVisible())
                window->close();
        (void)QTest::qWaitFor([] { return shownStates().isEmpty(); }, StepMs);
    }
};

} // namespace TestSupport
