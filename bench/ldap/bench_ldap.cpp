// The corporate directory over LDAP against a real directory (slapd on the
// loopback, started here through the test fixture, 5,000 people imported):
// a search matching all 5,000, from the search text set (the search field's
// manager) until the "Corporate Directory" group's store holds every one of
// them as a contact, against ldapsearch of the same filter, attributes and
// server printing its LDIF to a pipe read here. Rounds take turns; the ratio
// is of the medians, printed beside the absolute figures.

#include "bench_sign_in.h"
#include "bench_support.h"
#include "slapd_fixture.h"

#include "Utils/Search/search.h"
#include "Utils/Search/search_manager.h"

#include <Hyl/Core/Logging/ApacheLogger.h>
#include <Vyx/Client.h>
#include <Vyx/Contacts/ContactsImpl.h>
#include <Vyx/Controllers/Search/SearchController.h>
#include <Vyx/Ldap/LdapConfig.h>
#include <Vyx/Ldap/LdapFilter.h>
#include <Vyx/Models/SearchGroups.h>
#include <Vyx/Service/Service.h>
#include <Vyx/Sessions/SessionManagerBase.h>
#include <Vyx/Settings.h>
#include <Vyx/Utils/Credentials/CredentialsData.h>
#include <Vyx/Utils/Credentials/UserCredentials.h>

#include <QDir>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>

namespace {

constexpr int People = 5000;

} // namespace

int main(int argc, char** argv)
{
    // A private home: the settings and the directory's folder stay here.
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", QDir(home.path()).filePath(QStringLiteral(".config")).toUtf8());
    qputenv("XDG_DATA_HOME", QDir(home.path()).filePath(QStringLiteral(".local/share")).toUtf8());
    QGuiApplication app(argc, argv);
    Hyl::Core::Logging::ApacheLogger::setMinimumLevel(Hyl::Core::Logging::ApacheLogger::EWarning);
    const int rounds = argc > 1 ? qMax(1, QString::fromLocal8Bit(argv[1]).toInt()) : 5;

    TestSupport::SlapdFixture server;
    QString why;
    if (!server.start(&why) || !server.import(TestSupport::SlapdFixture::bulkPeople(People), &why)) {
        std::fprintf(stderr, "no directory: %s\n", qPrintable(why));
        return 1;
    }
    {
        Vyx::Settings application(Vyx::Settings::Application);
        application.setValue(QStringLiteral("ldap/url"), server.url());
        application.setValue(QStringLiteral("ldap/base"), TestSupport::SlapdFixture::base());
        application.setValue(QStringLiteral("ldap/sizelimit"), People);
        application.setValue(QStringLiteral("ldap/timelimit"), 60);
        application.save();
    }

    Vyx::Service::Service service(Vyx::Service::DemoData::builtIn(), Vyx::Service::Timing::immediate());
    Vyx::Client client(nullptr, nullptr, QString(), &service);
    Vyx::Sessions::SessionManagerBase* session = BenchSupport::signInAlice(client, 7);
    if (!session)
        return 1;

    Vyx::Models::SearchGroups groups;
    Utils::Search::SearchManager manager(&groups, session->searchController(), nullptr);
    Utils::Search::Search* corporate = nullptr;
    for (Utils::Search::Search* each : manager.searches())
        if (each->searchType() == 7)
            corporate = each;
    if (!corporate) {
        std::fprintf(stderr, "no corporate directory source\n");
        return 1;
    }
    bool searching = false;
    QObject::connect(corporate, &Utils::Search::Search::searching, &app, [&](bool on) { searching = on; });

    const QString text = QStringLiteral("Bulk");
    const Vyx::Ldap::LdapConfig config
        = Vyx::Ldap::LdapConfig::fromSettings(Vyx::Settings(Vyx::Settings::Application), QString(), QString());
    const QString filter = QString::fromUtf8(Vyx::Ldap::LdapFilter::build(config.filter, text + QLatin1Char('*')));
    QStringList ldapsearch{QStringLiteral("-x"),
                           QStringLiteral("-LLL"),
                           QStringLiteral("-z"),
                           QString::number(People),
                           QStringLiteral("-H"),
                           server.url(),
                           QStringLiteral("-b"),
                           TestSupport::SlapdFixture::base(),
                           filter};
    ldapsearch += config.requestedAttributes();

    std::vector<qint64> ours;
    std::vector<qint64> theirs;
    int shown = 0;
    int printed = 0;
    for (int round = 0; round <= rounds; ++round) {
        // Ours: from the text to every result a contact of the group's store.
        manager.setSearchText(QString());
        BenchSupport::waitFor([&] { return corporate->contactStore()->getModel(3)->rowCount() == 0; }, 10000);
        QElapsedTimer timer;
        timer.start();
        searching = true;
        manager.setSearchText(text);
        BenchSupport::waitForEachPass(
            [&] { return !searching && corporate->contactStore()->getModel(3)->rowCount() == People; }, 120000);
        const qint64 ourNs = timer.nsecsElapsed();
        shown = corporate->contactStore()->getModel(3)->rowCount();

        // Theirs: the same filter and attributes, the LDIF read from a pipe.
        QProcess process;
        timer.restart();
        process.start(QStringLiteral("ldapsearch"), ldapsearch);
        QByteArray output;
        while (process.state() != QProcess::NotRunning || process.bytesAvailable() > 0) {
            process.waitForReadyRead(100);
            output += process.readAllStandardOutput();
        }
        const qint64 theirNs = timer.nsecsElapsed();
        printed = output.count("\ndn: ") + (output.startsWith("dn: ") ? 1 : 0);
        if (round == 0)
            continue; // warm-up
        ours.push_back(ourNs);
        theirs.push_back(theirNs);
        if (qEnvironmentVariableIsSet("BENCH_VERBOSE"))
            std::printf("round %d: %.1f ms / %.1f ms\n", round, ourNs / 1e6, theirNs / 1e6);
    }
    const double ourMs = BenchSupport::median(ours) / 1e6;
    const double theirMs = BenchSupport::median(theirs) / 1e6;
    std::printf("search of %d entries shown in the results: ratio %.2f to ldapsearch (%.1f ms / %.1f ms; shown %d, "
                "printed %d, %d rounds)%s\n",
                People, ourMs / theirMs, ourMs, theirMs, shown, printed, rounds,
                shown == People && printed == People ? "" : " INCOMPLETE");
    std::printf("load average: %s", qPrintable(QString::fromLatin1([] {
                    QFile file(QStringLiteral("/proc/loadavg"));
                    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("?\n");
                }())));
    return 0;
}
