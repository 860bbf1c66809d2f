#pragma once

#include "libqml/window/qml_window.h"

#include <QAbstractItemModel>
#include <QPointer>

namespace QML {

// The session debug window: the session's links (SIP, DAPI, XMPP) with
// their state and host, each stopped or started by its button. It follows
// a model of the links (Vyx::Sessions::SubSessionsModel); a model that goes
// leaves the list empty.
class SessionDebugWindow : public Window
{
    Q_OBJECT
    Q_PROPERTY(QAbstractItemModel* sessionModel READ sessionModel NOTIFY modelChanged)

public:
    explicit SessionDebugWindow(Utils::WindowOwner parent);
    ~SessionDebugWindow() override;

    // Loads the document; false (logged) when it did not load.
    bool loadQml();

    QAbstractItemModel* sessionModel() const { return m_Model.data(); }

signals:
    void modelChanged(QAbstractItemModel* model);

public slots:
    void setModel(QAbstractItemModel* model);
    void setModel();

private:
    QPointer<QAbstractItemModel> m_Model;
};

} // namespace QML
