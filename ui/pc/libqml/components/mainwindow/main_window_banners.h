#pragma once

#include <QObject>

#include <functional>

namespace Providers {
class Factory;
}
namespace Vyx {
namespace Sessions {
class SessionManagerBase;
}
} // namespace Vyx
namespace Models {
class ErrorInfoModel;
}
namespace Utils {
class WindowContext;
}

namespace QML {

// The banners of service problems at the top of the main window
// ("errorInfoModel"): made with a session, which then tells it of the
// problems that have no signal of their own; whether a new communication
// may start follows the factory's watcher of the sessions.
class MainWindowBanners : public QObject
{
    Q_OBJECT

public:
    // What the construction did, for the window's list of steps.
    using Step = std::function<void(const char*)>;

    MainWindowBanners(Vyx::Sessions::SessionManagerBase* session, Providers::Factory* factory,
                      const Utils::WindowContext& context, const Step& step, QObject* parent);

    // Null without a session.
    Models::ErrorInfoModel* errorInfoModel() const { return m_ErrorInfoModel; }

private:
    Models::ErrorInfoModel* m_ErrorInfoModel = nullptr;
};

} // namespace QML
