#pragma once

#include "libqml/window/qml_view.h"

#include <QPointer>

namespace Providers {
class Factory;
}

namespace QML {

class Style;

// The small frameless pop-up beside the pointer resting on a contact, a
// history entry or a conference participant ("ContactMouseOver.qml"): the
// contact's presence, name, location and status text, a history entry's
// time and kind, a chat-room participant's role, and with `isExtended` the
// IM address and the presence of each signed-in device. It hides itself
// 5 s after it was last given a contact. It owns neither the contact nor
// the entry.
class ContactMouseOver : public View
{
    Q_OBJECT
    Q_PROPERTY(QObject* contact READ contact WRITE setContact NOTIFY contactChanged)
    Q_PROPERTY(QObject* timelineEntry READ timelineEntry WRITE setTimelineEntry NOTIFY timelineEntryChanged)
    Q_PROPERTY(int affiliation READ affiliation WRITE setAffiliation NOTIFY affiliationChanged)
    Q_PROPERTY(bool isExtended READ isExtended NOTIFY extendedChanged)

public:
    // How long the pop-up stays after the last contact it was given.
    static constexpr int HideAfterMs = 5000;

    // With the theme of the window that shows it; `hideTimer` (taken over;
    // null: a real one) hides the pop-up.
    ContactMouseOver(Providers::Factory* factory, Style* theme, QWidget* parent, ViewTimer* hideTimer = nullptr);

    // Loads the document with the factory's presence helper; false (logged)
    // without a factory.
    bool activate();

    QObject* contact() const { return m_Contact.data(); }
    QObject* timelineEntry() const { return m_TimelineEntry.data(); }
    int affiliation() const { return m_Affiliation; }
    bool isExtended() const { return m_Extended; }

    // A new contact is announced and sizes the pop-up; every call (the same
    // contact too) starts the 5 s anew.
    void setContact(QObject* contact);
    void setTimelineEntry(QObject* entry);
    void setExtended(bool extended);
    ViewTimer* hideTimer() const { return m_HideTimer; }

public slots:
    void setAffiliation(int affiliation);

signals:
    void contactChanged();
    void timelineEntryChanged();
    void affiliationChanged();
    void extendedChanged();

private:
    void setUp(ViewTimer* hideTimer);
    void fitToContents();

    QPointer<QObject> m_Contact;
    QPointer<QObject> m_TimelineEntry;
    QPointer<Providers::Factory> m_Factory;
    int m_Affiliation = 0;
    bool m_Extended = false;
    ViewTimer* m_HideTimer = nullptr;
};

} // namespace QML
