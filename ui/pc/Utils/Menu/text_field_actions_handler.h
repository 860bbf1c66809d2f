#pragma once

// Go-between for the Cut, Copy, Paste and Select All commands of a window
// and whichever QML text field has the focus. Fields report focus and
// selection; menus ask what is possible and emit the commands, which the
// focused field carries out itself.

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

class QAction;
class QQuickItem;

namespace Utils {

class TextFieldActionsHandler : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString selectedText READ selectedText WRITE setSelectedText NOTIFY selectedTextChanged)

public:
    explicit TextFieldActionsHandler(QObject* parent);

    QString selectedText() const { return m_SelectedText; }
    void setSelectedText(const QString& text);

    Q_INVOKABLE void setEnabled(bool enabled, QQuickItem* context);
    Q_INVOKABLE bool checkContext(QQuickItem* context) const;

    // New actions for a text field's context menu, parented to `parent`.
    QList<QAction*> createContextMenuActions(QObject* parent, bool passwordField);

    bool canCopy() const;
    bool canCut() const;
    bool canPaste() const;
    bool canSelectAll() const;

signals:
    void copy();
    void cut();
    void paste();
    void selectAll();
    void focusChanged();
    void selectedTextChanged();
    void copyEnabled(bool enabled);
    void cutEnabled(bool enabled);
    void pasteEnabled(bool enabled);
    void selectAllEnabled(bool enabled);

public slots:
    void onClipboardChanged();

private:
    bool contextReadOnly() const;
    void copyToSelection();

    QString m_SelectedText;
    QPointer<QQuickItem> m_Context;
};

} // namespace Utils
