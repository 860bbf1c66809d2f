#pragma once

#include <Vyx/Backend/Channel.h>
#include <Vyx/Data/FTAdapter.h>
#include <Vyx/Models/FTModel.h>

#include <QFile>
#include <QHash>
#include <QPointer>

#include <functional>
#include <memory>

namespace Vyx {
namespace Controllers {

// The client side of the area "files": the file transfers of the session,
// one file-transfer model per party. An offered file waits for the user's
// answer; accepted, its bytes are written into the folder the user chose
// (under "<name>.tavo-part" until the last byte is there, then under its
// name, made unique in that folder). Every file is made new: nothing in the
// folder, not even a link to elsewhere, is written through or replaced.
// Partial files that a killed run left behind are removed when a receive
// into their folder starts, and from the downloads folder when the session
// opens.
class FileTransferController : public Backend::AreaController
{
    Q_OBJECT

public:
    // Asks the user where an accepted file goes; `done` gets the folder, or
    // an empty text when the user gave none (the transfer is declined).
    using FolderChooser = std::function<void(Data::FTAdapter* transfer, std::function<void(QString)> done)>;

    explicit FileTransferController(QObject* parent = nullptr);
    ~FileTransferController() override;

    // The model of one party's transfers (made on first use).
    Models::FTModel* getCreateFTModel(const QString& peer);
    // Offers a file; the transfer shows in the party's model once the
    // service has taken it. False (and the reason) when it cannot be sent.
    bool sendFile(const QString& peer, const QString& path, QString* reason = nullptr);
    void accept(Data::FTAdapter* transfer, const QString& folder);
    void decline(Data::FTAdapter* transfer);

    void setFolderChooser(FolderChooser chooser) { m_Chooser = std::move(chooser); }
    // Where the server configuration's list of forbidden file types
    // (value 178, as text) is read from; without it every type is accepted.
    using ForbiddenTypesSource = std::function<QString()>;
    void setForbiddenTypesSource(ForbiddenTypesSource source) { m_ForbiddenTypes = std::move(source); }
    // Whether the file may be offered: its type is not one of value 178.
    bool isAcceptedFile(const QString& path) const;
    // The folder used without a chooser: the downloads folder.
    static QString defaultFolder();
    // What an offered name becomes before it is used: its last path part,
    // without control, format (bidirectional and the like) or line
    // characters; never empty, ".", ".." or hidden; at most 255 bytes of
    // UTF-8, cut at a character's end before its extension.
    static QString safeFileName(const QString& suggested);
    // The name of the `number`th try at a free name: `name` itself for 0,
    // else "base (number).ext", its base cut to keep within 255 bytes.
    static QString numberedName(const QString& name, int number);
    // The partial file's name while `name` comes in (also within 255 bytes).
    static QString partialName(const QString& name);
    // Removes the partial files in `folder` that no receive holds any more
    // (left by a run that was killed); returns how many went.
    int removeStalePartials(const QString& folder);

    void handleEvent(const Backend::Event& event) override;

signals:
    void incomingTransfer(Vyx::Data::FTAdapter* transfer);
    // An offer the service refused (the peer cannot receive files, ...).
    void transferFailed(const QString& peer, const QString& fileName, const QString& reason);

private:
    struct Receiving
    {
        std::shared_ptr<QFile> file;
        QString folder;
        QString name;
        // The number of the name the file was begun under.
        int number = 0;
    };
    static QString key(const QString& peer);
    ForbiddenTypesSource m_ForbiddenTypes;
    void answer(Data::FTAdapter* transfer, bool accept);
    // Ends a receive: placed when complete and sound; else its partial file
    // goes, and it fails (complete but unsound, or `broken` on the way) or
    // is cancelled.
    void finishReceiving(Data::FTAdapter* transfer, bool complete, const QString& error = QString(),
                         bool broken = false);
    // Gives the complete partial file its name; empty when it cannot.
    static QString place(const Receiving& receiving, QString* error);
    static bool isOver(const Data::FTAdapter* transfer);

    QHash<QString, Models::FTModel*> m_Models;
    QHash<QString, QPointer<Data::FTAdapter>> m_Transfers;
    QHash<QString, Receiving> m_Receiving;
    FolderChooser m_Chooser;
};

} // namespace Controllers
} // namespace Vyx
