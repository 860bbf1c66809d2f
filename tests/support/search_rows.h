#pragma once

// What the main window's contact list draws while a search text is typed:
// the rows inside its viewport, each group's header with its note, each
// contact's shown name.

#include "ui_driver.h"

#include <QQuickItem>
#include <QQuickWidget>
#include <QStringList>
#include <QTextDocumentFragment>

#include <algorithm>

namespace TestSupport {

// The text a person reads in a rendered Text item (its markup dropped).
inline QString shownText(const QQuickItem* item)
{
    return item ? QTextDocumentFragment::fromHtml(item->property("text").toString()).toPlainText().trimmed()
                : QString();
}

// What the contact list draws inside its viewport, top to bottom: a group
// row as "[title]" followed by its note when one shows ("[Outlook (0)]
// No matches found"), a contact row as the name it shows.
inline QStringList drawnRows(QQuickWidget* view)
{
    auto* list = qobject_cast<QQuickItem*>(TestSupport::findItem(view, QStringLiteral("contactList")));
    auto* content = list ? list->property("contentItem").value<QQuickItem*>() : nullptr;
    if (!content || !list->isVisible())
        return {QStringLiteral("no contact list on screen")};
    const qreal top = list->property("contentY").toReal();
    const qreal bottom = top + list->height();
    QList<QQuickItem*> rows;
    for (QQuickItem* row : content->childItems()) {
        const QString name = row->objectName();
        if ((!name.startsWith(QLatin1String("groupRow")) && !name.startsWith(QLatin1String("contactRow")))
            || !row->isVisible() || row->height() <= 0 || row->y() + row->height() <= top || row->y() >= bottom)
            continue;
        rows.append(row);
    }
    std::sort(rows.begin(), rows.end(), [](QQuickItem* a, QQuickItem* b) { return a->y() < b->y(); });
    QStringList drawn;
    for (QQuickItem* row : rows) {
        if (row->objectName().startsWith(QLatin1String("groupRow"))) {
            QQuickItem* header = TestSupport::findVisualChild(row, QStringLiteral("groupHeader"));
            QQuickItem* note = TestSupport::findVisualChild(row, QStringLiteral("groupNote"));
            QString line = QStringLiteral("[%1]").arg(
                header && header->isVisible()
                    ? shownText(TestSupport::findVisualChild(header, QStringLiteral("groupTitle")))
                    : QStringLiteral("no header"));
            if (note && note->isVisible())
                line += QLatin1Char(' ') + shownText(note);
            drawn.append(line);
        } else {
            drawn.append(shownText(TestSupport::findVisualChild(row, QStringLiteral("contactName"))));
        }
    }
    return drawn;
}

} // namespace TestSupport
