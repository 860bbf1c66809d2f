#pragma once

#include <QObject>
#include <QPointer>
#include <QStringList>

class QStringListModel;

namespace Vyx {
namespace Configuration {
class Config;
}
namespace Controllers {

// The security classes of the signed-in account, from its configuration:
// the classes a call may carry (as a list model for the class menus), those
// a chat may carry, and whether the account subscribes to the
// classification service. Made by the session manager when the session
// opens; it reads the configuration again on reload().
class SecurityClassificationController : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool subscribed READ isSubscribed NOTIFY classificationsChanged)
    Q_PROPERTY(QStringList callClassifications READ callClassifications NOTIFY classificationsChanged)
    Q_PROPERTY(QStringList chatClassifications READ chatClassifications NOTIFY classificationsChanged)

public:
    SecurityClassificationController(const Configuration::Config* configuration, QObject* parent = nullptr);

    // The call classes, one row each (display role).
    QStringListModel* getCallClassificationsModel() const { return m_CallModel; }
    QStringList callClassifications() const { return m_CallClasses; }
    QStringList chatClassifications() const { return m_ChatClasses; }
    bool isSubscribed() const { return m_Subscribed; }
    // A call shows its class bar when the account has call classes (without
    // the subscription the bar says the classes are unavailable); a chat
    // only with the subscription and chat classes.
    bool callClassificationsEnabled() const { return !m_CallClasses.isEmpty(); }
    bool chatClassificationsEnabled() const { return m_Subscribed && !m_ChatClasses.isEmpty(); }

    // Reads the configuration (again); a new one replaces the old.
    void reload(const Configuration::Config* configuration);

signals:
    void classificationsChanged();

private:
    QStringListModel* m_CallModel;
    QStringList m_CallClasses;
    QStringList m_ChatClasses;
    bool m_Subscribed = false;
};

} // namespace Controllers
} // namespace Vyx
