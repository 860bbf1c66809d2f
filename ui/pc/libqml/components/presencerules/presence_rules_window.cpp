#include "libqml/components/presencerules/presence_rules_window.h"

#include "Providers/Factory/factory.h"
#include "Utils/presence_helper.h"
#include "Utils/presence_rules_ui_helper.h"
#include "libqml/style/qml_style.h"
#include "libqml/window/qml_view.h"

#include <Hyl/Core/Logging/Log.h>
#include <Vyx/Services/PresenceRulesHandler.h>
#include <Vyx/Sessions/SessionManagerBase.h>
#include <Vyx/Settings.h>

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QQmlContext>
#include <QSpacerItem>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace QML {

const char* const PresenceRulesWindow::Document = "qrc:/windows/PresenceRulesWindow/PresenceRulesDataContainer.qml";

PresenceRulesWindow::PresenceRulesWindow(Vyx::Services::PresenceRulesHandler* handler, Providers::Factory* factory,
                                         Utils::WindowOwner parent)
    : Window(false, parent)
    , m_PresenceRulesHandler(handler)
    , m_Factory(factory)
    , m_UiHelper(new Utils::PresenceRulesUiHelper(this))
{
    setAttribute(Qt::WA_DeleteOnClose);
    m_View = new View(theme(), this);
    if (m_PresenceRulesHandler)
        m_PresenceRulesHandler->setTransactionState(Vyx::Services::PresenceRulesHandler::None);

    // The form "PresenceRulesDialog".
    setWindowTitle(tr("Configure Presence"));
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("PresenceRulesDialog"));
    resize(420, 260);
    setMinimumSize(420, 260);
    setMaximumSize(420, 600);
    setWindowOpacity(1.0);
    m_VerticalLayout = new QVBoxLayout;
    m_VerticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    m_VerticalLayout->setSizeConstraint(QLayout::SetFixedSize);
    QMargins margins = m_VerticalLayout->contentsMargins();
    margins.setRight(20);
    m_VerticalLayout->setContentsMargins(margins);
    m_StatusText = new QLabel(this);
    m_StatusText->setObjectName(QStringLiteral("statusText"));
    m_StatusText->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_StatusText->setWordWrap(true);
    m_StatusText->setTextFormat(Qt::PlainText);
    m_VerticalLayout->addWidget(m_StatusText);
    m_HorizontalLayout2 = new QHBoxLayout;
    m_HorizontalLayout2->setObjectName(QStringLiteral("horizontalLayout_2"));
    QMargins buttonMargins = m_HorizontalLayout2->contentsMargins();
    buttonMargins.setTop(4);
    m_HorizontalLayout2->setContentsMargins(buttonMargins);
    m_HorizontalLayout2->addItem(new QSpacerItem(128, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    m_CancelButton = new QPushButton(this);
    m_CancelButton->setObjectName(QStringLiteral("cancelButton"));
    m_CancelButton->setEnabled(true);
    m_CancelButton->setAutoDefault(true);
    m_CancelButton->setDefault(true);
    m_HorizontalLayout2->addWidget(m_CancelButton);
    m_SaveButton = new QPushButton(this);
    m_SaveButton->setObjectName(QStringLiteral("saveButton"));
    m_HorizontalLayout2->addWidget(m_SaveButton);
    m_VerticalLayout->addLayout(m_HorizontalLayout2);
    retranslate();
    setResizable(false);

    // The rules' view, at the top.
    m_View->setObjectName(QStringLiteral("presenceRulesView"));
    m_View->setResizeMode(QQuickWidget::SizeRootObjectToView);
    m_View->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::MinimumExpanding);
    m_View->context()->setContextProperty(QStringLiteral("rootWindow"), this);
    m_View->setAcceptDrops(false);
    if (!m_View->load(QUrl(QLatin1String(Document))))
        LOG_ERROR() << "The presence rules document did not load: " << m_View->errorText();
    m_View->setFixedSize(400, 180);
    m_VerticalLayout->insertWidget(0, m_View);

    m_SaveButton->setEnabled(false);
    m_View->setFocus();

    // The theme's style sheet, on the widgets that take one.
    QString css = Vyx::Settings(Vyx::Settings::Theme).value(QStringLiteral("qml/presence_rules_dialog/css")).toString();
    if (Style* style = theme())
        style->applyTemplate(css);
    if (view())
        view()->setStyleSheet(css);
    m_StatusText->setStyleSheet(css);

    m_VerticalLayout->setSpacing(0);
    Window::setLayout(m_VerticalLayout);
    m_HorizontalLayout2->setSpacing(10);

    CONNECT4(m_CancelButton, &QPushButton::clicked, this, &QWidget::close);
    if (m_PresenceRulesHandler) {
        CONNECT4(m_SaveButton, &QPushButton::clicked, m_PresenceRulesHandler.data(),
                 &Vyx::Services::PresenceRulesHandler::setPresenceRules);
        CONNECT4(m_PresenceRulesHandler.data(), &Vyx::Services::PresenceRulesHandler::transactionStateChanged, this,
                 &PresenceRulesWindow::cbTransactionStateChanged);
    }
}

PresenceRulesWindow::~PresenceRulesWindow()
{
    // The document binds to this window: it goes first.
    delete m_View;
}

QObject* PresenceRulesWindow::presenceRulesHandler() const
{
    return m_PresenceRulesHandler.data();
}

QObject* PresenceRulesWindow::presenceRulesUiHelper() const
{
    return m_UiHelper;
}

void PresenceRulesWindow::retranslate()
{
    setWindowTitle(tr("Configure Presence"));
    m_CancelButton->setText(tr("Cancel"));
    m_SaveButton->setText(tr("OK"));
    if (m_PresenceRulesHandler)
        m_StatusText->setText(m_UiHelper->getStatusText(m_PresenceRulesHandler->transactionState()));
}

void PresenceRulesWindow::cbTransactionStateChanged()
{
    if (!m_PresenceRulesHandler)
        return;
    const int state = m_PresenceRulesHandler->transactionState();
    if (state == Vyx::Services::PresenceRulesHandler::Saved) {
        // Saving ends inside the handler's reply: the window goes from the event loop.
        QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
        return;
    }
    m_StatusText->setText(m_UiHelper->getStatusText(state));
}

QString PresenceRulesWindow::getPresenceStateAsString(int state)
{
    Utils::PresenceHelper* helper = m_Factory ? m_Factory->getPresenceHelper() : nullptr;
    if (!helper)
        return QString();
    return helper->availabilityText(Vyx::Services::PresenceRulesData::PresenceStateToIMPState(state));
}

void PresenceRulesWindow::setSaveEnabled(bool enabled)
{
    m_SaveButton->setEnabled(enabled);
}

void PresenceRulesWindow::wheelEvent(QWheelEvent* event)
{
    const QPoint delta = event->angleDelta();
    const bool vertical = qAbs(delta.y()) >= qAbs(delta.x());
    emit wheel(vertical ? delta.y() : delta.x(), vertical ? Qt::Vertical : Qt::Horizontal);
}

void PresenceRulesWindow::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    Window::changeEvent(event);
}

} // namespace QML
