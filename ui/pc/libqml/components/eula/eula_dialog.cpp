#include "libqml/components/eula/eula_dialog.h"

#include "libqml/window/qml_view.h"

#include <Hyl/Core/Logging/Log.h>
#include <Vyx/Settings.h>

#include <QCoreApplication>
#include <QQmlContext>
#include <QQuickItem>

namespace QML {

EulaDialog* EulaDialog::s_Instance = nullptr;

EulaDialog::EulaDialog(Utils::WindowOwner parent)
    : Window(false, parent)
{
    setObjectName(QStringLiteral("EulaDialog"));
    view()->rootContext()->setContextProperty(QStringLiteral("eulaDialog"), this);
    if (loadQML(QStringLiteral("qrc:/windows/Eula/EulaPage.qml"))) {
        QQuickItem* root = view()->rootObject();
        // By signature: the document's root signals are known by name only.
        CONNECT4(root, SIGNAL(closeClicked()), this, SLOT(onCloseClicked()));
        CONNECT4(root, SIGNAL(closeClicked()), this, SLOT(close()));
        CONNECT4(root, SIGNAL(licenceAccepted()), this, SLOT(onLicenceAccepted()));
        CONNECT4(root, SIGNAL(licenceAccepted()), this, SLOT(close()));
    } else {
        LOG_ERROR() << "The agreement document did not load";
    }
}

EulaDialog::~EulaDialog()
{
    if (s_Instance == this)
        s_Instance = nullptr;
}

EulaDialog* EulaDialog::instance(const Utils::WindowContext& context)
{
    if (!s_Instance) {
        s_Instance = new EulaDialog(context);
        s_Instance->setWindowTitle2(tr("End User License Agreement"));
    }
    return s_Instance;
}

namespace {

// Only a real "true" counts: a damaged value asks again rather than
// taking an agreement the user never gave.
bool isTrue(const QVariant& value)
{
    if (value.type() == QVariant::Bool)
        return value.toBool();
    return value.toString().trimmed().compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
}

} // namespace

bool EulaDialog::isAgreementNeeded()
{
    if (!isTrue(Vyx::Settings(Vyx::Settings::Defaults).value(QStringLiteral("defaults/eula_required"), false)))
        return false;
    return !isTrue(Vyx::Settings(Vyx::Settings::Application).value(QStringLiteral("eulaAccepted"), false));
}

QString EulaDialog::productName() const
{
    return QCoreApplication::applicationName();
}

bool EulaDialog::canClose()
{
    // The answer is given once, however often the window is asked to close.
    if (!m_Reported) {
        m_Reported = true;
        emit licenceAccepted(m_Accepted);
    }
    return true;
}

QSize EulaDialog::minimumWindowSize() const
{
    return QSize(625, 450);
}

void EulaDialog::onCloseClicked()
{
    m_Accepted = false;
}

void EulaDialog::onLicenceAccepted()
{
    m_Accepted = true;
}

} // namespace QML
