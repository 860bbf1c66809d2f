// The XMPP Server group of the Proxy tab over a private settings folder: what
// it loads from the application settings (hand-edited values included), what
// OK writes, the warning of TLS off, and hostile values refused whole with
// their reason on the page, the stored ones kept.

#include "Widgets/Preferences/preferences_widget.h"
#include "Widgets/Preferences/xmpp_server_group.h"
#include "ui_preferences_form.h"

#include <Vyx/Settings.h>

#include <QApplication>
#include <QComboBox>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using Preferences::XmppServerGroup;

namespace {

// An authority of this test's own (a self-signed EC certificate, valid
// until 2126).
const char AuthorityPem[] = "-----BEGIN CERTIFICATE-----\n"
                            "MIIBlDCCATmgAwIBAgIUQ0nioMJHJcy7KcnquVlBIMP4gEkwCgYIKoZIzj0EAwIw\n"
                            "HjEcMBoGA1UEAwwTUGFnZSB0ZXN0IGF1dGhvcml0eTAgFw0yNjEyMTUxOTUzMDla\n"
                            "GA8yMTI2MTEyMTE5NTMwOVowHjEcMBoGA1UEAwwTUGFnZSB0ZXN0IGF1dGhvcml0\n"
                            "eTBZMBMGByqGSM49AgEGCCqGSM49AwEHA0IABKYIz4spbWZLJXrR/N7QYI7e2SOJ\n"
                            "Q7lvdnLUI9c5vWJf/HVIQTi2K6aPGC/k4K5Mr1w4Qr2dsTOjMF3la6kZZZKjUzBR\n"
                            "MB0GA1UdDgQWBBRGGOYXziRxMQoB0wwosyAg84wHJDAfBgNVHSMEGDAWgBRGGOYX\n"
                            "ziRxMQoB0wwosyAg84wHJDAPBgNVHRMBAf8EBTADAQH/MAoGCCqGSM49BAMCA0kA\n"
                            "MEYCIQCseDUW7sLiRhhZjMhSmvmCs2w8f6tB5gqoqSM39yApvwIhAMA59NgTKYxt\n"
                            "qoPAiRD2F/omUuosBL+7cGUzS/bFqN17\n"
                            "-----END CERTIFICATE-----\n";

// Gives true only when the file opens truncated and every byte of `data` lands, so a short write
// counts as a failure; `&&` keeps `write` from being tried on a file that did not open.
bool writeFile(const QString& path, const QByteArray& data)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(data) == data.size();
}

// Presses OK as the window does: every page saves.
void pressOk(Widgets::PreferencesWidget& widget)
{
    // The signal is emitted straight on the widget, and the tests read `failedPages()` and the
    // stored keys right after this returns, so they rely on the pages having saved by then.
    emit widget.saveSettings();
}

// Builds a new Application settings object on each call rather than asking the widget; a key that
// is absent comes back as an invalid QVariant, which `saves` and `refused` test for.
QVariant stored(const QString& key)
{
    return Vyx::Settings(Vyx::Settings::Application).value(key);
}

// Writes the values given (an invalid one is left out) into the application
// settings, as a hand-edited file or an earlier OK left them.
bool store(const QList<QPair<QString, QVariant>>& values)
{
    // Uses the same Application type that `init` redirects into the test's folder, so the widget
    // under test reads these values back.
    Vyx::Settings settings(Vyx::Settings::Application);
    // A row's `none` is an invalid QVariant and is skipped, so that key stays absent rather than
    // being written empty; this is how the "never written" rows arise.
    for (const auto& value : values)
        if (value.second.isValid())
            settings.setValue(value.first, value.second);
    // The result of `save()` is returned so callers can `QVERIFY` the seeding before building any
    // widget.
    return settings.save();
}

} // namespace

// Qt calls `init` before and `cleanup` after each data row, so every row starts from empty
// settings folders; each `_data` slot feeds the slot of the same name.
class TestXmppServerGroup : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void loads_data();
    void loads();
    void tlsOffWarns();
    void wheelScrollsThePage_data();
    void wheelScrollsThePage();
    void saves_data();
    void saves();
    void refused_data();
    void refused();

private:
    // A file of the test's folder with `data`; its path.
    QString file(const QString& name, const QByteArray& data)
    {
        const QString path = m_Dir->filePath(name);
        return writeFile(path, data) ? path : QString();
    }

    // Remade in `init` for each row and deleted in `cleanup`; QTemporaryDir removes its folder
    // when destroyed.
    std::unique_ptr<QTemporaryDir> m_Dir;
    // Keyed by settings type; holds the paths in force before `init` redirected them, for
    // `cleanup` to put back.
    QMap<int, QString> m_OldPaths;
};

void TestXmppServerGroup::init()
{
    // A fresh folder per row keeps values one row saves from leaking into the next.
    m_Dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_Dir->isValid());
    // Both the Application and the Proxy types are redirected, so the widget reads and writes only
    // inside the test's folder; each gets its own subfolder named after the enum's value, keeping
    // the two apart.
    for (int type : {Vyx::Settings::Application, Vyx::Settings::Proxy}) {
        m_OldPaths.insert(type, Vyx::Settings::path(type));
        const QString folder = m_Dir->filePath(QStringLiteral("type%1").arg(type));
        QVERIFY(QDir().mkpath(folder));
        // This must happen before any widget is built, since `loads` checks the fields right after
        // construction.
        Vyx::Settings::setPath(type, folder);
    }
}

void TestXmppServerGroup::cleanup()
{
    // The old paths go back before `m_Dir.reset()` deletes the folder they were pointing into.
    for (auto it = m_OldPaths.cbegin(); it != m_OldPaths.cend(); ++it)
        Vyx::Settings::setPath(it.key(), it.value());
    m_Dir.reset();
}

void TestXmppServerGroup::loads_data()
{
    // Host, port and TLS are QVariants so a row can leave a key out (invalid) or store it as a
    // different type, as port 5223 as an int against "5222" as a string.
    QTest::addColumn<QVariant>("host");
    QTest::addColumn<QVariant>("port");
    QTest::addColumn<QVariant>("tls");
    // The `shown*` columns are what the fields display after loading, e.g. " xmpp.example.org "
    // shows trimmed and " OFF " selects Off, so blanks and case are ignored on load.
    QTest::addColumn<QString>("shownHost");
    QTest::addColumn<QString>("shownPort");
    QTest::addColumn<int>("shownTls");
    const QVariant none;
    QTest::newRow("never written") << none << none << none << ""
                                   << "" << int(XmppServerGroup::TlsRequired);
    QTest::newRow("a server") << QVariant(" xmpp.example.org ") << QVariant(5223) << QVariant("optional")
                              << "xmpp.example.org"
                              << "5223" << int(XmppServerGroup::TlsOptional);
    QTest::newRow("TLS off in capitals") << none << QVariant("5222") << QVariant(" OFF ") << ""
                                         << "5222" << int(XmppServerGroup::TlsOff);
    // A TLS word the group does not know falls back to Required, the same as no value at all.
    QTest::newRow("unknown TLS: required") << none << none << QVariant("maybe") << ""
                                           << "" << int(XmppServerGroup::TlsRequired);
    // Ports 0, 70000 and "abc" load as an empty port field, with no error shown (checked below).
    QTest::newRow("port 0: none") << none << QVariant(0) << none << ""
                                  << "" << int(XmppServerGroup::TlsRequired);
    QTest::newRow("port 70000: none") << none << QVariant(70000) << none << ""
                                      << "" << int(XmppServerGroup::TlsRequired);
    QTest::newRow("port of letters: none") << none << QVariant("abc") << none << ""
                                           << "" << int(XmppServerGroup::TlsRequired);
}

void TestXmppServerGroup::loads()
{
    QFETCH(QVariant, host);
    QFETCH(QVariant, port);
    QFETCH(QVariant, tls);
    QFETCH(QString, shownHost);
    QFETCH(QString, shownPort);
    QFETCH(int, shownTls);
    // Seeding comes first because the widget takes its values at construction.
    QVERIFY(store(
        {{QStringLiteral("xmpp/host"), host}, {QStringLiteral("xmpp/port"), port}, {QStringLiteral("xmpp/tls"), tls}}));
    Widgets::PreferencesWidget widget(nullptr, nullptr, {}, 4, nullptr, nullptr);
    const Ui_preferencesForm* f = widget.form();
    QVERIFY(f->xmppServerBox->isEnabled());
    QCOMPARE(f->xmppHostField->text(), shownHost);
    QCOMPARE(f->xmppPortField->text(), shownPort);
    QCOMPARE(f->xmppTlsCombo->currentIndex(), shownTls);
    // `isVisibleTo` asks whether the label would show with the box; the widget is never shown
    // here, so `isVisible` would always be false.
    QCOMPARE(f->xmppTlsWarning->isVisibleTo(f->xmppServerBox), shownTls == XmppServerGroup::TlsOff);
    // A value that would be refused on OK, such as port 70000, is dropped silently when loading
    // and never raises the error label.
    QVERIFY(!f->xmppServerError->isVisibleTo(f->xmppServerBox));
}

// "Off" warns at once, before any OK; back to "Required", the warning goes.
void TestXmppServerGroup::tlsOffWarns()
{
    Widgets::PreferencesWidget widget(nullptr, nullptr, {}, 4, nullptr, nullptr);
    // The widget is shown here, unlike in `loads`, so `isVisible` tells the real state.
    widget.show();
    Ui_preferencesForm* f = widget.form();
    QVERIFY(!f->xmppTlsWarning->isVisible());
    // Setting the index from code is enough; the warning reacts to the change of selection, not to
    // a save.
    f->xmppTlsCombo->setCurrentIndex(XmppServerGroup::TlsOff);
    QVERIFY(f->xmppTlsWarning->isVisible());
    QVERIFY(f->xmppTlsWarning->text().contains(QLatin1String("password")));
    QVERIFY(f->xmppTlsWarning->text().contains(QLatin1String("unencrypted")));
    f->xmppTlsCombo->setCurrentIndex(XmppServerGroup::TlsRequired);
    QVERIFY(!f->xmppTlsWarning->isVisible());
}

void TestXmppServerGroup::wheelScrollsThePage_data()
{
    // `focused` says whether the combo gets the focus before the wheel; each step is one notch
    // down.
    QTest::addColumn<bool>("focused");
    QTest::addColumn<int>("steps"); // of the wheel, down
    QTest::addColumn<int>("expectedTls");
    QTest::newRow("passing over the list: the page scrolls") << false << 3 << int(XmppServerGroup::TlsRequired);
    QTest::newRow("one notch over the list") << false << 1 << int(XmppServerGroup::TlsRequired);
    // One notch down on a focused combo moves the selection from Required to Optional, the next
    // entry in the list.
    QTest::newRow("the list chosen first: it takes the wheel") << true << 1 << int(XmppServerGroup::TlsOptional);
}

// The wheel over the TLS list while the page scrolls past it leaves the
// policy alone (it turned to Off under a scroll of the page); the list takes
// the wheel once the user has given it the focus.
void TestXmppServerGroup::wheelScrollsThePage()
{
    QFETCH(bool, focused);
    QFETCH(int, steps);
    QFETCH(int, expectedTls);
    Widgets::PreferencesWidget widget(nullptr, nullptr, {}, 4, nullptr, nullptr);
    // A height of 300 is meant to leave the Proxy tab taller than its view, so it has something to
    // scroll, as checked a few lines below; the width comes from the size hint.
    widget.resize(widget.sizeHint().width(), 300);
    widget.show();
    // An active window is needed for `setFocus` to give real focus, and so for the focused row to
    // pass.
    QApplication::setActiveWindow(&widget);
    QVERIFY(QTest::qWaitForWindowActive(&widget));
    Ui_preferencesForm* f = widget.form();
    QComboBox* tls = f->xmppTlsCombo;
    QCOMPARE(tls->currentIndex(), int(XmppServerGroup::TlsRequired));
    // Looked up by object name; the test fails here if the Proxy tab's scroll area is renamed.
    auto* area = widget.findChild<QScrollArea*>(QStringLiteral("proxyTabScrollArea"));
    QVERIFY(area);
    area->ensureWidgetVisible(tls);
    QScrollBar* bar = area->verticalScrollBar();
    QVERIFY(bar->maximum() > 0);
    // Starting from 0 gives a known position: a value above 0 afterwards proves the page scrolled,
    // and 0 proves it did not.
    bar->setValue(0);
    if (focused) {
        tls->setFocus(Qt::MouseFocusReason);
        QTRY_VERIFY(tls->hasFocus());
    }
    // The centre in the combo's own coordinates; the events are sent straight to the combo, so it
    // is the combo that decides whether to take each one or leave it to its parents.
    const QPoint centre = tls->rect().center();
    for (int i = 0; i < steps; ++i) {
        // An angle delta of (0, -120) is one standard notch downward, with no pixel delta, no
        // scroll phase and no inverted direction.
        QWheelEvent wheel(centre, tls->mapToGlobal(centre), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(tls, &wheel);
    }
    // Unfocused, every notch passes to the page and the index stays Required; focused, the combo
    // takes the notch and the page stays at 0.
    QCOMPARE(tls->currentIndex(), expectedTls);
    if (focused)
        QCOMPARE(bar->value(), 0);
    else
        QVERIFY(bar->value() > 0);
    // A list that never had the focus does not take it from the wheel.
    QCOMPARE(tls->hasFocus(), focused);
}

void TestXmppServerGroup::saves_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("port");
    QTest::addColumn<int>("tls");
    // Rows with "authority" get the test's own PEM written to `ca.pem`; an empty value leaves the
    // field empty.
    QTest::addColumn<QString>("caFile"); // "authority" the test's own
    // The `stored*` columns are the expected settings after OK; an invalid one means the key must
    // be gone, though `saves` seeded an old value for it.
    QTest::addColumn<QVariant>("storedHost");
    QTest::addColumn<QVariant>("storedPort");
    QTest::addColumn<QString>("storedTls");
    const QVariant none;
    // " 5223 " typed with blanks is stored trimmed and as the integer 5223.
    QTest::newRow("everything") << " xmpp.example.org "
                                << " 5223 " << int(XmppServerGroup::TlsRequired) << "authority"
                                << QVariant("xmpp.example.org") << QVariant(5223) << "required";
    // Emptying both fields removes the seeded "old.example.org" and port 1 rather than storing
    // empty strings.
    QTest::newRow("emptied: the domain and its port")
        << ""
        << "" << int(XmppServerGroup::TlsOptional) << "" << none << none << "optional";
    QTest::newRow("an address, TLS off") << "127.0.0.1"
                                         << "5222" << int(XmppServerGroup::TlsOff) << "" << QVariant("127.0.0.1")
                                         << QVariant(5222) << "off";
    QTest::newRow("a port alone") << ""
                                  << "5299" << int(XmppServerGroup::TlsRequired) << "" << none << QVariant(5299)
                                  << "required";
    // A name in non-ASCII letters is stored in its ASCII-compatible form, here
    // "xmpp.xn--bcher-kva.example".
    QTest::newRow("a name of other letters") << "xmpp.bücher.example"
                                             << "" << int(XmppServerGroup::TlsRequired) << ""
                                             << QVariant("xmpp.xn--bcher-kva.example") << none << "required";
    // The brackets around an IPv6 literal are dropped when stored.
    QTest::newRow("an IPv6 address") << "[::1]"
                                     << "5222" << int(XmppServerGroup::TlsRequired) << "" << QVariant("::1")
                                     << QVariant(5222) << "required";
}

void TestXmppServerGroup::saves()
{
    QFETCH(QString, host);
    QFETCH(QString, port);
    QFETCH(int, tls);
    QFETCH(QString, caFile);
    QFETCH(QVariant, storedHost);
    QFETCH(QVariant, storedPort);
    QFETCH(QString, storedTls);
    // Old values are seeded so each row proves OK replaces or removes them; `xmpp/tls` is left
    // unseeded and must be written by every row.
    QVERIFY(store({{QStringLiteral("xmpp/host"), QStringLiteral("old.example.org")},
                   {QStringLiteral("xmpp/port"), 1},
                   {QStringLiteral("xmpp/cafile"), QStringLiteral("/old/authority.pem")}}));
    // `file` returns an empty path on a failed write, in which case the field is set empty.
    const QString authority = caFile.isEmpty() ? QString() : file(QStringLiteral("ca.pem"), AuthorityPem);
    Widgets::PreferencesWidget widget(nullptr, nullptr, {}, 4, nullptr, nullptr);
    Ui_preferencesForm* f = widget.form();
    f->xmppHostField->setText(host);
    f->xmppPortField->setText(port);
    f->xmppTlsCombo->setCurrentIndex(tls);
    f->xmppCaFileField->setText(authority);
    pressOk(widget);
    // The list of failed pages is joined into the failure message, so a refusal here names the
    // page.
    QVERIFY2(widget.failedPages().isEmpty(), qPrintable(widget.failedPages().join(", ")));
    QCOMPARE(stored(QStringLiteral("xmpp/host")).isValid(), storedHost.isValid());
    if (storedHost.isValid())
        QCOMPARE(stored(QStringLiteral("xmpp/host")).toString(), storedHost.toString());
    QCOMPARE(stored(QStringLiteral("xmpp/port")).isValid(), storedPort.isValid());
    if (storedPort.isValid())
        QCOMPARE(stored(QStringLiteral("xmpp/port")).toInt(), storedPort.toInt());
    // TLS is always stored as its lowercase word, even when Required is chosen.
    QCOMPARE(stored(QStringLiteral("xmpp/tls")).toString(), storedTls);
    // When no authority is given, `toString()` of an absent key is empty too, so removing the key
    // and storing an empty path both pass.
    QCOMPARE(stored(QStringLiteral("xmpp/cafile")).toString(), authority);
    QVERIFY(!f->xmppServerError->isVisibleTo(f->xmppServerBox));

    // Opened again, the page shows what was stored.
    Widgets::PreferencesWidget again(nullptr, nullptr, {}, 4, nullptr, nullptr);
    // A second widget reads the saved settings afresh; the stored integer port is compared as the
    // text it displays.
    QCOMPARE(again.form()->xmppHostField->text(), storedHost.toString());
    QCOMPARE(again.form()->xmppPortField->text(), storedPort.isValid() ? storedPort.toString() : QString());
    QCOMPARE(again.form()->xmppTlsCombo->currentIndex(), tls);
    QCOMPARE(again.form()->xmppCaFileField->text(), authority);
}

void TestXmppServerGroup::refused_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("port");
    // The kinds "garbage", "huge", "empty", "missing", "folder" and "hostile" map to files that
    // `refused` builds or leaves out.
    QTest::addColumn<QString>("caFile"); // a kind of file the test makes
    // The object name of the field that must hold the focus after OK; `reason` is a fragment the
    // error text must contain.
    QTest::addColumn<QString>("focused");
    QTest::addColumn<QString>("reason");
    QTest::newRow("port 0") << "xmpp.example.org"
                            << "0"
                            << ""
                            << "xmppPortField"
                            << "1 to 65535";
    QTest::newRow("port 70000") << "xmpp.example.org"
                                << "70000"
                                << ""
                                << "xmppPortField"
                                << "1 to 65535";
    QTest::newRow("port of letters") << ""
                                     << "abc"
                                     << ""
                                     << "xmppPortField"
                                     << "1 to 65535";
    QTest::newRow("port -1") << ""
                             << "-1"
                             << ""
                             << "xmppPortField"
                             << "1 to 65535";
    // Twenty digits overflow any integer, yet the message is the same range as for 0 or 70000.
    QTest::newRow("port of 20 digits") << ""
                                       << "99999999999999999999"
                                       << ""
                                       << "xmppPortField"
                                       << "1 to 65535";
    QTest::newRow("host with a scheme") << "xmpp://example.org"
                                        << ""
                                        << ""
                                        << "xmppHostField"
                                        << "host name";
    QTest::newRow("host with a port") << "example.org:5222"
                                      << ""
                                      << ""
                                      << "xmppHostField"
                                      << "host name";
    QTest::newRow("host with a blank") << "exa mple.org"
                                       << ""
                                       << ""
                                       << "xmppHostField"
                                       << "blanks";
    QTest::newRow("host with a control character") << "exa\x07mple.org"
                                                   << ""
                                                   << ""
                                                   << "xmppHostField"
                                                   << "control";
    QTest::newRow("host of markup") << "<b>x</b>"
                                    << ""
                                    << ""
                                    << "xmppHostField"
                                    << "host name";
    QTest::newRow("host of 300 letters") << QString(300, QLatin1Char('a')) << ""
                                         << ""
                                         << "xmppHostField"
                                         << "host name";
    // 64 KiB of computed bytes; the expected reason is that no PEM certificate is found in them.
    QTest::newRow("CA garbage") << ""
                                << ""
                                << "garbage"
                                << "xmppCaFileField"
                                << "no PEM certificate";
    // This file starts with the valid PEM and is then grown to 50 MiB, so only its size can refuse
    // it.
    QTest::newRow("CA of 50 MB") << ""
                                 << ""
                                 << "huge"
                                 << "xmppCaFileField"
                                 << "larger than";
    QTest::newRow("CA empty") << ""
                              << ""
                              << "empty"
                              << "xmppCaFileField"
                              << "no PEM certificate";
    // A path inside the test's folder that is never created.
    QTest::newRow("CA missing") << ""
                                << ""
                                << "missing"
                                << "xmppCaFileField"
                                << "cannot be read";
    // The test's folder itself, a directory where a file is expected.
    QTest::newRow("CA a folder") << ""
                                 << ""
                                 << "folder"
                                 << "xmppCaFileField"
                                 << "cannot be read";
    // A file whose name carries markup, U+202E and 150 extra letters; the checks on the error text
    // after OK rely on this row.
    QTest::newRow("CA of a hostile name") << ""
                                          << ""
                                          << "hostile"
                                          << "xmppCaFileField"
                                          << "no PEM certificate";
}

// OK with a refused value: the page says why (and the window's failed pages
// name the group), the field has the focus, and nothing of the group was
// written: the stored server stays.
void TestXmppServerGroup::refused()
{
    QFETCH(QString, host);
    QFETCH(QString, port);
    QFETCH(QString, caFile);
    QFETCH(QString, focused);
    QFETCH(QString, reason);
    // These values must survive the refused OK unchanged; `xmpp/cafile` is left unseeded so its
    // absence afterwards shows nothing was written.
    QVERIFY(store({{QStringLiteral("xmpp/host"), QStringLiteral("kept.example.org")},
                   {QStringLiteral("xmpp/port"), 5223},
                   {QStringLiteral("xmpp/tls"), QStringLiteral("optional")}}));
    QString path;
    if (caFile == QLatin1String("garbage")) {
        QByteArray junk;
        // 65536 rounds give a 64 KiB file of computed bytes.
        for (int i = 0; i < 65536; ++i)
            junk.append(char((i * 7919) % 256));
        path = file(QStringLiteral("garbage.pem"), junk);
    } else if (caFile == QLatin1String("huge")) {
        path = m_Dir->filePath(QStringLiteral("huge.pem"));
        QFile big(path);
        QVERIFY(big.open(QIODevice::WriteOnly));
        // The PEM goes first so the file's start is a valid certificate; `resize` then pads it
        // with zero bytes to 52428800 bytes.
        QVERIFY(big.write(AuthorityPem) > 0);
        QVERIFY(big.resize(50 * 1024 * 1024));
    } else if (caFile == QLatin1String("empty")) {
        path = file(QStringLiteral("empty.pem"), QByteArray());
    } else if (caFile == QLatin1String("missing")) {
        path = m_Dir->filePath(QStringLiteral("missing.pem"));
    } else if (caFile == QLatin1String("folder")) {
        path = m_Dir->path();
    } else if (caFile == QLatin1String("hostile")) {
        // The name joins "<b>alert(1)<b>", U+202E and 150 'x' characters; only its name matters,
        // the content being "junk".
        path = file(QStringLiteral("<b>alert(1)<b>\u202E") + QString(150, QLatin1Char('x')), "junk");
    }
    // Every row naming a kind must have got a path; "missing" has one even though no file exists
    // there.
    if (!caFile.isEmpty())
        QVERIFY(!path.isEmpty());

    Widgets::PreferencesWidget widget(nullptr, nullptr, {}, 0, nullptr, nullptr);
    // Shown so the visibility of the error label and the focus can be checked.
    widget.show();
    Ui_preferencesForm* f = widget.form();
    f->xmppHostField->setText(host);
    f->xmppPortField->setText(port);
    // TLS is set to Off, a valid choice, while "optional" is stored, so the still-stored
    // "optional" proves the group is refused whole, not field by field.
    f->xmppTlsCombo->setCurrentIndex(XmppServerGroup::TlsOff);
    f->xmppCaFileField->setText(path);
    pressOk(widget);
    // Exactly one page fails, named after the group and beginning "XMPP Server (".
    QCOMPARE(widget.failedPages().size(), 1);
    QVERIFY2(widget.failedPages().first().startsWith(QLatin1String("XMPP Server (")),
             qPrintable(widget.failedPages().first()));
    QVERIFY2(f->xmppServerError->text().contains(reason), qPrintable(f->xmppServerError->text()));
    QVERIFY(f->xmppServerError->isVisible());
    // A file's name shows without its folder, control characters or no end.
    QVERIFY(!f->xmppServerError->text().contains(m_Dir->path()));
    QVERIFY(!f->xmppServerError->text().contains(QChar(0x202E)));
    QVERIFY(f->xmppServerError->text().size() < 300);
    // A refused OK makes the Proxy tab current, so the message is on screen.
    QCOMPARE(f->preferencesTabs->currentWidget(), f->proxyTab);
    // With no wait for an active window, `focusWidget()` may be null; the tab's own
    // `focusWidget()` then names the child that holds its focus.
    QCOMPARE(QApplication::focusWidget()  ? QApplication::focusWidget()->objectName()
             : f->proxyTab->focusWidget() ? f->proxyTab->focusWidget()->objectName()
                                          : QString(),
             focused);
    QCOMPARE(stored(QStringLiteral("xmpp/host")).toString(), QStringLiteral("kept.example.org"));
    QCOMPARE(stored(QStringLiteral("xmpp/port")).toInt(), 5223);
    QCOMPARE(stored(QStringLiteral("xmpp/tls")).toString(), QStringLiteral("optional"));
    // Still absent, since it was never seeded and the refused OK wrote nothing of the group.
    QVERIFY(!stored(QStringLiteral("xmpp/cafile")).isValid());

    // Mended, OK writes and the message goes.
    f->xmppHostField->setText(QStringLiteral("xmpp.example.org"));
    f->xmppPortField->clear();
    f->xmppCaFileField->clear();
    pressOk(widget);
    QVERIFY(widget.failedPages().isEmpty());
    QVERIFY(!f->xmppServerError->isVisible());
    QCOMPARE(stored(QStringLiteral("xmpp/host")).toString(), QStringLiteral("xmpp.example.org"));
    // The Off chosen before the refusal is written now, proving it was only held back while the
    // group was refused.
    QCOMPARE(stored(QStringLiteral("xmpp/tls")).toString(), QStringLiteral("off"));
}

QTEST_MAIN(TestXmppServerGroup)
#include "tst_xmpp_server_group.moc"
