#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QVariantList>

namespace Vyx {
namespace Models {

// One link of the web button's list.
class WebButtonLink : public QObject
{
    Q_OBJECT

public:
    WebButtonLink(const QString& title, const QString& description, const QString& url, const QString& target,
                  QObject* parent);

    Q_INVOKABLE QString getTitle() const { return m_Title; }
    Q_INVOKABLE QString getDescription() const { return m_Description; }
    Q_INVOKABLE QString getUrl() const { return m_Url; }
    // "main" (inside the window when the address allows) or "outside".
    Q_INVOKABLE QString getTarget() const { return m_Target; }

private:
    QString m_Title;
    QString m_Description;
    QString m_Url;
    QString m_Target;
};

// One group of the web button's list: its name per language and its links.
class WebButtonGroup : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool expanded READ isExpanded WRITE setExpanded NOTIFY expandedChanged)

public:
    WebButtonGroup(const QVariantMap& names, QObject* parent);

    // The name in the active language, else in the default one, else any.
    Q_INVOKABLE QString getName(const QString& activeLang, const QString& defaultLang) const;
    Q_INVOKABLE int getLinkCount() const { return m_Links.size(); }
    bool isExpanded() const { return m_Expanded; }
    void setExpanded(bool expanded);

    QList<WebButtonLink*> links() const { return m_Links; }
    void addLink(WebButtonLink* link) { m_Links.append(link); }

signals:
    void expandedChanged();

private:
    QVariantMap m_Names;
    QList<WebButtonLink*> m_Links;
    bool m_Expanded = true;
};

// The web button's groups of links as one list: a row per group, followed
// by a row per link while the group is expanded. Role "type" (TypeGroup or
// TypeLink) and role "item" (the group or link object).
class WebButtonGroups : public QAbstractListModel
{
    Q_OBJECT

public:
    enum ItemType { TypeGroup = 0, TypeLink = 1 };
    Q_ENUM(ItemType)
    enum Roles { TypeRole = Qt::UserRole + 1, ItemRole };

    explicit WebButtonGroups(QObject* parent = nullptr);

    // Replaces the content with groups as the web-links area reports them:
    // {name: {lang: text}, links: [{title, description, url, target}]}.
    void setGroups(const QVariantList& groups);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    struct Row
    {
        ItemType type;
        QObject* item;
    };
    QList<Row> rowsOf() const;
    void onExpandedChanged();

    QList<WebButtonGroup*> m_Groups;
    QList<Row> m_Rows;
};

} // namespace Models
} // namespace Vyx
