/*
 * Keeps the edit commands' enabled state in step with the focused QML text field. A field calls
 * setEnabled when it gains or loses focus and writes its selection into selectedText; each change
 * re-emits the matching *Enabled signals that menus follow. The commands are only emitted as
 * signals, and a copy also puts the selection into the platform's primary selection. Clipboard
 * changes re-evaluate Paste alone.
 */
#include "Utils/Menu/text_field_actions_handler.h"

#include <Hyl/Core/Logging/Log.h>

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QKeySequence>
#include <QQuickItem>

namespace Utils {

namespace {
QClipboard* clipboard()
{
    // Null when the application is not a QGuiApplication, since only a GUI application has a
    // clipboard; every clipboard use below checks for null.
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::clipboard() : nullptr;
}
} // namespace

TextFieldActionsHandler::TextFieldActionsHandler(QObject* parent)
    : QObject(parent)
{
    if (QClipboard* cb = clipboard())
        CONNECT4(cb, &QClipboard::changed, this, &TextFieldActionsHandler::onClipboardChanged);
    // The focused field copies to the clipboard itself; where the platform
    // has a primary selection (X11) the copied text goes there too.
    CONNECT4(this, &TextFieldActionsHandler::copy, this, &TextFieldActionsHandler::copyToSelection);
}

void TextFieldActionsHandler::copyToSelection()
{
    QClipboard* cb = clipboard();
    // Nothing goes to the selection without a clipboard, on a platform with no primary selection,
    // or with no focused field or an empty selection.
    if (!cb || !cb->supportsSelection() || !canCopy())
        return;
    cb->setText(m_SelectedText, QClipboard::Selection);
}

void TextFieldActionsHandler::setSelectedText(const QString& text)
{
    // Writing the same text again emits nothing.
    if (text == m_SelectedText)
        return;
    m_SelectedText = text;
    emit selectedTextChanged();
    emit copyEnabled(canCopy());
    emit cutEnabled(canCut());
}

void TextFieldActionsHandler::setEnabled(bool enabled, QQuickItem* item)
{
    // Gaining focus replaces the context. Losing focus clears it only when the leaving field is
    // the current one, so a late loss from an earlier field cannot blank the field that took focus
    // after it.
    if (enabled) {
        if (m_Context == item)
            return;
        m_Context = item;
    } else {
        if (m_Context != item || !item)
            return;
        m_Context = nullptr;
    }
    if (!item)
        return;

    // A new or cleared context starts with no selection, and all four states are announced again
    // so menus drop the previous field's state.
    m_SelectedText.clear();
    emit copyEnabled(canCopy());
    emit cutEnabled(canCut());
    emit pasteEnabled(canPaste());
    emit selectAllEnabled(canSelectAll());
    emit focusChanged();
}

bool TextFieldActionsHandler::checkContext(QQuickItem* item) const
{
    return item && m_Context == item;
}

bool TextFieldActionsHandler::contextReadOnly() const
{
    return m_Context && m_Context->property("readOnly").toBool();
}

bool TextFieldActionsHandler::canCopy() const
{
    return m_Context && !m_SelectedText.isEmpty();
}

bool TextFieldActionsHandler::canCut() const
{
    return m_Context && !contextReadOnly() && !m_SelectedText.isEmpty();
}

bool TextFieldActionsHandler::canPaste() const
{
    QClipboard* cb = clipboard();
    // Paste needs a writable focused field and text on the clipboard proper, not the selection.
    return m_Context && !contextReadOnly() && cb && !cb->text(QClipboard::Clipboard).isEmpty();
}

bool TextFieldActionsHandler::canSelectAll() const
{
    return !m_Context.isNull();
}

void TextFieldActionsHandler::onClipboardChanged()
{
    emit pasteEnabled(canPaste());
}

QList<QAction*> TextFieldActionsHandler::createContextMenuActions(QObject* parent, bool passwordField)
{
    QList<QAction*> actions;
    // Cut and Copy appear only with a selection, greyed in a password field. Paste appears only
    // when the clipboard holds text. The separator and Select All are always added.
    if (!m_SelectedText.isEmpty()) {
        QAction* cutAction = new QAction(tr("Cut"), parent);
        cutAction->setShortcut(QKeySequence::Cut);
        cutAction->setEnabled(!passwordField);
        CONNECT4(cutAction, &QAction::triggered, this, &TextFieldActionsHandler::cut);
        actions.append(cutAction);

        QAction* copyAction = new QAction(tr("Copy"), parent);
        copyAction->setShortcut(QKeySequence::Copy);
        copyAction->setEnabled(!passwordField);
        CONNECT4(copyAction, &QAction::triggered, this, &TextFieldActionsHandler::copy);
        actions.append(copyAction);
    }

    QClipboard* cb = clipboard();
    if (cb && !cb->text(QClipboard::Clipboard).isEmpty()) {
        QAction* pasteAction = new QAction(tr("Paste"), parent);
        pasteAction->setShortcut(QKeySequence::Paste);
        CONNECT4(pasteAction, &QAction::triggered, this, &TextFieldActionsHandler::paste);
        actions.append(pasteAction);
    }

    QAction* separatorAction = new QAction(parent);
    separatorAction->setSeparator(true);
    actions.append(separatorAction);

    QAction* selectAllAction = new QAction(tr("Select All"), parent);
    selectAllAction->setShortcut(QKeySequence::SelectAll);
    CONNECT4(selectAllAction, &QAction::triggered, this, &TextFieldActionsHandler::selectAll);
    actions.append(selectAllAction);
    return actions;
}

} // namespace Utils
