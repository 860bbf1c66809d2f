#pragma once

#include <QString>
#include <QXmlStreamWriter>

#include <QXmppIq.h>

#include <functional>

namespace Vyx {
namespace Xmpp {

// An IQ with one child element written by a function (for the protocols
// QXmpp has no class of its own for).
class RawIq : public QXmppIq
{
public:
    RawIq(QXmppIq::Type type, const QString& to, std::function<void(QXmlStreamWriter*)> child)
        : QXmppIq(type)
        , m_Child(std::move(child))
    {
        setTo(to);
    }

protected:
    void toXmlElementFromChild(QXmlStreamWriter* writer) const override { m_Child(writer); }

private:
    std::function<void(QXmlStreamWriter*)> m_Child;
};

} // namespace Xmpp
} // namespace Vyx
