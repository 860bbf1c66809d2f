// A roster of 5,000 contacts with presence arriving at sign-in, against the
// same for 500: the time from the session's opening to the last contact's
// presence applied, and the longest single pass of the event loop in that
// time. Both as ratios 5,000 / 500, with the absolute figures beside them.
// BENCH_PASS_LIST=<ms> lists, for one more run at 5,000 (or BENCH_PASS_SIZE),
// every pass over that many milliseconds of processor time with the events
// after which the time went (what ran there).

#include "bench_support.h"

#include <Hyl/Core/Logging/ApacheLogger.h>
#include <Vyx/Client.h>
#include <Vyx/Contacts/Contacts.h>
#include <Vyx/Service/Scheduler.h>
#include <Vyx/Service/Service.h>
#include <Vyx/Sessions/SessionManagerBase.h>
#include <Vyx/Utils/Credentials/CredentialsData.h>
#include <Vyx/Utils/Credentials/UserCredentials.h>

#include <QAbstractEventDispatcher>
#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

using namespace Vyx::Service;

// Builds the embedded service's data for one account, alice with password alice, on one available
// address, with a roster of `size` contacts spread over ten groups numbered 1 to 10.
DemoData rosterOf(int size)
{
    DemoData data;
    data.addresses.append(ServiceAddress{QStringLiteral("demo.tavo"), QStringLiteral("demo.tavo"),
                                         QStringLiteral("Demo"), ServiceAddress::Available});
    Account account;
    account.user = QStringLiteral("alice@demo.tavo");
    account.password = QStringLiteral("alice");
    account.displayName = QStringLiteral("Alice");
    data.accounts.append(account);
    Roster roster;
    const int groups = 10;
    for (int g = 0; g < groups; ++g)
        roster.groups.append(Group{g + 1, QStringLiteral("Group %1").arg(g + 1), {}});
    for (int i = 1; i <= size; ++i) {
        Contact contact;
        contact.id = i;
        contact.name = QStringLiteral("Contact %1").arg(i, 5, 10, QLatin1Char('0'));
        contact.sip = QStringLiteral("sip:c%1@demo.tavo").arg(i);
        contact.jid = QStringLiteral("c%1@demo.tavo").arg(i);
        contact.phone = QStringLiteral("+1 555 %1").arg(i, 5, 10, QLatin1Char('0'));
        // The presence cycles through these six values by i % 6, so contact 7 gets states[1],
        // which is 5, and contact 12 gets states[0], which is 10.
        static const int states[] = {10, 5, 17, 2, 8, 12};
        contact.presence = states[i % 6];
        contact.statusText = QStringLiteral("Status %1").arg(i);
        data.contacts.append(contact);
        roster.contacts.append(i);
        // The group is picked by i % 10, so contact 11 joins groups[1] (id 2), and contacts 10, 20
        // and 40 join groups[0] (id 1).
        if (i % 3 != 0) // a third of them in no group
            roster.groups[i % groups].contacts.append(i);
    }
    data.rosters.insert(account.user, roster);
    return data;
}

using BenchSupport::PassTimer;

// Figures of one sign-in: the clock time from sessionOpened to rosterComplete, and the longest
// pass the PassTimer recorded in that time.
struct Result
{
    double totalMs = 0;
    double longestPassMs = 0;
};

// Signs in against a fresh service with immediate timing and runs its own event loop until the
// roster completes or 120 s pass; on timeout the Result stays at zero.
Result run(int size, PassTimer* passes)
{
    Service service(rosterOf(size), Timing::immediate());
    Vyx::Client client(nullptr, nullptr, QString(), &service);
    Vyx::Utils::Credentials::CredentialsData data(QStringLiteral("alice@demo.tavo"));
    data.setPassword(QStringLiteral("alice"));
    Vyx::Utils::Credentials::UserCredentials credentials;
    credentials.setCredentials(2, data);

    QElapsedTimer clock;
    QEventLoop loop;
    Result result;
    QObject::connect(&client, &Vyx::Client::sessionOpened, &loop, [&](Vyx::Sessions::SessionManagerBase& session) {
        clock.start();
        // The same PassTimer serves every run, so it is reset at each session's opening; passes
        // before the opening are never counted.
        passes->reset();
        // This connection is made inside the sessionOpened handler because the contacts manager is
        // reached only through the opened session.
        QObject::connect(session.contactsManager().data(), &Vyx::Contacts::Contacts::rosterComplete, &loop, [&] {
            result.totalMs = clock.nsecsElapsed() / 1e6;
            // This is called before longestMs is read, so the figure is taken once the pass is
            // closed.
            passes->finishPass();
            result.longestPassMs = passes->longestMs();
            loop.quit();
        });
    });
    client.signin(credentials, nullptr, QStringLiteral("demo.tavo"), nullptr);
    QTimer::singleShot(120000, &loop, &QEventLoop::quit);
    loop.exec();
    return result;
}

// Takes the upper middle value on even counts, so {1, 2, 3, 4} gives index 2, which is 3. An empty
// list gives 0.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values.at(values.size() / 2);
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    // The library's log records would be part of the measure: errors only.
    Hyl::Core::Logging::ApacheLogger::setMinimumLevel(Hyl::Core::Logging::ApacheLogger::EError);
    Hyl::Core::Logging::ApacheLogger::setStderrLevel(Hyl::Core::Logging::ApacheLogger::EError);
    // A first argument that is not a number gives toInt() 0, which is raised to 1 round.
    const int rounds = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 5;
    PassTimer passes;
    std::vector<double> smallTotal, bigTotal, smallPass, bigPass;
    // This run's figures are dropped, so first-use costs stay out of the medians.
    run(500, &passes); // warm-up
    // The 500 and 5,000 runs alternate within each round, so changing load on the machine falls on
    // both sizes alike.
    for (int i = 0; i < rounds; ++i) {
        const Result small = run(500, &passes);
        const Result big = run(5000, &passes);
        smallTotal.push_back(small.totalMs);
        smallPass.push_back(small.longestPassMs);
        bigTotal.push_back(big.totalMs);
        bigPass.push_back(big.longestPassMs);
    }
    if (qEnvironmentVariableIsSet("BENCH_PASS_LIST")) {
        BenchSupport::PassLog log;
        // If BENCH_PASS_SIZE is set but is not a number, qEnvironmentVariableIntValue returns 0
        // and the extra run has an empty roster.
        run(qEnvironmentVariableIsSet("BENCH_PASS_SIZE") ? qEnvironmentVariableIntValue("BENCH_PASS_SIZE") : 5000,
            &passes);
        log.print(8, qEnvironmentVariableIntValue("BENCH_PASS_LIST"));
    }
    // The ratios below divide the 5,000 medians by the 500 medians.
    const double total5000 = median(bigTotal), total500 = median(smallTotal);
    const double pass5000 = median(bigPass), pass500 = median(smallPass);
    std::printf("roster 5000/500: open-to-last-presence ratio %.2f (%.1f ms / %.1f ms), longest pass ratio %.2f "
                "(%.2f ms / %.2f ms)\n",
                total5000 / total500, total5000, total500, pass5000 / pass500, pass5000, pass500);
    return 0;
}
