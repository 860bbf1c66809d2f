#pragma once

#include <QPointer>
#include <QQuickImageProvider>
#include <QString>

namespace BrevClient {
class ApplicationIcons;
}

namespace QML {

// Serves "image://previews/<kind>/<number>[/anything]": the pictures of the
// displays a share can show. The id comes from documents that build it from
// the names and numbers of windows and applications on this desktop, so it is
// read with care: anything malformed gives an empty image and a log line.
class ScrapePreviewProvider : public QQuickImageProvider
{
public:
    // The largest side a caller may ask a preview to be scaled to: larger
    // requests are refused rather than allocating a huge picture.
    static constexpr int MaxRequestedSide = 4096;

    // A preview id taken apart: the kind ("windows", "applications",
    // "displays", "appicons", "sharepreview") and the decimal number.
    struct Id
    {
        QString kind;
        quint64 number = 0;
        bool valid = false;
    };

    // webCollaboration: the share of the session (may be null); its
    // "applicationIcons" serve "appicons", its sharePreview()
    // "sharepreview".
    explicit ScrapePreviewProvider(QObject* webCollaboration);

    static Id parseId(const QString& id);

    QImage requestImage(const QString& id, QSize* size, const QSize& requestedSize) override;

private:
    QImage imageFor(const Id& id) const;

    QPointer<QObject> m_WebCollaboration;
    QPointer<BrevClient::ApplicationIcons> m_Icons;
};

} // namespace QML
