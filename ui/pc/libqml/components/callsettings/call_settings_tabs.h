#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

namespace QML {

class CallSettings;

// One tab of the call-settings window: its title and the kind of page it
// shows.
class CallSettingsTabDetail : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString tabTitle READ tabTitle WRITE setTabTitle)
    Q_PROPERTY(TabType tabType READ tabType WRITE setTabType)

public:
    enum TabType {
        Invalid = -1,
        OrvantaAnywhereTab = 0,
        RemoteOfficeTab = 1,
        CallForwardingTab = 2,
        DoNotDisturbTab = 3,
        HideNumberTab = 4,
        SimultaneousRingTab = 5,
    };
    Q_ENUM(TabType)

    CallSettingsTabDetail();
    explicit CallSettingsTabDetail(CallSettings* window);

    QString tabTitle() const { return m_Title; }
    void setTabTitle(const QString& title);
    TabType tabType() const { return m_Type; }
    void setTabType(TabType type);

private:
    QPointer<CallSettings> m_Window;
    QString m_Title;
    TabType m_Type = OrvantaAnywhereTab;
};

// The tabs of the call-settings window in their order. Owns its records.
class CallSettingsTabDetailList : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Roles { TabTitleRole = Qt::UserRole + 1, TabTypeRole, CallSettingsTabObjectRole };

    explicit CallSettingsTabDetailList(QObject* parent = nullptr);
    ~CallSettingsTabDetailList() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    bool removeRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;

    // Appends a record; the list owns it from now on.
    void appendTab(CallSettingsTabDetail* tab);
    // Inserts a record before the row (clamped to the list); the list owns it.
    void insertTab(int row, CallSettingsTabDetail* tab);
    // Gives the row's tab another title.
    void setTabTitleAt(int row, const QString& title);
    // The first row of a tab type, -1 when there is none.
    int rowOfTabType(CallSettingsTabDetail::TabType type) const;
    CallSettingsTabDetail* tabAt(int row) const { return m_Tabs.value(row); }

private:
    QList<CallSettingsTabDetail*> m_Tabs;
};

} // namespace QML
