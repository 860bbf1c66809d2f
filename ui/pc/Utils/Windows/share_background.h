#pragma once

#include <QObject>
#include <QPointer>

namespace QML {
class Style;
}
namespace Vyx {
namespace Webcollab {
class ShareController;
}
} // namespace Vyx

namespace Utils {

// The background shared pictures are painted on: the theme's
// "darkBackground", handed to the session's share controller at the start
// and again whenever the theme's colours change. Made by the communications
// windows' manager, its child.
class ShareBackground : public QObject
{
    Q_OBJECT

public:
    ShareBackground(QML::Style* theme, QObject* parent);

    // Follows the theme for `shares` (the session's share controller); none:
    // nothing is followed.
    void follow(Vyx::Webcollab::ShareController* shares);
    // Hands the theme's colour over now; without a share controller the
    // failed check is logged.
    void apply();

private:
    QPointer<QML::Style> m_Theme;
    QPointer<Vyx::Webcollab::ShareController> m_Shares;
};

} // namespace Utils
