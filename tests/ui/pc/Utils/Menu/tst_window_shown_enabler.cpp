// An entry that acts on a shown window (Hide Window) is offered only while
// that window is shown: enabled as it shows, greyed as it hides and once it
// is gone; its mirror in another menu follows, and another voter's "no"
// still counts.

#include "Utils/Menu/aggregation_enabler.h"
#include "Utils/Menu/menu_action_store.h"
#include "Utils/Menu/proxy_action.h"
#include "Utils/Menu/window_shown_enabler.h"

#include <QAction>
#include <QPointer>
#include <QWidget>
#include <QtTest>

class TestWindowShownEnabler : public QObject
{
    Q_OBJECT

private slots:
    // Shown or hidden however it happens: by show()/hide(), by
    // setVisible(), or closed.
    void followsTheWindow_data()
    {
        QTest::addColumn<int>("way");
        QTest::newRow("show and hide") << 0;
        QTest::newRow("setVisible") << 1;
        QTest::newRow("show and close") << 2;
    }

    void followsTheWindow()
    {
        QFETCH(int, way);
        QWidget window;
        QAction action(QStringLiteral("Hide Window"), nullptr);
        QObject menuOwner;
        Utils::ProxyAction mirror(&action, &menuOwner);
        new Utils::WindowShownEnabler(&action, &window);
        QVERIFY(!action.isEnabled());
        QVERIFY(!mirror.isEnabled());
        for (int time = 1; time <= 2; ++time) {
            if (way == 1)
                window.setVisible(true);
            else
                window.show();
            QVERIFY(action.isEnabled());
            QVERIFY(mirror.isEnabled());
            if (way == 0)
                window.hide();
            else if (way == 1)
                window.setVisible(false);
            else
                window.close();
            QVERIFY(!action.isEnabled());
            QVERIFY(!mirror.isEnabled());
        }
    }

    // Another voter that says no keeps the entry greyed while the window
    // shows; the window's vote alone does not enable it.
    void otherVotesStillCount()
    {
        QWidget window;
        QAction action(QStringLiteral("Hide Window"), nullptr);
        new Utils::WindowShownEnabler(&action, &window);
        QObject otherVoter;
        Utils::MenuActionStore::getCreateAggregator(&action)->setEnabled(false, &otherVoter);
        window.show();
        QVERIFY(!action.isEnabled());
        Utils::MenuActionStore::getCreateAggregator(&action)->setEnabled(true, &otherVoter);
        QVERIFY(action.isEnabled());
    }

    // The window goes: the entry is greyed (and nothing acts on it later);
    // the entry goes first: the enabler goes with it, and the window's
    // later changes touch nothing.
    void windowOrEntryGoes()
    {
        auto* window = new QWidget;
        QAction action(QStringLiteral("Hide Window"), nullptr);
        new Utils::WindowShownEnabler(&action, window);
        window->show();
        QVERIFY(action.isEnabled());
        delete window;
        QVERIFY(!action.isEnabled());

        QWidget kept;
        auto* entry = new QAction(QStringLiteral("Hide Window"), nullptr);
        QPointer<Utils::WindowShownEnabler> enabler = new Utils::WindowShownEnabler(entry, &kept);
        delete entry;
        QVERIFY(enabler.isNull());
        kept.show();
        kept.hide();
    }

    // Null entry or window: nothing happens and nothing breaks.
    void nullArguments()
    {
        QWidget window;
        auto* lone = new Utils::WindowShownEnabler(nullptr, &window);
        window.show();
        window.hide();
        delete lone;
        QAction action(QStringLiteral("Hide Window"), nullptr);
        new Utils::WindowShownEnabler(&action, nullptr);
        QVERIFY(action.isEnabled());
    }
};

QTEST_MAIN(TestWindowShownEnabler)
#include "tst_window_shown_enabler.moc"
