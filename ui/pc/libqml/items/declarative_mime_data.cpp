/*
 * Adds properties over QMimeData for QML: url is the first entry of the URL list, color reads the
 * colour format, and source is a guarded pointer that goes null when its item is destroyed. The
 * copy constructor duplicates the bytes of every format, and setUrl, setColor and setSource notify
 * only on a real change.
 */
#include "libqml/items/declarative_mime_data.h"

DeclarativeMimeData::DeclarativeMimeData() = default;

DeclarativeMimeData::DeclarativeMimeData(const QMimeData* other)
{
    if (!other)
        return;
    const QStringList formats = other->formats();
    for (const QString& format : formats)
        setData(format, other->data(format));
    if (auto* declarative = qobject_cast<const DeclarativeMimeData*>(other))
        m_Source = declarative->m_Source;
}

DeclarativeMimeData::~DeclarativeMimeData() = default;

QUrl DeclarativeMimeData::url() const
{
    if (!hasUrls())
        return QUrl();
    const QList<QUrl> list = urls();
    return list.isEmpty() ? QUrl() : list.first();
}

void DeclarativeMimeData::setUrl(const QUrl& url)
{
    if (this->url() == url)
        return;
    // Replaces the whole URL list with one entry; e.g. a list of three URLs set to a new url
    // becomes a list of one.
    setUrls({url});
    emit urlChanged();
}

QColor DeclarativeMimeData::color() const
{
    return hasColor() ? colorData().value<QColor>() : QColor();
}

void DeclarativeMimeData::setColor(const QColor& color)
{
    if (this->color() == color)
        return;
    setColorData(color);
    emit colorChanged();
}

void DeclarativeMimeData::setSource(QQuickItem* source)
{
    if (m_Source == source)
        return;
    m_Source = source;
    emit sourceChanged();
}
