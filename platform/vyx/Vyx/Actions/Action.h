#pragma once

#include <QMetaType>
#include <QObject>

namespace Vyx {
namespace Actions {

// An action of the action framework. For now only its ids, which requests
// and signals carry (the add-in API's createCall); the framework itself
// grows into this class.
class Action : public QObject
{
    Q_OBJECT

public:
    enum Id { None = 0, Call = 1, VideoCall = 2, Chat = 3 };
    Q_ENUM(Id)

    explicit Action(QObject* parent = nullptr)
        : QObject(parent)
    {
    }
};

} // namespace Actions
} // namespace Vyx

Q_DECLARE_METATYPE(Vyx::Actions::Action::Id)
