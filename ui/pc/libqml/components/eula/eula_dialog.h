#pragma once

#include "libqml/window/qml_window.h"

namespace QML {

// The end-user agreement window: the agreement text with "I Agree" and
// "Cancel". However it closes, it reports licenceAccepted(bool) with whether
// the user agreed. One window at a time, reached through instance(); it
// deletes itself when closed.
//
// The program shows it before the login window when the installation asks
// for it (the default "defaults/eula_required") and the user has not yet
// agreed (the application setting "eulaAccepted").
class EulaDialog : public Window
{
    Q_OBJECT
    Q_PROPERTY(QString productName READ productName CONSTANT)

public:
    explicit EulaDialog(Utils::WindowOwner parent);
    ~EulaDialog() override;

    // The window, made in `context` when there is none.
    static EulaDialog* instance(const Utils::WindowContext& context);
    // Whether the agreement is to be shown before the login window.
    static bool isAgreementNeeded();

    QString productName() const;

    bool canClose() override;
    QSize minimumWindowSize() const override;

signals:
    void licenceAccepted(bool isAccepted);

public slots:
    void onCloseClicked();
    void onLicenceAccepted();

private:
    bool m_Accepted = false;
    bool m_Reported = false;
    static EulaDialog* s_Instance;
};

} // namespace QML
