#pragma once

#include "libqml/window/qml_window.h"

#include <QPointer>

class QAbstractItemModel;

namespace QML {

// The small always-on-top window "New Add-ins": the add-ins that asked to
// connect through the local API and wait for the user's decision, each with
// Enable and Disable. It shows (and comes forward) whenever the list holds a
// row and hides when the list is empty; it deletes itself when closed. The
// list belongs to the add-in controller.
class ConnectorNotification : public Window
{
    Q_OBJECT
    Q_PROPERTY(QAbstractItemModel* addinsModel READ addinsModel CONSTANT)

public:
    ConnectorNotification(QAbstractItemModel* model, Utils::WindowOwner parent);
    ~ConnectorNotification() override;

    QAbstractItemModel* addinsModel() const { return m_Model.data(); }

    QSize minimumWindowSize() const override;
    QSize maximumWindowSize() const override;

    static const char* const Document;

public slots:
    // Shows or hides the window by the number of rows.
    void onModelChanged();

protected:
    void changeEvent(QEvent* event) override;

private:
    void setTitle();

    QPointer<QAbstractItemModel> m_Model;
};

} // namespace QML
