#pragma once

#include <Vyx/Backend/Channel.h>

#include <QAbstractListModel>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>

namespace Vyx {
namespace Sessions {
class SessionManagerBase;
}
namespace Services {

// One presence rule: in presence state `state` (0 available, 2 busy, 4 away,
// 5 offline) a call to the user takes `action` (0 ring, 1 forward to
// `param`, 2 silent alert: voice mail, 3 do not disturb).
class PresenceRule : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int state READ state CONSTANT)
    Q_PROPERTY(int action READ action WRITE setAction NOTIFY changed)
    Q_PROPERTY(QString param READ param WRITE setParam NOTIFY changed)

public:
    PresenceRule(int state, int action, const QString& param, QObject* parent);

    int state() const { return m_State; }
    int action() const { return m_Action; }
    // Actions outside 0 to 3 are not taken.
    void setAction(int action);
    QString param() const { return m_Param; }
    // At most MaxParamLength characters are kept.
    void setParam(const QString& param);

    // A forwarding rule needs a number of the number expression.
    bool isValid() const;
    // Back to the values last loaded or saved.
    void rollback();
    // The present values become the ones rollback() returns to.
    void commit();

    static constexpr int MaxParamLength = 80;
    // The number field's expression: "sip:", "sips:" or "tel:" addresses,
    // or digits, '*', '#' and '-' with '+' signs.
    static bool isNumber(const QString& text);

signals:
    void changed();

private:
    int m_State;
    int m_Action;
    QString m_Param;
    int m_SavedAction;
    QString m_SavedParam;
};

// The rules as a list model, one row per state (role "presence_rule": the
// PresenceRule).
class PresenceRulesData : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Roles { RuleRole = Qt::UserRole + 1 };

    explicit PresenceRulesData(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Replaces the rules by a document's (records {state, action, param});
    // records with unknown states or actions, or of other types, are left
    // out; a forwarding number is cut to 80 characters.
    void setRules(const QVariantList& rules);
    // The rules as the service takes them.
    QVariantList rules() const;
    PresenceRule* rule(int row) const;
    // The rules are there and each forwarding rule has a number.
    Q_INVOKABLE bool hasActions() const;
    // The rule at `index` returns to its last saved values when it is not
    // valid (a forwarding rule without a usable number).
    Q_INVOKABLE void rollbackInvalidData(int index);
    void commit();

    // The presence state shown for a rule state (0 available 10, 2 busy 17,
    // 4 away 5, 5 offline 2; 0 for anything else).
    static int PresenceStateToIMPState(int state);

signals:
    void rulesChanged();

private:
    QList<PresenceRule*> m_Rules;
};

// The client of the area "presence-rules": loads and saves the account's
// rules and says how far it is (transactionState).
class PresenceRulesHandler : public Backend::AreaController
{
    Q_OBJECT
    Q_PROPERTY(int transactionState READ transactionState NOTIFY transactionStateChanged)
    Q_PROPERTY(bool xmppConnected READ isXmppConnected NOTIFY xmppConnectedChanged)
    Q_PROPERTY(QObject* model READ model CONSTANT)

public:
    enum TransactionState {
        None = 0,
        Fetching = 1,
        Saved = 2,
        Saving = 3,
        ErrorSaving = 4,
        ErrorFetching = 5,
        Fetched = 6,
    };
    Q_ENUM(TransactionState)

    // Joins the session's channel (taking the area from an earlier handler).
    PresenceRulesHandler(const Sessions::SessionManagerBase* session, QObject* parent);
    ~PresenceRulesHandler() override;

    int transactionState() const { return m_State; }
    void setTransactionState(int state);
    bool isXmppConnected() const;
    QObject* model() const { return m_Model; }
    PresenceRulesData* rulesModel() const { return m_Model; }
    // The text of the last failure (the service's, or why the document was refused).
    QString lastError() const { return m_LastError; }

    void handleEvent(const Backend::Event& event) override;

public slots:
    void requestPresenceRules();
    // Saves the model's rules.
    void setPresenceRules();

signals:
    void transactionStateChanged();
    void xmppConnectedChanged();

private:
    QPointer<const Sessions::SessionManagerBase> m_Session;
    PresenceRulesData* m_Model;
    int m_State = None;
    QString m_LastError;
};

} // namespace Services
} // namespace Vyx
