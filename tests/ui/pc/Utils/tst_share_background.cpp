// The background shared pictures are painted on: the theme's dark background,
// handed to the session's share controller at the start and on every change
// of the theme's colours; without a share controller, the failed check.
#include "Utils/Windows/share_background.h"
#include "libqml/style/qml_style.h"

#include "log_capture.h"

#include <Vyx/Webcollab/ShareController.h>

#include <QtTest>

// Each slot builds its own theme, share controller and background, so no colour or connection
// carries over from one row or slot to the next.
class TestShareBackground : public QObject
{
    Q_OBJECT

private slots:
    void followsTheTheme_data()
    {
        QTest::addColumn<QString>("changed");
        QTest::addColumn<bool>("valid");
        QTest::newRow("a new colour") << "#123456" << true;
        QTest::newRow("with alpha: not a theme colour, the last one stays") << "#80ff0000" << false;
        QTest::newRow("no colour: the last one stays") << "not a colour" << false;
        QTest::newRow("markup") << "<b>red</b>" << false;
    }

    // The controller must hold the theme colour as soon as follow() returns, and a later setColor
    // must reach it without another apply(). A string that is not taken as a theme colour leaves
    // the first colour in place: for "#80ff0000", the expected value is still dark.
    void followsTheTheme()
    {
        QFETCH(QString, changed);
        QFETCH(bool, valid);
        QML::Style theme;
        Vyx::Webcollab::ShareController shares(nullptr);
        Utils::ShareBackground background(&theme, nullptr);
        const QColor dark = theme.color(QStringLiteral("darkBackground"));
        // A valid starting colour is needed, or the kept-colour rows could not be told apart from
        // a change.
        QVERIFY(dark.isValid());
        background.follow(&shares);
        QCOMPARE(shares.backgroundColor(), dark);
        theme.setColor(QStringLiteral("darkBackground"), changed);
        QCOMPARE(shares.backgroundColor(), valid ? QColor(changed) : dark);
    }

    void withoutSharesTheCheckIsLogged()
    {
        QML::Style theme;
        Utils::ShareBackground background(&theme, nullptr);
        TestSupport::LogCapture log;
        background.follow(nullptr);
        QCOMPARE(log.count(Hyl::Core::Logging::ApacheLogger::EError, "m_Session && m_Session->webcollabController()"),
                 0);
        background.apply();
        QCOMPARE(log.count(Hyl::Core::Logging::ApacheLogger::EError, "m_Session && m_Session->webcollabController()"),
                 1);
        // A colour change follows nothing.
        theme.setColor(QStringLiteral("darkBackground"), QStringLiteral("#010203"));
        // The count stays at one after the colour change.
        QCOMPARE(log.count(Hyl::Core::Logging::ApacheLogger::EError, "m_Session && m_Session->webcollabController()"),
                 1);
    }

    // The theme is deleted while the background still points at it. apply() must then leave the
    // controller's colour as it was rather than handing over an empty colour.
    void aGoneThemeGivesNoColour()
    {
        auto* theme = new QML::Style;
        Vyx::Webcollab::ShareController shares(nullptr);
        Utils::ShareBackground background(theme, nullptr);
        background.follow(&shares);
        const QColor dark = shares.backgroundColor();
        delete theme;
        background.apply();
        QCOMPARE(shares.backgroundColor(), dark);
    }
};

QTEST_MAIN(TestShareBackground)
#include "tst_share_background.moc"
