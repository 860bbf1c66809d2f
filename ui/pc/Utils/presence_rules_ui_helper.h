#pragma once

#include <QObject>
#include <QString>

namespace Utils {

// The texts of the presence rules window: each action's name for the
// document, and the status line's text for a transaction state of the
// rules handler. Keeps no state.
class PresenceRulesUiHelper : public QObject
{
    Q_OBJECT

public:
    explicit PresenceRulesUiHelper(QObject* parent = nullptr);

    // 0 "No rules", 1 "Forward to", 2 "Silent Alert Mode"; empty otherwise.
    Q_INVOKABLE QString getTextForPresnceRulesAction(int action) const;
    // Only forwarding (1) takes a number.
    Q_INVOKABLE bool presnceRulesActionHasParam(int action) const;
    // The save error (4) and the load error (5); empty otherwise.
    QString getStatusText(int transactionState) const;
};

} // namespace Utils
