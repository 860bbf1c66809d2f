#pragma once

#include <QColor>
#include <QMimeData>
#include <QPointer>
#include <QQuickItem>
#include <QUrl>

// The MIME data of a drag as documents see it (QML type MimeData, not
// creatable): text, HTML, the first URL, a colour, and the item the drag
// came from. Made as a copy of a drag's QMimeData for the length of one
// drop area signal.
class DeclarativeMimeData : public QMimeData
{
    Q_OBJECT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    Q_PROPERTY(QString html READ html WRITE setHtml NOTIFY htmlChanged)
    Q_PROPERTY(QUrl url READ url WRITE setUrl NOTIFY urlChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
    Q_PROPERTY(QQuickItem* source READ source WRITE setSource NOTIFY sourceChanged)

public:
    DeclarativeMimeData();
    // Copies every format of `other` (and its source when it is one of these).
    explicit DeclarativeMimeData(const QMimeData* other);
    ~DeclarativeMimeData() override;

    Q_INVOKABLE bool hasFormat(const QString& mimeType) const override { return QMimeData::hasFormat(mimeType); }

    QUrl url() const;
    void setUrl(const QUrl& url);
    QColor color() const;
    void setColor(const QColor& color);
    QQuickItem* source() const { return m_Source; }
    void setSource(QQuickItem* source);

signals:
    void textChanged();
    void htmlChanged();
    void urlChanged();
    void colorChanged();
    void sourceChanged();

private:
    QPointer<QQuickItem> m_Source;
};
