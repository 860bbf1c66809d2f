#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickImageProvider>
#include <QVariant>

namespace Vyx {
namespace Models {
class Timeline;
}
namespace Sessions {
class MessageWaiting;
}
} // namespace Vyx

namespace QML {
class Style;
}

namespace Utils {

// The badge of the history view button: the count (new communications plus
// waiting voice messages, `badgeCount` for QML) and its triangular pictures
// in the theme's colours ("image://badge/infoBadge" and
// "image://badge/infoBadgeActive").
//
// The QML engine owns an image provider once it is added to it: the main
// window gives its engine the handler and keeps only a guarded pointer.
class BadgeHandler : public QObject, public QQuickImageProvider
{
    Q_OBJECT
    Q_PROPERTY(int badgeCount READ badgeCount NOTIFY badgeCountChanged)

public:
    // messageSource: the session's waiting voice and video messages, or
    // null. The pictures take the colours of `theme`, the theme of the
    // window that makes it (null: red).
    BadgeHandler(QML::Style* theme, Vyx::Models::Timeline* timeline, Vyx::Sessions::MessageWaiting* messageSource,
                 QQuickImageProvider::ImageType type, QObject* parent);
    ~BadgeHandler() override;

    int badgeCount() const { return m_NewComms + m_WaitingMessages; }

    QPixmap requestPixmap(const QString& id, QSize* size, const QSize& requestedSize) override;

signals:
    void badgeCountChanged();

public slots:
    void communicationCountChanged();
    void onMessages(QVariant voice, QVariant video);

private:
    QColor themeColor(const QString& name) const;

    QPointer<QML::Style> m_Theme;
    int m_NewComms = 0;
    int m_WaitingMessages = 0;
};

} // namespace Utils
