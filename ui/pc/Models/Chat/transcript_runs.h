#pragma once

#include <Vyx/Data/FTAdapter.h>
#include <Vyx/Data/Message.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QString>

namespace Vyx {
namespace Models {
class SmileysPtr;
}
} // namespace Vyx

namespace Models {
namespace Chat {

// The chat transcript's blocks as they follow one another: a block of a new
// day starts with the date line, and a block that starts a writer's run with
// the run's header (the writer's name and the time). Keeps who wrote last
// and when. Its texts are the transcript's (they translate with the message
// model's).
class TranscriptRuns
{
    Q_DECLARE_TR_FUNCTIONS(Models::Chat::MessageModel)

public:
    // The longest part of a message's text that the page shows.
    static constexpr int MaxShownLength = 4000;

    // The transcript starts again: the next block starts a day and a run.
    void restart();
    // A message's block, its writer going by `name` where the message starts
    // a run; its text in links (`linksOn`) and `smileys` (may be null).
    QString messageBlock(const Vyx::Data::Message::Data& message, const QString& name, bool linksOn,
                         Vyx::Models::SmileysPtr* smileys);
    // What comes before a file transfer's block: the date line of a new day,
    // the header (the party going by `name`) of a new run.
    QString transferLead(Vyx::Data::FTAdapter* ft, const QString& name);

private:
    QString m_LastSender;
    QDateTime m_LastTime;
};

} // namespace Chat
} // namespace Models
