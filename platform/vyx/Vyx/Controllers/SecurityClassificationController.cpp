/*
 * Keeps the account's call and chat classes and its subscription flag in step with a
 * configuration, and copies the call classes into a string list model for menus; reload signals
 * only when something changed.
 */
#include "SecurityClassificationController.h"

#include <Vyx/Backend/Vocabulary/Calls.h>
#include <Vyx/Configuration/Config.h>

#include <QStringListModel>

namespace CallsWords = Vyx::Backend::Vocabulary::Calls;

namespace Vyx {
namespace Controllers {

SecurityClassificationController::SecurityClassificationController(const Configuration::Config* configuration,
                                                                   QObject* parent)
    : QObject(parent)
    , m_CallModel(new QStringListModel(this))
{
    reload(configuration);
}

void SecurityClassificationController::reload(const Configuration::Config* configuration)
{
    // A null configuration reads as not subscribed, with no classes.
    const bool subscribed = configuration && configuration->isSet(CallsWords::ClassificationSubscribedValue);
    const QStringList call
        = configuration ? CallsWords::classesOf(configuration->getString(CallsWords::CallClassesValue)) : QStringList();
    const QStringList chat
        = configuration ? CallsWords::classesOf(configuration->getString(CallsWords::ChatClassesValue)) : QStringList();
    if (subscribed == m_Subscribed && call == m_CallClasses && chat == m_ChatClasses)
        return;
    m_Subscribed = subscribed;
    m_ChatClasses = chat;
    // The model is reset only when the call classes change, so the menus keep their rows when only
    // the chat classes or the subscription changed.
    if (call != m_CallClasses) {
        m_CallClasses = call;
        m_CallModel->setStringList(call);
    }
    emit classificationsChanged();
}

} // namespace Controllers
} // namespace Vyx
