// The directory search against the embedded service (system clock, no
// simulated delays), each measure beside a reference made in the same run:
// 1. the Directory view's first load of the whole directory (10,000
//    entries), against filling a QStandardItemModel with the same rows;
//    its longest event-loop pass against the reference's time for 1,000 rows;
// 2. a query whose 2,000 results arrive in batches of 100: its longest pass
//    against the same 1,000-row figure;
// 3. filtering the loaded directory per keystroke through a fixed-string
//    QSortFilterProxyModel, against the same proxy over the
//    QStandardItemModel.
// Ratios first, absolute times beside them.

#include "bench_sign_in.h"
#include "bench_support.h"

#include "Utils/Search/search.h"
#include "Utils/Search/search_manager.h"

#include <Hyl/Core/Logging/ApacheLogger.h>
#include <Vyx/Backend/Vocabulary/Search.h>
#include <Vyx/Client.h>
#include <Vyx/Contacts/ContactsImpl.h>
#include <Vyx/Models/SearchGroups.h>
#include <Vyx/Service/Areas/SearchArea.h>
#include <Vyx/Service/Service.h>
#include <Vyx/Sessions/SessionManagerBase.h>
#include <Vyx/Utils/Credentials/CredentialsData.h>
#include <Vyx/Utils/Credentials/UserCredentials.h>

#include <QGuiApplication>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>

#include <cstdio>

namespace {

namespace V = Vyx::Backend::Vocabulary::Search;

// The rows the directory shows, in a QStandardItemModel: name, address and
// phone, as the store's contacts carry them.
double fillReference(const QVariantList& entries, int rows, QStandardItemModel* model)
{
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < rows; ++i) {
        const QVariantMap entry = entries.at(i).toMap();
        auto* item = new QStandardItem(entry.value(V::Field::DisplayName).toString());
        item->setData(entry.value(V::Field::Uri), Qt::UserRole + 1);
        item->setData(entry.value(V::Field::Phone), Qt::UserRole + 2);
        model->appendRow(item);
    }
    return timer.nsecsElapsed() / 1e6;
}

double filterPerKeystroke(QAbstractItemModel* source, const QString& word)
{
    QSortFilterProxyModel proxy;
    proxy.setSourceModel(source);
    proxy.setFilterCaseSensitivity(Qt::CaseInsensitive);
    QElapsedTimer timer;
    timer.start();
    int shown = 0;
    for (int length = 1; length <= word.size(); ++length) {
        proxy.setFilterFixedString(word.left(length));
        shown += proxy.rowCount();
    }
    proxy.setFilterFixedString(QString());
    shown += proxy.rowCount();
    Q_UNUSED(shown)
    return timer.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    Hyl::Core::Logging::ApacheLogger::setMinimumLevel(Hyl::Core::Logging::ApacheLogger::EWarning);

    Vyx::Service::DemoData data = Vyx::Service::DemoData::builtIn();
    // No simulated network time: the measure is the program's own work.
    QVariantMap types = data.search.value(QStringLiteral("types")).toMap();
    for (const QString& type : types.keys()) {
        QVariantMap each = types.value(type).toMap();
        each.insert(QStringLiteral("delayMs"), 0);
        if (type != QLatin1String("2")) // the whole directory comes in the demo's batches
            each.insert(QStringLiteral("batch"), 100);
        types.insert(type, each);
    }
    data.search.insert(QStringLiteral("types"), types);
    data.search.insert(QStringLiteral("maxResults"), 0);
    QVariantList book;
    for (int i = 0; i < 2000; ++i)
        book.append(QVariantMap{{V::Field::DisplayName, QStringLiteral("Query %1").arg(i, 4, 10, QLatin1Char('0'))},
                                {V::Field::Phone, QStringLiteral("+1 555 %1").arg(i)}});
    data.addressBooks.insert(QStringLiteral("alice@demo.tavo"), book);

    Vyx::Service::Service service(data, Vyx::Service::Timing::immediate());
    Vyx::Client client(nullptr, nullptr, QString(), &service);
    Vyx::Sessions::SessionManagerBase* session = BenchSupport::signInAlice(client, 2);
    if (!session)
        return 1;
    const QVariantList entries = Vyx::Service::SearchArea::generateDirectory(Vyx::Service::SearchArea::GeneratedSize,
                                                                             Vyx::Service::SearchArea::GeneratedSeed);
    // The service makes its whole directory at the first query: made here,
    // so that the measure is the program's side.
    Vyx::Service::SearchArea::of(&service)->entries(2, QString());
    BenchSupport::PassTimer passes;

    // The references.
    QStandardItemModel reference1000;
    const double ref1000Ms = fillReference(entries, 1000, &reference1000);
    QStandardItemModel reference;
    const double refMs = fillReference(entries, entries.size(), &reference);

    // 1. The first load.
    Vyx::Models::SearchGroups groups;
    Utils::Search::SearchManager manager(&groups, session->searchController(), nullptr);
    passes.reset();
    QElapsedTimer timer;
    timer.start();
    QAbstractItemModel* directory = manager.createEnterpriseSearch();
    const bool loaded
        = BenchSupport::waitForEachPass([&] { return directory && directory->rowCount() == 10000; }, 60000);
    const double loadMs = timer.nsecsElapsed() / 1e6;
    passes.finishPass();
    const double loadPassMs = passes.longestMs();
    std::printf("directory first load (10,000): ratio %.2f to QStandardItemModel (%.1f ms / %.1f ms)%s; "
                "longest pass %.1f ms against %.1f ms for 1,000 reference rows (ratio %.2f), %d passes over 16 ms\n",
                loadMs / refMs, loadMs, refMs, loaded ? "" : " NOT LOADED", loadPassMs, ref1000Ms,
                loadPassMs / ref1000Ms, passes.over16());

    // 2. A query of 2,000 results in batches of 100.
    Utils::Search::Search* outlook = nullptr;
    for (Utils::Search::Search* each : manager.searches())
        if (each->searchType() == 6)
            outlook = each;
    bool finished = false;
    QObject::connect(outlook, &Utils::Search::Search::searching, &app, [&](bool on) { finished = !on; });
    passes.reset();
    timer.restart();
    manager.setSearchText(QStringLiteral("Query"));
    finished = false;
    const bool answered = BenchSupport::waitForEachPass([&] { return finished; }, 60000);
    const double queryMs = timer.nsecsElapsed() / 1e6;
    passes.finishPass();
    std::printf("query of 2,000 results in batches of 100: %.1f ms%s; longest pass %.1f ms against %.1f ms for "
                "1,000 reference rows (ratio %.2f), %d passes over 16 ms\n",
                queryMs, answered ? "" : " NOT ANSWERED", passes.longestMs(), ref1000Ms, passes.longestMs() / ref1000Ms,
                passes.over16());

    // 3. Filtering per keystroke.
    const QString word = QStringLiteral("Anna Adler");
    const double ours = filterPerKeystroke(directory, word);
    const double theirs = filterPerKeystroke(&reference, word);
    std::printf("filter per keystroke (\"%s\", %d keystrokes and a clear, 10,000 rows): ratio %.2f (%.1f ms / "
                "%.1f ms)\n",
                qPrintable(word), int(word.size()), ours / theirs, ours, theirs);
    std::printf("load average: %s", qPrintable(QString::fromLatin1([] {
                    QFile file(QStringLiteral("/proc/loadavg"));
                    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("?\n");
                }())));
    return 0;
}
