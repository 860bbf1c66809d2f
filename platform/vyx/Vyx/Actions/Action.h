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
    // The core actions' numbers (the ones the program names so far).
    enum Id { None = 0, Chat = 3, Call = 4, DapiCall = 5, VideoCall = 6, Filetransfer = 10 };
    Q_ENUM(Id)

    explicit Action(QObject* parent = nullptr)
        : QObject(parent)
    {
    }
};

} // namespace Actions
} // namespace Vyx

Q_DECLARE_METATYPE(Vyx::Actions::Action::Id)
