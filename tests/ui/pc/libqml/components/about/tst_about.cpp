/*
 * Tests the About dialog: its properties, the texts its QML document shows, the organisation name
 * it displays, the year taken from a build date, closing by button and by keys, and retranslation
 * when a translator is installed. initTestCase loads resources, registers the QML types and
 * creates one style that every dialog shares, so it must run before any dialog is made. Each test
 * builds its own dialog with no parent window.
 */
#include "libqml/components/about/about.h"

#include "application/ApplicationInfo.h"
#include "libqml/qml_types.h"
#include "libqml/style/qml_style.h"
#include "libqml/window/qml_view.h"

#include <QQuickItem>
#include <QTemporaryDir>
#include <QTranslator>
#include <QtTest>

#include "pseudo_translation.h"
#include "ui_driver.h"

class TestAbout : public QObject
{
    Q_OBJECT

private:
    // Owned by the test object, created once and passed to every dialog's window context.
    QML::Style* m_Style = nullptr;

    // Returns the text property of a named item in the dialog's view. A missing item yields a
    // readable placeholder such as "(no item rights)", so the failed comparison names the item.
    static QString itemText(QML::About& about, const char* name)
    {
        QQuickItem* item = TestSupport::findItem(about.view(), QLatin1String(name));
        return item ? item->property("text").toString() : QStringLiteral("(no item %1)").arg(QLatin1String(name));
    }

private slots:
    void initTestCase()
    {
        ApplicationInfo::initResources();
        registerQmlTypes();
        m_Style = new QML::Style(this);
        // Feeds the window title and product name checked in texts.
        QCoreApplication::setApplicationName(QStringLiteral("Ardel Telvano"));
    }

    void texts()
    {
        QCoreApplication::setOrganizationName(QStringLiteral("Ardel Global"));
        QML::About about(false, Utils::WindowContext(nullptr, m_Style));
        QCOMPARE(about.windowTitle(), QStringLiteral("About Ardel Telvano"));
        QCOMPARE(about.versionInfo(), QStringLiteral("Version: 21.3.0.1347"));
        QCOMPARE(about.productName(), QStringLiteral("Ardel Telvano"));
        QCOMPARE(about.buildYear(), 2016);
        QCOMPARE(about.qtversionInfo(), QStringLiteral("version ") + QLatin1String(qVersion()));
        // The minimum and maximum sizes are equal and resizing is off, so the dialog keeps one
        // fixed size.
        QCOMPARE(about.minimumWindowSize(), QSize(490, 300));
        QCOMPARE(about.maximumWindowSize(), QSize(490, 300));
        QVERIFY(!about.isResizable());

        // What the document shows.
        QCOMPARE(itemText(about, "productName"), QStringLiteral("Ardel Telvano"));
        QCOMPARE(itemText(about, "versionInfo"), QStringLiteral("Version: 21.3.0.1347"));
        QCOMPARE(itemText(about, "rights"),
                 QString::fromUtf8("Copyright \u00a9 2016 Ardel Global. All rights reserved."));
        QVERIFY(itemText(about, "licences").contains(QStringLiteral("Qt version ") + QLatin1String(qVersion())));
    }

    // Only one exact name gets the ", Inc" suffix. A different case, an empty value or a
    // markup-wrapped value is shown as given.
    void organisationName_data()
    {
        QTest::addColumn<QString>("organisation");
        QTest::addColumn<QString>("shown");
        QTest::newRow("Halcyra") << "Halcyra"
                                 << "Halcyra, Inc";
        QTest::newRow("another") << "Ardel Global"
                                 << "Ardel Global";
        QTest::newRow("other case") << "halcyra"
                                    << "halcyra";
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("markup") << "<b>Halcyra</b>"
                                << "<b>Halcyra</b>";
    }
    void organisationName()
    {
        QFETCH(QString, organisation);
        QFETCH(QString, shown);
        QCoreApplication::setOrganizationName(organisation);
        QML::About about(false, Utils::WindowContext(nullptr, m_Style));
        QCOMPARE(about.organizationName(), shown);
    }

    // The dates follow the __DATE__ layout "Mmm dd yyyy", with the day padded by a space.
    // yearOfBuildDate returns 0 for text that does not fit, such as a slash date or an empty
    // string.
    void buildYear_data()
    {
        QTest::addColumn<QString>("date");
        QTest::addColumn<int>("year");
        QTest::newRow("two-digit day") << "Feb 17 2016" << 2016;
        QTest::newRow("one-digit day, two blanks") << "Mar  3 2021" << 2021;
        QTest::newRow("garbage") << "17/02/2016" << 0;
        QTest::newRow("empty") << "" << 0;
    }
    void buildYear()
    {
        QFETCH(QString, date);
        QFETCH(int, year);
        QCOMPARE(QML::About::yearOfBuildDate(date), year);
    }

    void okButtonClosesAndDeletes()
    {
        // Tracked by QPointer because the dialog should delete itself. The pointer turning null,
        // which QTRY_VERIFY waits for while the event loop runs, proves it was closed and deleted.
        QPointer<QML::About> about = new QML::About(false, Utils::WindowContext(nullptr, m_Style));
        about->show();
        QVERIFY(QTest::qWaitForWindowExposed(about));
        const QString problem = TestSupport::clickItem(about->view(), QStringLiteral("okButton"));
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        QTRY_VERIFY(about.isNull());
    }

    // The keys a person closes a dialog with.
    void keysClose_data()
    {
        QTest::addColumn<QKeySequence>("keys");
        QTest::newRow("Escape") << QKeySequence(Qt::Key_Escape);
        QTest::newRow("Close") << QKeySequence(QKeySequence::Close);
    }

    void keysClose()
    {
        QFETCH(QKeySequence, keys);
        QPointer<QML::About> about = new QML::About(false, Utils::WindowContext(nullptr, m_Style));
        about->show();
        // The test waits until the dialog's window is active before sending the keys.
        QVERIFY(TestSupport::activate(about));
        QTest::keySequence(about->view(), keys);
        QTRY_VERIFY(about.isNull());
    }

    // Installing the pseudo translation should retitle the dialog and bracket its version line.
    // Removing it restores the English title. QTRY_COMPARE lets the event loop deliver the
    // language change first.
    void languageChangeTranslatesTitleAndVersion()
    {
        QTemporaryDir folder;
        const QString qm = folder.filePath(QStringLiteral("pseudo.qm"));
        const QString problem
            = TestSupport::makePseudoTranslation(QStringLiteral(TAVO_UI_TS), QStringLiteral(TAVO_LRELEASE), qm);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        QML::About about(false, Utils::WindowContext(nullptr, m_Style));
        about.show();
        QSignalSpy versionChanged(&about, &QML::About::versionInfoChanged);
        QTranslator translator;
        QVERIFY(translator.load(qm));
        QCoreApplication::installTranslator(&translator);
        QTRY_COMPARE(about.windowTitle(), QStringLiteral("[About %1]").arg(QStringLiteral("Ardel Telvano")));
        QTRY_COMPARE(itemText(about, "versionInfo"),
                     QStringLiteral("[Version: %1]").arg(QStringLiteral("21.3.0.1347")));
        // Checked as at least one, since a single language change may emit the signal more than
        // once.
        QVERIFY(versionChanged.count() >= 1);
        QVERIFY(itemText(about, "rights").startsWith(QStringLiteral("[Copyright")));
        QCoreApplication::removeTranslator(&translator);
        QTRY_COMPARE(about.windowTitle(), QStringLiteral("About Ardel Telvano"));
    }
};

// Creates a full GUI application, which showing the dialog windows needs.
QTEST_MAIN(TestAbout)
#include "tst_about.moc"
