#pragma once

#include <Vyx/Data/FTAdapter.h>

#include <QCoreApplication>
#include <QString>

#include <functional>

namespace Vyx::Configuration {
class Config;
}

namespace Models {
namespace Chat {

// A file transfer in the chat transcript: the block first drawn for it, the
// inside of that block as the transfer's state moves on, and the received
// file opened from it. Its texts are the transcript's (they translate with
// the message model's).
class FileTransferBlocks
{
    Q_DECLARE_TR_FUNCTIONS(Models::Chat::MessageModel)

public:
    // The client's configuration as the transfers' size limits read it, at
    // the time they are drawn (null, or an empty lookup: none).
    using ConfigLookup = std::function<const Vyx::Configuration::Config*()>;

    explicit FileTransferBlocks(ConfigLookup config);

    // Whether the transfer may still change (null: no).
    static bool isUnderway(const Vyx::Data::FTAdapter* ft);

    // The transfer's block (name, bar and status in the block's frame), or
    // empty when its state shows none. An outgoing file over the size limit
    // that still waits is cancelled here, without a word to the peer.
    QString block(Vyx::Data::FTAdapter* ft) const;
    // The inside of the block after the transfer moved to `state`; false
    // when that move changes nothing the page shows.
    bool update(Vyx::Data::FTAdapter* ft, Vyx::Data::FTAdapter::State state, QString* inner) const;
    // The inside of the block of a file that is no longer where it was.
    static QString missingFileInner(Vyx::Data::FTAdapter* ft);

    // The received file, or the folder that holds it, opened on the
    // desktop; false when the file is not there.
    static bool openFile(Vyx::Data::FTAdapter* ft);
    static bool showInFolder(Vyx::Data::FTAdapter* ft);

    // The line for a file that could not be offered: the party by name (the
    // address when it has none), the reason and what to do about it.
    static QString notSentText(const QString& party, const QString& address, const QString& fileName,
                               const QString& reason);

private:
    // The status line of the states whose text does not depend on how the
    // block was first drawn (`known` false for the others).
    static QString finalStatus(Vyx::Data::FTAdapter* ft, bool* known);
    static QString runningStatus(Vyx::Data::FTAdapter* ft);
    // "File Size ... too large" for a transfer over its direction's limit,
    // else empty (an incoming one only when valid, an outgoing one too with
    // `outgoingOnlyIfValid`).
    QString tooLargeStatus(Vyx::Data::FTAdapter* ft, bool outgoingOnlyIfValid) const;
    const Vyx::Configuration::Config* config() const;

    ConfigLookup m_Config;
};

} // namespace Chat
} // namespace Models
