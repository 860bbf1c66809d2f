#pragma once

#include <QObject>

#include <functional>

namespace Utils {

// Runs a stored callable from a slot, so that code written inline can be
// reached by any signal (string-based connections included). The Qt parent
// decides how long the connection lives.
class Functor : public QObject
{
    Q_OBJECT

public:
    Functor(std::function<void()> callable, QObject* parent);

public slots:
    // Runs the callable; a functor without one does nothing.
    void exec();

private:
    std::function<void()> m_Callable;
};

} // namespace Utils
