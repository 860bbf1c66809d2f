#pragma once

// A back end's session that does nothing by itself: every call answers
// "nothing" (not opened, not finished, no account, no channel). Tests derive
// from it and keep or tell what they need.

#include <Vyx/Backend/Session.h>

namespace TestSupport {

class StubSession : public Vyx::Backend::Session
{
public:
    using Session::Session;

    const Vyx::Backend::SignIn& signIn() const override { return m_SignIn; }
    bool wasOpened() const override { return false; }
    bool isFinished() const override { return false; }
    QString accountName() const override { return QString(); }
    QString displayName() const override { return QString(); }
    QString serviceAddress() const override { return QString(); }
    QMap<int, QVariant> configuration() const override { return {}; }
    int sessionType() const override { return 0; }
    QList<int> subSessionTypes() const override { return {}; }
    bool signOut() override { return false; }
    void abandon() override {}
    void answerDisclaimer(bool) override {}
    Vyx::Backend::Channel* createChannel(QObject*) override { return nullptr; }

private:
    Vyx::Backend::SignIn m_SignIn;
};

} // namespace TestSupport
