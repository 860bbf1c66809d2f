// The communications windows' menu sections with 20 open communications:
// every window's "Transfer To" and "Conference With" (TransferConference-
// Handler, one per window and group, as the window's store makes them) and
// the main window's Active communications label (CurrentCommunications-
// Handler), against the same menus built directly (plain QMenus with the
// same titles and entries), all in one run:
// - one more session created, then removed: the handlers update every menu
//   in the signal's own event-loop pass (the run counts the menus that show
//   the change when the signal returns) against building those menus
//   directly;
// - a full rebuild (every handler made anew over the 20 sessions) against
//   the same direct build.
// The median of the runs of each, absolute times beside the ratios.
//
//     bench_menu_sections [runs]     (default 30)

#include "bench_support.h"

#include "Utils/Menu/Windows/current_communications_handler.h"
#include "Utils/Menu/section_handler.h"
#include "Utils/Menu/Windows/transfer_conference_handler.h"
#include "Utils/Windows/communications_window_manager.h"
#include "application/logging_setup.h"

#include <Vyx/Controllers/CommsSessionController.h>
#include <Vyx/Controllers/CommunicationSession.h>

#include "demo_session.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QMenu>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

using Vyx::Controllers::CommunicationSession;

using BenchSupport::median;
using BenchSupport::timeNs;

constexpr int Windows = 20;

// The windows' sections made by their handlers: per window a transfer menu
// (the executive entry and two separators before the section, then its
// closing separator) and a conference menu; one Conversations menu.
struct HandlerMenus
{
    std::vector<std::unique_ptr<QMenu>> menus;
    std::vector<Utils::TransferConferenceHandler*> handlers;
    std::unique_ptr<QMenu> conversations;
};

void buildHandlers(HandlerMenus& out, const QList<CommunicationSession*>& windows,
                   Vyx::Controllers::CommsSessionController* controller, Utils::CommunicationsWindowManager* manager)
{
    for (CommunicationSession* session : windows) {
        for (const bool transfer : {true, false}) {
            auto menu = std::make_unique<QMenu>();
            if (transfer) {
                menu->addAction(QStringLiteral("Transfer to Executive"));
                menu->addSeparator();
                menu->addSeparator();
            }
            out.handlers.push_back(new Utils::TransferConferenceHandler(
                menu.get(), transfer, QStringLiteral("sip:alice@demo.tavo"), manager, controller, session, menu.get()));
            menu->addSeparator();
            menu->addAction(QStringLiteral("New"));
            out.menus.push_back(std::move(menu));
        }
    }
    out.conversations = std::make_unique<QMenu>();
    new Utils::CurrentCommunicationsHandler(out.conversations.get(), nullptr, manager, controller, nullptr,
                                            out.conversations.get());
}

// The same menus built directly: every window's two menus with an entry per
// other session, the Conversations menu with a sub-menu per window.
void buildDirect(std::vector<std::unique_ptr<QMenu>>& out, const QList<CommunicationSession*>& windows,
                 const QList<CommunicationSession*>& all)
{
    for (CommunicationSession* session : windows) {
        for (const bool transfer : {true, false}) {
            auto menu = std::make_unique<QMenu>();
            if (transfer) {
                menu->addAction(QStringLiteral("Transfer to Executive"));
                menu->addSeparator();
                menu->addSeparator();
            }
            for (CommunicationSession* other : all)
                if (other != session)
                    menu->addAction(Utils::SectionHandler::menuTitle(other->getPeerAddress()));
            menu->addSeparator();
            menu->addAction(QStringLiteral("New"));
            out.push_back(std::move(menu));
        }
    }
    auto conversations = std::make_unique<QMenu>();
    conversations->addAction(QStringLiteral("Active communications"));
    for (CommunicationSession* session : all)
        conversations->addMenu(Utils::SectionHandler::menuTitle(session->getPeerAddress()));
    out.push_back(std::move(conversations));
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const int runs = std::max(1, argc > 1 ? QByteArray(argv[1]).toInt() : 30);
    LoggingSetup::applyLevels();
    QObject owner;
    TestSupport::DemoSignIn demo = TestSupport::signInToDemoService(&owner, QStringLiteral("alice@demo.tavo"));
    if (!demo.session) {
        std::printf("no session: nothing measured\n");
        return 1;
    }
    Vyx::Controllers::CommsSessionController* controller = demo.session->commsSessionController();
    // 20 windows' sessions and one more, calls to numbers of the demo world.
    for (int i = 0; controller->commsList().size() < Windows + 1 && i < 100; ++i) {
        controller->createCall(QStringLiteral("sip:555%1@demo.tavo").arg(1000 + i), false);
        demo.service->scheduler()->runUntilIdle();
    }
    QList<CommunicationSession*> all = controller->commsList();
    if (all.size() < Windows + 1) {
        std::printf("only %d sessions: nothing measured\n", int(all.size()));
        return 1;
    }
    all = all.mid(0, Windows + 1);
    const QList<CommunicationSession*> windows = all.mid(0, Windows);
    CommunicationSession* extra = all.last();
    Utils::CommunicationsWindowManager manager(nullptr, demo.session->contactsManager(), nullptr,
                                               Utils::WindowContext());

    std::vector<qint64> created;
    std::vector<qint64> removed;
    std::vector<qint64> rebuilt;
    std::vector<qint64> direct;
    int updatedOnCreate = 0;
    int updatedOnRemove = 0;
    for (int run = 0; run < runs; ++run) {
        HandlerMenus sections;
        rebuilt.push_back(timeNs([&] { buildHandlers(sections, windows, controller, &manager); }));
        std::vector<std::unique_ptr<QMenu>> plain;
        direct.push_back(timeNs([&] { buildDirect(plain, windows, all); }));
        // The extra session goes, then comes again; each in the signal's pass.
        removed.push_back(timeNs([&] {
            emit controller->sessionRemoved(extra);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }));
        updatedOnRemove = 0;
        for (Utils::TransferConferenceHandler* handler : sections.handlers)
            updatedOnRemove += handler->entry(extra) ? 0 : 1;
        created.push_back(timeNs([&] { emit controller->sessionCreated(extra, false); }));
        updatedOnCreate = 0;
        for (Utils::TransferConferenceHandler* handler : sections.handlers)
            updatedOnCreate += handler->entry(extra) ? 1 : 0;
        plain.clear();
        sections.menus.clear();
        sections.conversations.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    const double d = median(direct) / 1000.0;
    const double c = median(created) / 1000.0;
    const double r = median(removed) / 1000.0;
    const double b = median(rebuilt) / 1000.0;
    std::printf("%d communications windows (Transfer To and Conference With each, %d menus) and Active "
                "communications, median of %d runs\n",
                Windows, Windows * 2, runs);
    std::printf("  the same menus built directly:   %9.1f us\n", d);
    std::printf("  one session created:             %9.1f us, ratio %.2f (at most 2); %d of %d menus updated "
                "in the signal's pass\n",
                c, d > 0 ? c / d : 0.0, updatedOnCreate, Windows * 2);
    std::printf("  one session removed:             %9.1f us, ratio %.2f (at most 2); %d of %d menus updated "
                "in the signal's pass\n",
                r, d > 0 ? r / d : 0.0, updatedOnRemove, Windows * 2);
    std::printf("  full rebuild by the handlers:    %9.1f us, ratio %.2f (at most 2)\n", b, d > 0 ? b / d : 0.0);
    return 0;
}
