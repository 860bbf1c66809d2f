#pragma once

// Counts the live QObjects of a process by class, through Qt's object hooks
// (the ones debugging tools use): every QObject made after install() is
// known until it is destroyed. A count is taken by class name of the most
// derived class, so take it from the event loop, never inside a constructor.
// Install it before the objects to count are made (first thing in main()).
//
//   TestSupport::LiveObjects::install();
//   ...
//   QHash<QByteArray, int> counts = TestSupport::LiveObjects::countByClass();

#include <QByteArray>
#include <QHash>
#include <QMetaObject>
#include <QMutex>
#include <QMutexLocker>
#include <QObject>
#include <QSet>

#include <cstdint>

extern "C" Q_CORE_EXPORT quintptr qtHookData[];

namespace TestSupport {

class LiveObjects
{
public:
    static void install()
    {
        // Indices of QtCore's hook table: 3 adds an object, 4 removes one.
        if (qtHookData[AddQObject] == reinterpret_cast<quintptr>(&added))
            return;
        s_NextAdd = reinterpret_cast<Callback>(qtHookData[AddQObject]);
        s_NextRemove = reinterpret_cast<Callback>(qtHookData[RemoveQObject]);
        qtHookData[AddQObject] = reinterpret_cast<quintptr>(&added);
        qtHookData[RemoveQObject] = reinterpret_cast<quintptr>(&removed);
    }

    static QHash<QByteArray, int> countByClass()
    {
        QHash<QByteArray, int> counts;
        QMutexLocker lock(&mutex());
        for (QObject* object : objects())
            ++counts[QByteArray(object->metaObject()->className())];
        return counts;
    }

    // The live objects whose class is, or derives from, the named one.
    static int countOf(const char* className)
    {
        int count = 0;
        QMutexLocker lock(&mutex());
        for (QObject* object : objects())
            count += object->inherits(className) ? 1 : 0;
        return count;
    }

private:
    enum { AddQObject = 3, RemoveQObject = 4 };
    using Callback = void (*)(QObject*);

    static QSet<QObject*>& objects()
    {
        // Never freed: objects are destroyed after static data at exit.
        static auto* live = new QSet<QObject*>;
        return *live;
    }

    // Objects come and go on other threads too (the QML engine's loaders).
    static QMutex& mutex()
    {
        static auto* lock = new QMutex;
        return *lock;
    }

    static void added(QObject* object)
    {
        {
            QMutexLocker lock(&mutex());
            objects().insert(object);
        }
        if (s_NextAdd)
            s_NextAdd(object);
    }

    static void removed(QObject* object)
    {
        {
            QMutexLocker lock(&mutex());
            objects().remove(object);
        }
        if (s_NextRemove)
            s_NextRemove(object);
    }

    static inline Callback s_NextAdd = nullptr;
    static inline Callback s_NextRemove = nullptr;
};

} // namespace TestSupport
