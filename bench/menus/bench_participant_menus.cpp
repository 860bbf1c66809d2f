// The communications window's participants section in a conference of 500
// (Utils::CommsParticipantsHandler over alice's demo session: a store per
// participant, its entries, a Profile for the three who are contacts),
// against the same 500 sub-menus built directly (plain QMenus with the same
// titles and entries), all in one run:
// - build: the handler made over the 500 against the direct build;
// - reset: the participant list reset with the same 500 (the old stores
//   deleted from the event loop, counted) against the direct build;
// - burst: 100 participants joining in one pass of the event loop, the
//   longest pass from the burst until the loop is idle, against the pass
//   that adds the same 100 sub-menus directly.
// The median of the runs of each, absolute times beside the ratios
// (targets: build at most 2, reset at most 3, burst at most 3).
//
// The direct build makes exactly the entries the handler makes (hidden
// ones included, hidden as well): their shape is read from the handler's
// sub-menus of a participant and of a contact before the runs, since the
// configuration decides which entries there are.
//
//     bench_participant_menus [runs]     (default 15)
//
// TAVO_BENCH_ONLY=handler or direct runs one side only, for a profiler.

#include "bench_support.h"

#include "Providers/Factory/factory.h"
#include "Utils/Actions/participant_menu_actions.h"
#include "Utils/Menu/comms_participants_handler.h"
#include "Utils/Menu/menu_action_store.h"
#include "Utils/Menu/menu_bar_handler.h"
#include "application/logging_setup.h"

#include <Vyx/Contacts/Contacts.h>
#include <Vyx/Controllers/CommunicationSession.h>
#include <Vyx/Data/CommsSessionParticipant.h>

#include "demo_session.h"

#include <QAbstractListModel>
#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMenu>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

using Vyx::Controllers::CommunicationSession;
using Vyx::Data::CommsSessionParticipant;

constexpr int Participants = 500;
constexpr int Burst = 100;

using BenchSupport::median;
using BenchSupport::timeNs;

// Runs the event loop until nothing is left; the longest pass in ns.
qint64 longestPassUntilIdle()
{
    qint64 longest = 0;
    for (int pass = 0; pass < 50; ++pass) {
        QElapsedTimer timer;
        timer.start();
        QCoreApplication::sendPostedEvents(nullptr, 0);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        longest = std::max(longest, timer.nsecsElapsed());
    }
    return longest;
}

// The window's participants as a list that can be reset whole.
class ParticipantList : public QAbstractListModel
{
public:
    using QAbstractListModel::QAbstractListModel;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : m_Rows.size();
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || role != Utils::CommsParticipantsHandler::ParticipantRole)
            return QVariant();
        return QVariant::fromValue<QObject*>(m_Rows.at(index.row()));
    }
    void reset(const QList<QObject*>& rows)
    {
        beginResetModel();
        m_Rows = rows;
        endResetModel();
    }
    void append(QObject* row)
    {
        beginInsertRows(QModelIndex(), m_Rows.size(), m_Rows.size());
        m_Rows.append(row);
        endInsertRows();
    }

private:
    QList<QObject*> m_Rows;
};

// The entries of a sub-menu as the handler made them: texts, separators
// and sub-menus, hidden entries included.
struct Shape
{
    QString text;
    bool separator = false;
    bool menu = false;
    bool hidden = false;
    std::vector<Shape> entries;
};

Shape shapeOf(const QMenu* menu, int depth = 0)
{
    Shape shape;
    shape.menu = true;
    shape.text = menu->title();
    for (QAction* action : menu->actions()) {
        if (action->isSeparator()) {
            Shape separator;
            separator.separator = true;
            shape.entries.push_back(separator);
        } else if (action->menu() && depth < 4) {
            Shape sub = shapeOf(action->menu(), depth + 1);
            sub.hidden = !action->isVisible();
            shape.entries.push_back(sub);
        } else {
            Shape entry;
            entry.text = action->text();
            entry.hidden = !action->isVisible();
            shape.entries.push_back(entry);
        }
    }
    return shape;
}

int countEntries(const Shape& shape)
{
    int n = 0;
    for (const Shape& entry : shape.entries)
        n += entry.menu ? 1 + countEntries(entry) : 1;
    return n;
}

// Plain QMenus and QActions in the shape's form.
void fill(QMenu* menu, const Shape& shape)
{
    for (const Shape& entry : shape.entries) {
        if (entry.separator) {
            menu->addSeparator();
        } else if (entry.menu) {
            auto* sub = new QMenu(entry.text, menu);
            fill(sub, entry);
            if (entry.hidden)
                sub->menuAction()->setVisible(false);
            menu->addMenu(sub);
        } else {
            auto* action = new QAction(entry.text, menu);
            // An entry that does not apply now is there, hidden.
            if (entry.hidden)
                action->setVisible(false);
            menu->addAction(action);
        }
    }
}

// The same sub-menus built directly: the participant's title and the
// entries the handler makes, a contact's with its Profile menu.
void buildDirectly(QMenu* top, const QList<QObject*>& rows, int contacts, const Shape& plain, const Shape& contact)
{
    int n = 0;
    for (QObject* row : rows) {
        auto* participant = static_cast<CommsSessionParticipant*>(row);
        auto* sub = new QMenu(Utils::SectionHandler::menuTitle(participant->name()), top);
        fill(sub, n++ < contacts ? contact : plain);
        top->addMenu(sub);
    }
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    LoggingSetup::applyLevels();
    const int runs = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 15;

    QObject owner;
    TestSupport::DemoSignIn demo = TestSupport::signInToDemoService(&owner, QStringLiteral("alice@demo.tavo"));
    if (!demo.session) {
        std::fprintf(stderr, "alice did not sign in\n");
        return 1;
    }
    Providers::Factory factory(demo.session, demo.session->contactsManager(), nullptr, nullptr, Utils::WindowContext());
    CommunicationSession session(QStringLiteral("s1"), QStringLiteral("conf@conference.demo.tavo"), QString(), false,
                                 Vyx::Contacts::ContactPtr(), nullptr);
    session.setState(CommunicationSession::CallMedia | CommunicationSession::GroupMedia);
    Utils::Actions::ParticipantMenuActions actions(demo.session, nullptr, nullptr);
    QPointer<Utils::Actions::ParticipantMenuActions> guardedActions(&actions);

    // Three of them are alice's contacts, the others scripted parties.
    QList<QObject*> rows;
    const QStringList contactAddresses{QStringLiteral("bob@demo.tavo"), QStringLiteral("carol@demo.tavo"),
                                       QStringLiteral("frank@demo.tavo")};
    for (int i = 0; i < Participants + Burst; ++i) {
        int contactId = -1;
        QString address = QStringLiteral("party%1@conference.demo.tavo").arg(i);
        if (i < contactAddresses.size()) {
            address = contactAddresses.at(i);
            Vyx::Contacts::ContactPtr contact
                = demo.session->contactsManager()->getMatchingContact(address, false, false);
            contactId = contact ? contact->getId() : -1;
        }
        auto* participant = new CommsSessionParticipant(address, QStringLiteral("Party %1").arg(i), contactId, &owner);
        participant->setState(CommsSessionParticipant::Call);
        rows << participant;
    }
    const QList<QObject*> conference = rows.mid(0, Participants);
    const QList<QObject*> joining = rows.mid(Participants, Burst);

    const auto profile = Utils::MenuBarHandler::participantProfile(&factory, demo.session);
    auto makeHandler = [&](QMenu* top, QAbstractItemModel* model) {
        return new Utils::CommsParticipantsHandler(
            top, model, demo.session->contactsManager(), &session, [guardedActions] { return guardedActions.data(); },
            profile, demo.session->getConfig(), top);
    };

    // The entries the handler makes for a contact and for another
    // participant, from a handler over the first four.
    Shape plainShape, contactShape;
    {
        auto top = std::make_unique<QMenu>();
        ParticipantList model;
        model.reset(conference.mid(0, contactAddresses.size() + 1));
        Utils::CommsParticipantsHandler* handler = makeHandler(top.get(), &model);
        const QList<QMenu*> subs = handler->subMenus(top.get());
        if (subs.size() != contactAddresses.size() + 1) {
            std::fprintf(stderr, "the handler made %d sub-menus of %d\n", int(subs.size()),
                         int(contactAddresses.size() + 1));
            return 1;
        }
        contactShape = shapeOf(subs.first());
        plainShape = shapeOf(subs.last());
        top.reset();
        longestPassUntilIdle();
    }
    const QByteArray only = qgetenv("TAVO_BENCH_ONLY");
    const bool direct = only.isEmpty() || only == "direct";
    const bool handlerSide = only.isEmpty() || only == "handler";

    std::vector<qint64> directBuild, handlerBuild, reset, directBurst, handlerBurst;
    int shownAfterBurst = 0;
    // One warm-up round, then the runs.
    for (int run = 0; run <= runs; ++run) {
        if (direct) {
            auto top = std::make_unique<QMenu>();
            const qint64 t = timeNs(
                [&] { buildDirectly(top.get(), conference, contactAddresses.size(), plainShape, contactShape); });
            if (run > 0)
                directBuild.push_back(t);
        }
        if (handlerSide) {
            auto top = std::make_unique<QMenu>();
            ParticipantList model;
            model.reset(conference);
            Utils::CommsParticipantsHandler* handler = nullptr;
            const qint64 build = timeNs([&] { handler = makeHandler(top.get(), &model); });
            longestPassUntilIdle();
            // The same 500 again: the old stores go from the event loop.
            const qint64 again = timeNs([&] {
                model.reset(conference);
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            });
            longestPassUntilIdle();
            if (run > 0) {
                handlerBuild.push_back(build);
                reset.push_back(again);
            }
            // 100 join in one pass: the pass, then every later one until idle.
            qint64 burst = timeNs([&] {
                for (QObject* row : joining)
                    model.append(row);
            });
            burst = std::max(burst, longestPassUntilIdle());
            shownAfterBurst = handler->subMenus(top.get()).size();
            if (run > 0)
                handlerBurst.push_back(burst);
            top.reset();
            longestPassUntilIdle();
        }
        if (direct) {
            auto top = std::make_unique<QMenu>();
            buildDirectly(top.get(), conference, contactAddresses.size(), plainShape, contactShape);
            qint64 burst = timeNs([&] { buildDirectly(top.get(), joining, 0, plainShape, contactShape); });
            burst = std::max(burst, longestPassUntilIdle());
            if (run > 0)
                directBurst.push_back(burst);
        }
    }

    const double directTime = median(directBuild) / 1000.0;
    const double build = median(handlerBuild) / 1000.0;
    const double again = median(reset) / 1000.0;
    const double burstDirect = median(directBurst) / 1000.0;
    const double burstHandler = median(handlerBurst) / 1000.0;
    std::printf("participants %d (%d contacts), runs %d; entries of a sub-menu: %d, of a contact's: %d\n", Participants,
                int(contactAddresses.size()), runs, countEntries(plainShape), countEntries(contactShape));
    std::printf("build: handler %.0f us, direct %.0f us, ratio %.2f (target <= 2)\n", build, directTime,
                build / directTime);
    std::printf("reset with the same %d: %.0f us, ratio %.2f to the direct build (target <= 3)\n", Participants, again,
                again / directTime);
    std::printf("burst of %d: longest pass %.0f us, direct %.0f us, ratio %.2f (target <= 3); sub-menus after: %d\n",
                Burst, burstHandler, burstDirect, burstHandler / burstDirect, shownAfterBurst);
    QFile load(QStringLiteral("/proc/loadavg"));
    if (load.open(QIODevice::ReadOnly))
        std::printf("load average: %s", load.readAll().constData());
    return 0;
}
