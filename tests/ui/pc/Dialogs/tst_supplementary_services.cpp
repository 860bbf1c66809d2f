// The supplementary services dialog over the session's services
// controller and the embedded service: its rows, a list received twice
// (rows replaced, not added again), the number fields following their
// check boxes, Apply sending each listed service once, a refused change
// restoring its row with a warning, and fetch failures batched into one
// warning.

#include "demo_world.h"

#include "Dialogs/message_window.h"
#include "Dialogs/supplementary_services.h"

#include <Vyx/Controllers/DapiSupplementaryServicesController2.h>

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

using Dialogs::SupplementaryServices;
using Vyx::Controllers::DapiSupplementaryServicesController2;
using Vyx::Controllers::SupplementaryService;

namespace {

// The grid's widgets in order: "box:<text>:<checked>" and "edit:<text>:<enabled>".
QStringList rowsOf(const SupplementaryServices& dialog)
{
    QStringList rows;
    QGridLayout* grid = dialog.form().supplementaryServicesLayout;
    for (int i = 0; i < grid->count(); ++i) {
        QWidget* widget = grid->itemAt(i)->widget();
        if (auto* box = qobject_cast<QCheckBox*>(widget))
            rows << QStringLiteral("box:%1:%2").arg(box->text()).arg(box->isChecked());
        else if (auto* edit = qobject_cast<QLineEdit*>(widget))
            rows << QStringLiteral("edit:%1:%2").arg(edit->text()).arg(edit->isEnabled());
    }
    return rows;
}

template <typename T>
T* widgetAt(const SupplementaryServices& dialog, int index)
{
    QGridLayout* grid = dialog.form().supplementaryServicesLayout;
    return index < grid->count() ? qobject_cast<T*>(grid->itemAt(index)->widget()) : nullptr;
}

QList<Dialogs::MessageWindow*> openWarnings()
{
    QList<Dialogs::MessageWindow*> boxes;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* box = qobject_cast<Dialogs::MessageWindow*>(widget);
        if (box && box->isVisible())
            boxes.append(box);
    }
    return boxes;
}

} // namespace

class TestSupplementaryServices : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TestSupport::DemoWorld> m_World;
    Vyx::Sessions::SessionManagerBase* m_Alice = nullptr;

    DapiSupplementaryServicesController2* controller() const { return m_Alice->supplementaryServicesController2(); }

private slots:
    void init()
    {
        m_World = std::make_unique<TestSupport::DemoWorld>();
        m_Alice = m_World->signIn(QStringLiteral("alice@demo.tavo"));
        QVERIFY(m_Alice);
    }

    void cleanup()
    {
        for (Dialogs::MessageWindow* box : openWarnings())
            delete box;
        m_Alice = nullptr;
        m_World.reset();
    }

    // The dialog asks for the list at once; alice's seven services give
    // their rows, a number field under each forwarding-type one.
    void rowsOfTheList()
    {
        SupplementaryServices dialog(controller(), false, Utils::WindowContext());
        QSignalSpy ready(&dialog, &SupplementaryServices::readyToShow);
        m_World->run();
        QTRY_COMPARE(ready.size(), 1);
        QCOMPARE(rowsOf(dialog),
                 (QStringList{"box:Communication Forwarding Unconditional:0", "edit::0",
                              "box:Communication Forwarding on Busy:0", "edit::0",
                              "box:Communication Forwarding on not Reachable:0", "edit::0",
                              "box:Communication Forwarding on No Reply:0", "edit::0", "box:Unknown service:0",
                              "box:Do Not Disturb:0", "box:Orvanta Remote Office:0", "edit::0"}));
        QVERIFY(!dialog.form().buttonBox->button(QDialogButtonBox::Apply)->isEnabled());
    }

    // Services 18 and 0: the check box of Do Not Disturb, then the
    // unconditional forwarding with its number field; an empty list gives
    // no rows and no readyToShow.
    void listsReceivedTwiceReplaceTheRows()
    {
        SupplementaryServices dialog(controller(), false, Utils::WindowContext());
        m_World->run();
        QSignalSpy ready(&dialog, &SupplementaryServices::readyToShow);
        dialog.supplementaryServices(
            {SupplementaryService(18, true, QString()), SupplementaryService(0, false, QStringLiteral("+1 555 0106"))});
        dialog.supplementaryServices(
            {SupplementaryService(18, true, QString()), SupplementaryService(0, false, QStringLiteral("+1 555 0106"))});
        dialog.supplementaryServices({});
        QCOMPARE(ready.size(), 2);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(rowsOf(dialog), (QStringList{"box:Do Not Disturb:1", "box:Communication Forwarding Unconditional:0",
                                              "edit:+1 555 0106:0"}));
        // Apply sends each listed service once, changed or not.
        QSignalSpy sent(&dialog, &SupplementaryServices::changeSupplementaryService);
        dialog.form().buttonBox->button(QDialogButtonBox::Apply)->setEnabled(true);
        QTest::mouseClick(dialog.form().buttonBox->button(QDialogButtonBox::Apply), Qt::LeftButton);
        QCOMPARE(sent.size(), 2);
        QCOMPARE(sent.at(0).at(0).value<SupplementaryService>(), SupplementaryService(18, true, QString()));
        QCOMPARE(sent.at(1).at(0).value<SupplementaryService>(),
                 SupplementaryService(0, false, QStringLiteral("+1 555 0106")));
    }

    // Unchecking a forwarding check box disables its number field;
    // checking enables it again; either enables Apply.
    void numberFieldFollowsItsCheckBox()
    {
        SupplementaryServices dialog(controller(), false, Utils::WindowContext());
        m_World->run();
        dialog.supplementaryServices({SupplementaryService(0, true, QStringLiteral("+1 555 0106"))});
        auto* box = widgetAt<QCheckBox>(dialog, 0);
        auto* edit = widgetAt<QLineEdit>(dialog, 1);
        QVERIFY(box && edit);
        QVERIFY(edit->isEnabled());
        box->click();
        QVERIFY(!edit->isEnabled());
        QVERIFY(dialog.form().buttonBox->button(QDialogButtonBox::Apply)->isEnabled());
        box->click();
        QVERIFY(edit->isEnabled());
    }

    // Through the service: Do Not Disturb checked and applied is on in the
    // service; a refused number restores its row and warns by name.
    void applyThroughTheService()
    {
        SupplementaryServices dialog(controller(), false, Utils::WindowContext());
        dialog.show();
        m_World->run();
        QTRY_VERIFY(widgetAt<QCheckBox>(dialog, 9));
        auto* dnd = widgetAt<QCheckBox>(dialog, 9);
        QCOMPARE(dnd->text(), QStringLiteral("Do Not Disturb"));
        dnd->click();
        auto* always = widgetAt<QCheckBox>(dialog, 0);
        auto* number = widgetAt<QLineEdit>(dialog, 1);
        always->click();
        QTest::keyClicks(number, QStringLiteral("<b>555</b>"));
        QTest::mouseClick(dialog.form().buttonBox->button(QDialogButtonBox::Apply), Qt::LeftButton);
        m_World->run();
        QTRY_VERIFY(m_World->expect(QStringLiteral("call-service alice 18 on")));
        QVERIFY(m_World->expect(QStringLiteral("call-service alice 0 off")));
        QTRY_VERIFY(!always->isChecked());
        QCOMPARE(number->text(), QString());
        QTRY_COMPARE(openWarnings().size(), 1);
        QCOMPARE(openWarnings().first()->text(),
                 QStringLiteral("Failed to change supplementary service: Communication Forwarding Unconditional"));
        QVERIFY(dnd->isChecked());
    }

    // Fetch failures within two seconds give one warning with the last text.
    void fetchFailuresBatched_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::newRow("server text") << 5 << "<b>Down</b> for now"
                                     << "<b>Down</b> for now\n\n";
        QTest::newRow("network") << 3 << "ignored"
                                 << "Network error\n\n";
        QTest::newRow("unknown kind, empty text") << 42 << ""
                                                  << "Supplementary services fetch failed:\n";
    }

    void fetchFailuresBatched()
    {
        QFETCH(int, kind);
        QFETCH(QString, text);
        QFETCH(QString, shown);
        SupplementaryServices dialog(controller(), false, Utils::WindowContext());
        m_World->run();
        dialog.fetchFailed(Vyx::Dapi::DapiComponent::AuthenticationFailed, QStringLiteral("first"));
        dialog.fetchFailed(Vyx::Dapi::DapiComponent::Error(kind), text);
        QVERIFY(openWarnings().isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(openWarnings().size(), 1, 4000);
        QCOMPARE(openWarnings().first()->text(), shown);
    }
};

QTEST_MAIN(TestSupplementaryServices)
#include "tst_supplementary_services.moc"
