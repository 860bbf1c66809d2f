// The Corporate Directory (LDAP) group of the Proxy tab over a private
// settings folder: what it loads from the application settings, what OK
// writes (an emptied address removes the directory), and hostile values
// refused whole with their reason on the page, the stored ones kept.

#include "Widgets/Preferences/ldap_server_group.h"
#include "Widgets/Preferences/preferences_widget.h"
#include "ui_preferences_form.h"

#include <Vyx/Settings.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// Selects what a field holds and types text over it by keys.
void typeOver(QLineEdit* field, const QString& text)
{
    // Focus first so the keys reach the field as a person's typing would; Ctrl+A then Backspace
    // clear whatever the page loaded from the settings, so the typed text replaces it rather than
    // adding to it.
    field->setFocus(Qt::MouseFocusReason);
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(field, Qt::Key_Backspace);
    // A letter beyond ASCII comes as the text of a key the keyboard names not.
    for (const QChar letter : text) {
        // An ASCII letter has a key code of its own through toLatin1. A letter such as 'ä' (0xE4)
        // is 0x80 or above, so it takes the Key_unknown branch with the letter as the event's
        // text.
        if (letter.unicode() < 0x80)
            QTest::keyClick(field, letter.toLatin1());
        else
            QTest::sendKeyEvent(QTest::Click, field, Qt::Key_unknown, QString(letter), Qt::NoModifier);
    }
}

// OK is pressed by emitting the widget's saveSettings signal directly. The checks that follow read
// the settings at once, so the group is expected to have written or refused within the emit.
void pressOk(Widgets::PreferencesWidget& widget)
{
    emit widget.saveSettings();
}

// Reads through its own Application settings object rather than the widget's. A key never written
// is expected as an invalid QVariant, which saves and refused compare against.
QVariant stored(const QString& key)
{
    return Vyx::Settings(Vyx::Settings::Application).value(key);
}

// Writes only valid values, so a row's 'none' leaves the key absent instead of storing an empty
// value. Returns the result of save(), so a failed write stops the test at its QVERIFY.
bool store(const QList<QPair<QString, QVariant>>& values)
{
    Vyx::Settings settings(Vyx::Settings::Application);
    for (const auto& value : values)
        if (value.second.isValid())
            settings.setValue(value.first, value.second);
    return settings.save();
}

} // namespace

// init and cleanup run around every row of every test function. They point the Application and
// Proxy settings at a new temporary folder, so stored values never carry from one row to the next
// and the real settings stay untouched.
class TestLdapServerGroup : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_Dir;
    // The paths in force before init, keyed by settings type, put back in cleanup.
    QMap<int, QString> m_OldPaths;

private slots:
    void init()
    {
        // A new folder for each row; resetting it in cleanup removes the folder with what was
        // written there.
        m_Dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_Dir->isValid());
        // Both types are moved, each to a subfolder named after its enum value, e.g. "type"
        // followed by that number, so the two never share files.
        for (int type : {Vyx::Settings::Application, Vyx::Settings::Proxy}) {
            m_OldPaths.insert(type, Vyx::Settings::path(type));
            const QString folder = m_Dir->filePath(QStringLiteral("type%1").arg(type));
            QVERIFY(QDir().mkpath(folder));
            Vyx::Settings::setPath(type, folder);
        }
    }

    void cleanup()
    {
        // Paths are restored before the folder goes, so the settings never point at a folder that
        // no longer exists.
        for (auto it = m_OldPaths.cbegin(); it != m_OldPaths.cend(); ++it)
            Vyx::Settings::setPath(it.key(), it.value());
        m_Dir.reset();
    }

    // Each row stores raw values, where an invalid QVariant means the key was never written, and
    // gives the text and check state the page must then show.
    void loads_data()
    {
        QTest::addColumn<QVariant>("url");
        QTest::addColumn<QVariant>("base");
        QTest::addColumn<QVariant>("startTls");
        QTest::addColumn<QString>("shownUrl");
        QTest::addColumn<QString>("shownBase");
        QTest::addColumn<bool>("shownStartTls");
        const QVariant none;
        // Nothing stored: both fields empty and StartTLS unchecked.
        QTest::newRow("never written") << none << none << none << ""
                                       << "" << false;
        QTest::newRow("a directory") << QVariant(" ldap://dir.example:389 ") << QVariant("dc=example,dc=com")
                                     << QVariant(true) << "ldap://dir.example:389"
                                     << "dc=example,dc=com" << true;
        // StartTLS stored as the string "false" must still come out unchecked; the absent base
        // shows as an empty field.
        QTest::newRow("StartTLS written as text")
            << QVariant("ldaps://dir") << none << QVariant("false") << "ldaps://dir"
            << "" << false;
    }
    void loads()
    {
        QFETCH(QVariant, url);
        QFETCH(QVariant, base);
        QFETCH(QVariant, startTls);
        QFETCH(QString, shownUrl);
        QFETCH(QString, shownBase);
        QFETCH(bool, shownStartTls);
        QVERIFY(store({{QStringLiteral("ldap/url"), url},
                       {QStringLiteral("ldap/base"), base},
                       {QStringLiteral("ldap/starttls"), startTls}}));
        // The page loads in the constructor; the fields are read without showing the widget or
        // running events.
        Widgets::PreferencesWidget widget(nullptr, nullptr, {}, 4, nullptr, nullptr);
        const Ui_preferencesForm* f = widget.form();
        QCOMPARE(f->ldapUrlField->text(), shownUrl);
        QCOMPARE(f->ldapBaseField->text(), shownBase);
        QCOMPARE(f->ldapStartTlsCheck->isChecked(), shownStartTls);
        // isVisibleTo asks whether the error label would show inside the group box, so it works
        // while the widget itself is not shown.
        QVERIFY(!f->ldapServerError->isVisibleTo(f->ldapServerBox));
    }

    void saves_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("bindDn");
        QTest::addColumn<bool>("startTls");
        QTest::addColumn<QVariant>("storedUrl");
        QTest::addColumn<QVariant>("storedBase");
        QTest::addColumn<QVariant>("storedBindDn");
        const QVariant none;
        // Address and base typed with spaces around them are stored trimmed; the bind name with %s
        // is stored as typed.
        QTest::newRow("everything") << " ldap://dir.example:389 "
                                    << " ou=people,dc=example "
                                    << "uid=%s,ou=people" << true << QVariant("ldap://dir.example:389")
                                    << QVariant("ou=people,dc=example") << QVariant("uid=%s,ou=people");
        // An empty bind name removes the stored "cn=old" rather than storing an empty string, so
        // the key reads back invalid.
        QTest::newRow("ldaps, anonymous")
            << "ldaps://127.0.0.1:636"
            << "dc=x"
            << "" << false << QVariant("ldaps://127.0.0.1:636") << QVariant("dc=x") << none;
        // All fields emptied: every key written beforehand, the old address and base included,
        // ends absent.
        QTest::newRow("emptied: no directory") << ""
                                               << ""
                                               << "" << false << none << none << none;
        // Letters beyond ASCII take the Key_unknown path of typeOver and must reach the settings
        // unchanged.
        QTest::newRow("a base of other letters")
            << "ldap://h" << QStringLiteral("ou=Jäger,dc=ü") << "" << false << QVariant("ldap://h")
            << QVariant(QStringLiteral("ou=Jäger,dc=ü")) << none;
    }
    void saves()
    {
        QFETCH(QString, url);
        QFETCH(QString, base);
        QFETCH(QString, bindDn);
        QFETCH(bool, startTls);
        QFETCH(QVariant, storedUrl);
        QFETCH(QVariant, storedBase);
        QFETCH(QVariant, storedBindDn);
        // Old values are stored first, so each row shows OK overwriting or removing them. starttls
        // is not written, so the box starts from what the page shows for an absent key.
        QVERIFY(store({{QStringLiteral("ldap/url"), QStringLiteral("ldap://old")},
                       {QStringLiteral("ldap/base"), QStringLiteral("dc=old")},
                       {QStringLiteral("ldap/binddn"), QStringLiteral("cn=old")}}));
        // Shown and exposed, so the keys and the click reach real, laid-out widgets.
        Widgets::PreferencesWidget widget(nullptr, nullptr, {}, 4, nullptr, nullptr);
        widget.show();
        QVERIFY(QTest::qWaitForWindowExposed(&widget));
        Ui_preferencesForm* f = widget.form();
        // Typed and clicked as a person does: the group takes input.
        QVERIFY(f->ldapServerBox->isEnabled());
        typeOver(f->ldapUrlField, url);
        typeOver(f->ldapBaseField, base);
        typeOver(f->ldapBindDnField, bindDn);
        // Clicked only when the state has to change, at a point 4 pixels from the left edge,
        // halfway down.
        if (f->ldapStartTlsCheck->isChecked() != startTls)
            QTest::mouseClick(f->ldapStartTlsCheck, Qt::LeftButton, Qt::NoModifier,
                              QPoint(4, f->ldapStartTlsCheck->height() / 2));
        // The typed text must have arrived before OK, so a failure here points at the typing, not
        // the saving.
        QCOMPARE(f->ldapUrlField->text(), url);
        QCOMPARE(f->ldapBaseField->text(), base);
        QCOMPARE(f->ldapBindDnField->text(), bindDn);
        QCOMPARE(f->ldapStartTlsCheck->isChecked(), startTls);
        pressOk(widget);
        // failedPages names each page that refused OK; the names are joined into the failure
        // message.
        QVERIFY2(widget.failedPages().isEmpty(), qPrintable(widget.failedPages().join(", ")));
        QCOMPARE(stored(QStringLiteral("ldap/url")), storedUrl);
        QCOMPARE(stored(QStringLiteral("ldap/base")), storedBase);
        QCOMPARE(stored(QStringLiteral("ldap/binddn")), storedBindDn);
        // Compared as bool, so an absent key and a stored false both count as unchecked.
        QCOMPARE(stored(QStringLiteral("ldap/starttls")).toBool(), startTls);

        // Opened again, the page shows what was stored.
        Widgets::PreferencesWidget again(nullptr, nullptr, {}, 4, nullptr, nullptr);
        // A second widget over the same folder reads what OK stored; an absent value's toString()
        // is empty, matching an emptied field.
        QCOMPARE(again.form()->ldapUrlField->text(), storedUrl.toString());
        QCOMPARE(again.form()->ldapBaseField->text(), storedBase.toString());
        QCOMPARE(again.form()->ldapStartTlsCheck->isChecked(), startTls);
    }

    // Each row has one bad field. focused is that field's object name, and reason is part of the
    // text the message on the page must contain.
    void refused_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("bindDn");
        QTest::addColumn<QString>("focused");
        QTest::addColumn<QString>("reason");
        QTest::newRow("http") << "http://dir.example"
                              << "dc=x"
                              << ""
                              << "ldapUrlField"
                              << "ldap://";
        QTest::newRow("no scheme") << "dir.example"
                                   << "dc=x"
                                   << ""
                                   << "ldapUrlField"
                                   << "ldap://";
        QTest::newRow("no host") << "ldap://"
                                 << "dc=x"
                                 << ""
                                 << "ldapUrlField"
                                 << "ldap://";
        // Refused although its scheme is ldap: the address carries a path after the host.
        QTest::newRow("a path") << "ldap://h/dc=x??sub"
                                << "dc=x"
                                << ""
                                << "ldapUrlField"
                                << "ldap://";
        QTest::newRow("markup") << "<b>x</b>"
                                << "dc=x"
                                << ""
                                << "ldapUrlField"
                                << "ldap://";
        // A base of spaces only counts as none.
        QTest::newRow("no base") << "ldap://h"
                                 << "  "
                                 << ""
                                 << "ldapBaseField"
                                 << "base";
        // \x07 puts a control character inside the base.
        QTest::newRow("control character in the base") << "ldap://h"
                                                       << "dc=\x07x"
                                                       << ""
                                                       << "ldapBaseField"
                                                       << "control characters";
        // A bind name of 5000 letters: the message is expected to contain 1024.
        QTest::newRow("bind name of 5000 letters") << "ldap://h"
                                                   << "dc=x" << QString(5000, QLatin1Char('a')) << "ldapBindDnField"
                                                   << "1024";
        QTest::newRow("bind name with a new line") << "ldap://h"
                                                   << "dc=x"
                                                   << "cn=a\ncn=b"
                                                   << "ldapBindDnField"
                                                   << "control characters";
    }
    // OK with a refused value: the page says why, its tab shows, and
    // nothing of the group was written.
    void refused()
    {
        QFETCH(QString, url);
        QFETCH(QString, base);
        QFETCH(QString, bindDn);
        QFETCH(QString, focused);
        QFETCH(QString, reason);
        // Only the address and base are stored. binddn stays absent, so any write of the group's
        // keys would show in the last check.
        QVERIFY(store({{QStringLiteral("ldap/url"), QStringLiteral("ldap://kept")},
                       {QStringLiteral("ldap/base"), QStringLiteral("dc=kept")}}));
        Widgets::PreferencesWidget widget(nullptr, nullptr, {}, 0, nullptr, nullptr);
        widget.show();
        Ui_preferencesForm* f = widget.form();
        // setText puts the values in without key events, so the refusal comes from OK, not from
        // what the fields accept.
        f->ldapUrlField->setText(url);
        f->ldapBaseField->setText(base);
        f->ldapBindDnField->setText(bindDn);
        pressOk(widget);
        // Exactly one page refused, and its name begins "Corporate Directory (".
        QCOMPARE(widget.failedPages().size(), 1);
        QVERIFY2(widget.failedPages().first().startsWith(QLatin1String("Corporate Directory (")),
                 qPrintable(widget.failedPages().first()));
        QVERIFY2(f->ldapServerError->text().contains(reason), qPrintable(f->ldapServerError->text()));
        QVERIFY(f->ldapServerError->isVisible());
        // The Proxy tab, which holds the group, is made current so the message can be seen.
        QCOMPARE(f->preferencesTabs->currentWidget(), f->proxyTab);
        QVERIFY(widget.findChild<QWidget*>(focused));
        // Refused whole: address and base keep their stored values even in rows where only another
        // field was bad, and binddn stays unwritten.
        QCOMPARE(stored(QStringLiteral("ldap/url")).toString(), QStringLiteral("ldap://kept"));
        QCOMPARE(stored(QStringLiteral("ldap/base")).toString(), QStringLiteral("dc=kept"));
        QVERIFY(!stored(QStringLiteral("ldap/binddn")).isValid());

        // Mended, OK writes and the message goes.
        f->ldapUrlField->setText(QStringLiteral("ldap://dir.example"));
        f->ldapBaseField->setText(QStringLiteral("dc=example"));
        f->ldapBindDnField->clear();
        pressOk(widget);
        QVERIFY(widget.failedPages().isEmpty());
        // The message is hidden again once OK succeeds.
        QVERIFY(!f->ldapServerError->isVisible());
        QCOMPARE(stored(QStringLiteral("ldap/url")).toString(), QStringLiteral("ldap://dir.example"));
    }
};

QTEST_MAIN(TestLdapServerGroup)
#include "tst_ldap_server_group.moc"
