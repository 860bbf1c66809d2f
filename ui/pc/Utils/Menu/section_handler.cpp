#include "Utils/Menu/section_handler.h"

#include "Utils/string_helper.h"

#include <Hyl/Core/Logging/Log.h>

#include <QCoreApplication>
#include <QMenu>

namespace Utils {

SectionHandler::SectionHandler(QMenu* menu, QObject* parent)
    : QObject(parent)
    , m_Menu(menu)
{
    LOG_DEBUG() << "section handler: " << static_cast<const void*>(this) << " menu: " << static_cast<const void*>(menu);
}

SectionHandler::~SectionHandler()
{
    LOG_DEBUG() << "section handler: " << static_cast<const void*>(this);
}

QList<QMenu*> SectionHandler::furtherMenus() const
{
    QList<QMenu*> out;
    for (const QPointer<QMenu>& menu : m_Menus)
        if (menu)
            out.append(menu);
    return out;
}

QString SectionHandler::menuTitle(const QString& name)
{
    QString plain;
    plain.reserve(name.size());
    for (const QChar c : name) {
        // Direction marks and isolates stay: the window's own title isolates
        // the party's name so that a right-to-left name reads as written.
        if (c.category() != QChar::Other_Control)
            plain.append(c);
    }
    if (plain.size() > TitleLimit) {
        int keep = TitleLimit - 1;
        if (plain.at(keep - 1).isHighSurrogate())
            --keep;
        // What the cut leaves open (a name's isolate, an override in it) is
        // closed before the ellipsis.
        plain = StringHelper::closeDirections(plain.left(keep))
                + QCoreApplication::translate("Utils::MenuBarHandler", "...");
    } else {
        plain = StringHelper::closeDirections(plain);
    }
    return plain.replace(QLatin1Char('&'), QLatin1String("&&"));
}

void SectionHandler::addMenu(QMenu* menu)
{
    LOG_DEBUG() << "menu: " << static_cast<const void*>(menu);
    if (!menu || menu == m_Menu || m_Menus.contains(menu)) {
        LOG_ERROR() << "!m_Menus.contains( menu )"
                    << " failed";
        return;
    }
    // Forget menus that went meanwhile.
    m_Menus.removeAll(QPointer<QMenu>());
    m_Menus.append(menu);
    showInMenu(menu);
    emit menuAdded(menu);
}

} // namespace Utils
