#pragma once

#include "libqml/window/qml_window.h"

#include <QPointer>

class QHBoxLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;
class QWheelEvent;

namespace Vyx {
namespace Services {
class PresenceRulesHandler;
}
} // namespace Vyx
namespace Providers {
class Factory;
}
namespace Utils {
class PresenceRulesUiHelper;
}

namespace QML {

class View;

// The "Configure Presence" window: for each presence state the user picks
// what calls do (no rule, forward to a number, silent alert), in the view
// "PresenceRulesWindow/PresenceRulesDataContainer.qml" over the rules
// handler's model, above a status line and Cancel and OK. OK saves through
// the handler; once saved the window closes, a failure shows its text and
// keeps the window. Fixed size; deletes itself when closed.
class PresenceRulesWindow : public Window
{
    Q_OBJECT
    Q_PROPERTY(QObject* presenceRulesHandler READ presenceRulesHandler CONSTANT)
    Q_PROPERTY(QObject* presenceRulesUiHelper READ presenceRulesUiHelper CONSTANT)

public:
    static const char* const Document;

    PresenceRulesWindow(Vyx::Services::PresenceRulesHandler* handler, Providers::Factory* factory,
                        Utils::WindowOwner parent);
    ~PresenceRulesWindow() override;

    QObject* presenceRulesHandler() const;
    QObject* presenceRulesUiHelper() const;

    // The presence text of a rule state; empty without a presence helper.
    Q_INVOKABLE QString getPresenceStateAsString(int state);
    Q_INVOKABLE void setSaveEnabled(bool enabled);

    // The form's widgets (tests and the style sheet).
    View* rulesView() const { return m_View; }
    QLabel* statusText() const { return m_StatusText; }
    QPushButton* saveButton() const { return m_SaveButton; }
    QPushButton* cancelButton() const { return m_CancelButton; }

    QSize minimumWindowSize() const override { return QSize(420, 260); }
    QSize maximumWindowSize() const override { return QSize(420, 600); }

public slots:
    void cbTransactionStateChanged();

signals:
    void wheel(int delta, int orientation);

protected:
    void wheelEvent(QWheelEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void retranslate();

    QPointer<Vyx::Services::PresenceRulesHandler> m_PresenceRulesHandler;
    QPointer<Providers::Factory> m_Factory;
    Utils::PresenceRulesUiHelper* m_UiHelper;
    QVBoxLayout* m_VerticalLayout = nullptr;
    QLabel* m_StatusText = nullptr;
    QHBoxLayout* m_HorizontalLayout2 = nullptr;
    QPushButton* m_CancelButton = nullptr;
    QPushButton* m_SaveButton = nullptr;
    View* m_View = nullptr;
};

} // namespace QML
