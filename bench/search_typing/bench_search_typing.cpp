// Typing a 12-letter name into the main window's search field over a roster
// of 10,000 contacts (the service's `roster-fill alice 10000`): for each
// keystroke, the search that runs when its delay is over (the own
// contacts' literal filter and sort, the contact list's source, the
// directory queries sent), against a plain QSortFilterProxyModel with a
// fixed-string filter over the same rows, taking turns in the same run.
// Median and worst keystroke of each, their ratios, absolute times beside.

#include "Providers/Factory/factory.h"
#include "Providers/menu_action_provider.h"
#include "application/ApplicationInfo.h"
#include "libqml/components/mainwindow/main_window.h"
#include "libqml/qml_types.h"
#include "libqml/style/qml_style.h"

#include "contact_list_bench.h"

#include <Hyl/Core/Logging/ApacheLogger.h>
#include <Vyx/Client.h>
#include <Vyx/Service/DemoData.h>
#include <Vyx/Service/Scheduler.h>
#include <Vyx/Service/Script.h>
#include <Vyx/Service/Service.h>
#include <Vyx/Sessions/SessionManagerBase.h>
#include <Vyx/Utils/Credentials/CredentialsData.h>
#include <Vyx/Utils/Credentials/UserCredentials.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSortFilterProxyModel>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

using BenchSupport::loadAverage;
using BenchSupport::ManualTimer;
using BenchSupport::median;
using BenchSupport::worst;

// The search's delay, fired by the benchmark when it wants the search.
} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    Hyl::Core::Logging::ApacheLogger::setMinimumLevel(Hyl::Core::Logging::ApacheLogger::EError);
    Hyl::Core::Logging::ApacheLogger::setStderrLevel(Hyl::Core::Logging::ApacheLogger::EError);
    const int rounds = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 9;
    const QString name = QStringLiteral("Member 04321"); // 12 letters
    const QString load = loadAverage();

    ApplicationInfo::initResources();
    registerQmlTypes();
    QML::Style style;

    BenchSupport::RosterSignIn roster = BenchSupport::signInWithRoster(10000);
    if (!roster.session)
        return 1;
    Vyx::Service::Service& service = *roster.service;
    Vyx::Client& client = *roster.client;
    Vyx::Sessions::SessionManagerBase* session = roster.session;

    Providers::Factory factory(session, session->contactsManager(), nullptr, nullptr, Utils::WindowContext());
    Providers::MenuActionProvider* menus = Providers::MenuActionProvider::create(&app);
    auto* timer = new ManualTimer;
    QML::MainWindow window(&client, &factory, menus, nullptr, nullptr, false, Utils::WindowContext(nullptr, &style),
                           timer);
    window.activeViewChanged(QStringLiteral("contactsView"));
    QAbstractItemModel* rows = window.wholeContactList();

    QSortFilterProxyModel reference;
    reference.setSourceModel(rows);
    reference.setFilterCaseSensitivity(Qt::CaseInsensitive);

    std::vector<double> ours, plain;
    int oursFound = -1;
    int plainFound = -1;
    for (int round = 0; round < rounds + 1; ++round) {
        window.searchTextChanged(QString());
        reference.setFilterFixedString(QString());
        service.scheduler()->runUntilIdle();
        for (int typed = 1; typed <= name.size(); ++typed) {
            const QString text = name.left(typed);
            window.searchTextChanged(text);
            QElapsedTimer clock;
            clock.start();
            timer->fire();
            oursFound = window.contactListModel()->rowCount();
            const double oursMs = clock.nsecsElapsed() / 1e6;

            clock.restart();
            reference.setFilterFixedString(text);
            plainFound = reference.rowCount();
            const double plainMs = clock.nsecsElapsed() / 1e6;
            // The directory's answers come between keystrokes.
            service.scheduler()->runUntilIdle();
            app.processEvents();
            if (round == 0)
                continue; // warm-up
            ours.push_back(oursMs);
            plain.push_back(plainMs);
        }
    }
    std::printf("roster: %d rows, name \"%s\" typed %d times; found %d (ours), %d (plain)\n", rows->rowCount(),
                qPrintable(name), rounds, oursFound, plainFound);
    std::printf("keystroke median: %.3f ms vs %.3f ms plain, ratio %.2f (target <= 2)\n", median(ours), median(plain),
                median(plain) > 0 ? median(ours) / median(plain) : 0.0);
    std::printf("keystroke worst:  %.3f ms vs %.3f ms plain, ratio %.2f (target <= 3)\n", worst(ours), worst(plain),
                worst(plain) > 0 ? worst(ours) / worst(plain) : 0.0);
    std::printf("load average before: %s, after: %s\n", qPrintable(load), qPrintable(loadAverage()));
    return 0;
}
