#pragma once

#include <QObject>
#include <QString>

namespace QML {

// The switches of the server configuration that documents read, as constant
// properties: documents take them once and never see them change. The
// object that fills them lives for one signed-in session. Documents name the
// transfer types as ConfigXML.NoCT, ConfigXML.BlindCT and so on.
class ConfigXML : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool playingFileIntoCall READ playingFileIntoCall CONSTANT)
    Q_PROPERTY(int callTransferType READ callTransferType CONSTANT)
    Q_PROPERTY(bool offlineMsgIndicatorEnabled READ offlineMsgIndicatorEnabled CONSTANT)
    Q_PROPERTY(bool conferenceBridgeAutoDetect READ conferenceBridgeAutoDetect CONSTANT)
    Q_PROPERTY(bool roomsUseZELT READ roomsUseZELT CONSTANT)
    Q_PROPERTY(bool conferenceModeratorControls READ conferenceModeratorControls CONSTANT)
    Q_PROPERTY(bool presenceEnabled READ presenceEnabled CONSTANT)
    Q_PROPERTY(bool locationEnabled READ locationEnabled CONSTANT)
    Q_PROPERTY(bool projectRoomsEnabled READ projectRoomsEnabled CONSTANT)
    Q_PROPERTY(bool voiceMailEnabled READ voiceMailEnabled CONSTANT)
    Q_PROPERTY(bool visualVoiceMailEnabled READ visualVoiceMailEnabled CONSTANT)
    Q_PROPERTY(bool bannerEnabled READ bannerEnabled CONSTANT)
    Q_PROPERTY(QString bannerUrl READ bannerUrl CONSTANT)
    Q_PROPERTY(int bannerHeight READ bannerHeight CONSTANT)

public:
    enum CallTransferType { NoCT = 0, TalkFirstCT = 1, BlindCT = 2, FullCT = 3 };
    Q_ENUM(CallTransferType)

    using QObject::QObject;

    virtual bool playingFileIntoCall() const = 0;
    virtual bool offlineMsgIndicatorEnabled() const = 0;
    virtual bool conferenceBridgeAutoDetect() const = 0;
    virtual bool roomsUseZELT() const = 0;
    virtual bool conferenceModeratorControls() const = 0;
    // One of CallTransferType.
    virtual int callTransferType() const = 0;
    virtual bool presenceEnabled() const = 0;
    virtual bool locationEnabled() const = 0;
    virtual bool projectRoomsEnabled() const = 0;
    virtual bool voiceMailEnabled() const = 0;
    virtual bool visualVoiceMailEnabled() const = 0;
    virtual bool bannerEnabled() const = 0;
    virtual QString bannerUrl() const = 0;
    virtual int bannerHeight() const = 0;
};

} // namespace QML
