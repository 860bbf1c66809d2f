/*
 * Drives the licence dialog through its shared accessor and its QML view. Each test shows the
 * window, presses named buttons through the UI driver and watches licenceAccepted with a signal
 * spy. It then waits on a QPointer until the window has deleted itself. initTestCase must run
 * first: it registers resources and QML types, creates the style every window context carries, and
 * points the application and defaults settings at one temporary folder. The data-driven case
 * writes those settings directly and checks isAgreementNeeded against them, without opening any
 * window.
 */
#include "libqml/components/eula/eula_dialog.h"

#include "application/ApplicationInfo.h"
#include "libqml/qml_types.h"
#include "libqml/style/qml_style.h"
#include "libqml/window/qml_view.h"

#include <Vyx/Settings.h>

#include <QQuickItem>
#include <QTemporaryDir>
#include <QtTest>

#include "ui_driver.h"

class TestEulaDialog : public QObject
{
    Q_OBJECT

private:
    // Parented to the test object. context() hands this same pointer to every window, and
    // oneWindowThroughTheAccessor reads it back through theme().
    QML::Style* m_Style = nullptr;
    // Lives for the whole run, so both settings scopes set in initTestCase keep pointing at an
    // existing folder shared by every data row.
    QTemporaryDir m_Settings;

    // No shell, only the style; the dialog reports the null shell back through windowContext().
    Utils::WindowContext context() const { return Utils::WindowContext(nullptr, m_Style); }
    // Returns null when the window is not exposed in time, so each caller checks the result with
    // QVERIFY before pressing anything.
    QML::EulaDialog* shown()
    {
        QML::EulaDialog* agreement = QML::EulaDialog::instance(context());
        agreement->show();
        return QTest::qWaitForWindowExposed(agreement) ? agreement : nullptr;
    }
    // Looks an item up by objectName inside the dialog's view; the result is null when the QML has
    // no such item.
    static QQuickItem* item(QML::EulaDialog* agreement, const char* name)
    {
        return TestSupport::findItem(agreement->view(), QLatin1String(name));
    }

private slots:
    void initTestCase()
    {
        // Resources and QML types must be in place before the first instance() call builds a view.
        ApplicationInfo::initResources();
        registerQmlTypes();
        m_Style = new QML::Style(this);
        // The dialog shows this name as productName and inside the quit question, so the expected
        // texts below follow from this call.
        QCoreApplication::setApplicationName(QStringLiteral("Ardel Telvano"));
        // Both scopes share one folder, so the values written in the data-driven test come back
        // from the same location.
        for (int type : {Vyx::Settings::Application, Vyx::Settings::Defaults})
            Vyx::Settings::setPath(type, m_Settings.path());
    }

    void oneWindowThroughTheAccessor()
    {
        // A QPointer rather than a raw pointer, so the later checks can see the deletion that
        // follows close().
        QPointer<QML::EulaDialog> first = QML::EulaDialog::instance(context());
        // While the first window lives, a second call returns the same object instead of building
        // another.
        QCOMPARE(QML::EulaDialog::instance(context()), first.data());
        // The window works in the context it was made in.
        QCOMPARE(first->theme(), m_Style);
        QVERIFY(first->windowContext().shell() == nullptr);
        QCOMPARE(first->windowTitle(), QStringLiteral("End User License Agreement"));
        QCOMPARE(first->minimumWindowSize(), QSize(625, 450));
        QCOMPARE(first->property("productName").toString(), QStringLiteral("Ardel Telvano"));
        first->close();
        QTRY_VERIFY(first.isNull());
        // Once the old window is gone, the accessor builds a fresh one rather than returning the
        // deleted one.
        QPointer<QML::EulaDialog> second = QML::EulaDialog::instance(context());
        QVERIFY(second);
        second->close();
        QTRY_VERIFY(second.isNull());
    }

    void agreeingTakesTwoClicks()
    {
        QPointer<QML::EulaDialog> agreement = shown();
        QVERIFY(agreement);
        QSignalSpy answer(agreement.data(), &QML::EulaDialog::licenceAccepted);
        // The first press does not accept: the window stays visible and no answer is emitted.
        PRESS(agreement->view(), "agreeButton");
        QVERIFY(agreement->isVisible());
        QCOMPARE(answer.count(), 0);
        PRESS(agreement->view(), "agreeButton");
        // Exactly one answer, carrying true. The window then removes itself, and the final count
        // shows that no second emission happened during teardown.
        QTRY_COMPARE(answer.count(), 1);
        QCOMPARE(answer.first().first().toBool(), true);
        QTRY_VERIFY(agreement.isNull());
        QCOMPARE(answer.count(), 1);
    }

    void firstClickShowsTheEndOfALongText()
    {
        QPointer<QML::EulaDialog> agreement = shown();
        QVERIFY(agreement);
        QQuickItem* text = item(agreement, "agreementText");
        QQuickItem* area = item(agreement, "agreementArea");
        QVERIFY(text && area);
        // 400 repeated lines make the text taller than the flickable area, so there is room to
        // scroll.
        text->setProperty("text", QString(QStringLiteral("A line of the agreement.\n")).repeated(400));
        QTRY_VERIFY(area->property("contentHeight").toReal() > area->height());
        QCOMPARE(area->property("contentY").toReal(), 0.0);
        PRESS(agreement->view(), "agreeButton");
        // The first press scrolls to the end: contentY reaches contentHeight minus the visible
        // height, for example 5000 − 400 = 4600.
        QTRY_COMPARE(area->property("contentY").toReal(), area->property("contentHeight").toReal() - area->height());
        agreement->close();
        QTRY_VERIFY(agreement.isNull());
    }

    void cancellingAsksFirst()
    {
        QPointer<QML::EulaDialog> agreement = shown();
        QVERIFY(agreement);
        QSignalSpy answer(agreement.data(), &QML::EulaDialog::licenceAccepted);
        PRESS(agreement->view(), "cancelButton");
        QQuickItem* confirmation = item(agreement, "confirmation");
        QTRY_VERIFY(confirmation->isVisible());
        QCOMPARE(item(agreement, "confirmationMessage")->property("text").toString(),
                 QStringLiteral("Are you sure you want to quit Ardel Telvano Setup?"));
        // The agreement's buttons are covered while it asks.
        PRESS(agreement->view(), "agreeButton");
        // Two presses, as many as agreeing needs, still leave the question up and emit nothing.
        PRESS(agreement->view(), "agreeButton");
        QVERIFY(confirmation->isVisible());
        // No hides the question and keeps the dialog open without giving any answer.
        PRESS(agreement->view(), "noButton");
        QTRY_VERIFY(!confirmation->isVisible());
        QVERIFY(agreement->isVisible());
        QCOMPARE(answer.count(), 0);

        PRESS(agreement->view(), "cancelButton");
        QTRY_VERIFY(confirmation->isVisible());
        // Yes answers false exactly once, and the dialog then deletes itself.
        PRESS(agreement->view(), "yesButton");
        QTRY_COMPARE(answer.count(), 1);
        QCOMPARE(answer.first().first().toBool(), false);
        QTRY_VERIFY(agreement.isNull());
    }

    void closingTheWindowDeclinesOnce()
    {
        QPointer<QML::EulaDialog> agreement = shown();
        QVERIFY(agreement);
        QSignalSpy answer(agreement.data(), &QML::EulaDialog::licenceAccepted);
        // Even after one "I Agree" click, closing is a no.
        PRESS(agreement->view(), "agreeButton");
        agreement->close();
        // A second close on the same window adds no second answer.
        agreement->close();
        QCOMPARE(answer.count(), 1);
        QCOMPARE(answer.first().first().toBool(), false);
        QTRY_VERIFY(agreement.isNull());
    }

    void shownOnlyWhenTheInstallationAsks_data()
    {
        QTest::addColumn<QVariant>("required");
        QTest::addColumn<QVariant>("accepted");
        QTest::addColumn<bool>("needed");
        // A row is needed when eula_required reads as true and eulaAccepted does not. An invalid
        // QVariant means the key is left absent.
        QTest::newRow("shipped defaults") << QVariant() << QVariant() << false;
        QTest::newRow("asked, never answered") << QVariant(true) << QVariant() << true;
        QTest::newRow("asked, accepted") << QVariant(true) << QVariant(true) << false;
        // The text "true" still counts as asking, and the text "false" is not an acceptance.
        QTest::newRow("asked, stored as text") << QVariant("true") << QVariant("false") << true;
        QTest::newRow("asked, garbage answer") << QVariant(true) << QVariant("<script>") << true;
        // The number 1 is not taken as an acceptance.
        QTest::newRow("asked, number") << QVariant(true) << QVariant(1) << true;
        QTest::newRow("garbage asking") << QVariant("yes\n[x]") << QVariant() << false;
        QTest::newRow("not asked") << QVariant(false) << QVariant() << false;
    }
    void shownOnlyWhenTheInstallationAsks()
    {
        QFETCH(QVariant, required);
        QFETCH(QVariant, accepted);
        QFETCH(bool, needed);
        {
            Vyx::Settings defaults(Vyx::Settings::Defaults);
            // All rows share the folder, so both keys are removed first; otherwise an earlier
            // row's value would reach a row that expects the key absent.
            defaults.remove(QStringLiteral("defaults/eula_required"));
            if (required.isValid())
                defaults.setValue(QStringLiteral("defaults/eula_required"), required);
            Vyx::Settings application(Vyx::Settings::Application);
            application.remove(QStringLiteral("eulaAccepted"));
            if (accepted.isValid())
                application.setValue(QStringLiteral("eulaAccepted"), accepted);
        }
        // The Settings objects above have gone out of scope by the time the query reads the stored
        // values.
        QCOMPARE(QML::EulaDialog::isAgreementNeeded(), needed);
    }
};

QTEST_MAIN(TestEulaDialog)
#include "tst_eula_dialog.moc"
