/*
 * Wraps a callable behind a slot; exec runs it if one is set.
 */
#include "Utils/functor.h"

#include <utility>

namespace Utils {

Functor::Functor(std::function<void()> callable, QObject* parent)
    : QObject(parent)
    , m_Callable(std::move(callable))
{}

void Functor::exec()
{
    if (m_Callable)
        m_Callable();
}

} // namespace Utils
