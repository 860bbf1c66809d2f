/*
 * A QML pop-up view for the contact under the pointer. setUp makes it a tool-tip window that sizes
 * itself to its root item and hides when its timer fires. activate() must run first: it hands the
 * document the factory's presence helper and loads it. After that, setting the contact, timeline
 * entry or extended flag refits the window to the new contents, and setContact restarts the hide
 * timer.
 */
#include "libqml/components/mainwindow/contact_mouse_over.h"

#include "Providers/Factory/factory.h"
#include "Utils/presence_helper.h"
#include "libqml/style/qml_style.h"

#include <Hyl/Core/Logging/Log.h>
#include <Vyx/Sessions/SessionManagerBase.h>

#include <QQmlContext>
#include <QQuickItem>
#include <QtMath>

namespace QML {

ContactMouseOver::ContactMouseOver(Providers::Factory* factory, Style* theme, QWidget* parent, ViewTimer* hideTimer)
    : View(theme, parent)
    , m_Factory(factory)
{
    setUp(hideTimer);
}

void ContactMouseOver::setUp(ViewTimer* hideTimer)
{
    setObjectName(QStringLiteral("ContactMouseOver"));
    setResizeMode(QQuickWidget::SizeViewToRootObject);
    setWindowFlags(Qt::ToolTip);
    // An injected timer or a single-shot default is reparented to the view, so the view owns and
    // deletes it either way.
    m_HideTimer = hideTimer ? hideTimer : new SingleShotViewTimer(this);
    m_HideTimer->setParent(this);
    CONNECT4(m_HideTimer, &ViewTimer::timeout, this, &QWidget::hide);
}

bool ContactMouseOver::activate()
{
    if (!m_Factory) {
        LOG_ERROR() << "m_Factory"
                    << " "
                    << "failed. Returning from failed assertion with return value";
        return false;
    }
    // Set before loading, so the document can use presenceHelper from its first binding.
    context()->setContextProperty(QStringLiteral("presenceHelper"), m_Factory->getPresenceHelper());
    return load(QUrl(QStringLiteral("qrc:/windows/MainWindow/ContactMouseOver.qml")));
}

void ContactMouseOver::setContact(QObject* contact)
{
    // The same contact again is not announced and does not refit, but it still restarts the hide
    // timer below.
    if (contact != m_Contact.data()) {
        m_Contact = contact;
        emit contactChanged();
        fitToContents();
    }
    m_HideTimer->start(HideAfterMs);
}

void ContactMouseOver::setTimelineEntry(QObject* entry)
{
    if (entry == m_TimelineEntry.data())
        return;
    m_TimelineEntry = entry;
    emit timelineEntryChanged();
    fitToContents();
}

void ContactMouseOver::setExtended(bool extended)
{
    if (extended == m_Extended)
        return;
    m_Extended = extended;
    emit extendedChanged();
    fitToContents();
}

// The affiliation changes only text, so the window is not refitted.
void ContactMouseOver::setAffiliation(int affiliation)
{
    if (affiliation == m_Affiliation)
        return;
    m_Affiliation = affiliation;
    emit affiliationChanged();
}

// Rounded up, so a root of 120.4 x 80.2 gives a 121 x 81 window. Before a document has loaded
// there is no root, and nothing happens.
void ContactMouseOver::fitToContents()
{
    if (QQuickItem* root = rootObject())
        resize(qCeil(root->width()), qCeil(root->height()));
}

} // namespace QML
