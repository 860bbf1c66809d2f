#include "libqml/components/styleview/style_view.h"

#include "Dialogs/file_dialog.h"
#include "Utils/Menu/Shortcuts/keyboard_shortcuts.h"
#include "libqml/style/qml_style.h"
#include "libqml/window/qml_view.h"

#include <Hyl/Core/Logging/Log.h>

#include <QQuickItem>
#include <QShortcut>

namespace QML {

StyleView::StyleView(Utils::WindowOwner parent)
    : Window(false, parent)
{
    setObjectName(QStringLiteral("styleView"));
    setWindowTitle(QStringLiteral("Style view"));
    setAttribute(Qt::WA_DeleteOnClose);
    // Escape closes it once the key has been handled: the view that reads
    // the key goes with the window.
    CONNECT5(view(), &View::keyEscapePressed, this, &QWidget::close, Qt::QueuedConnection);
    if (Style* style = theme()) {
        CONNECT4(this, qOverload<const QString&>(&StyleView::importCsv), style, &Style::importCsv);
        void (StyleView::*exportRequested)(const QString&, bool) = &StyleView::exportCsv;
        CONNECT4(this, exportRequested, style, &Style::exportCsv);
        CONNECT4(style, &Style::fontFamilyChanged, this, &StyleView::onFontFamilyChanged);
    } else {
        LOG_WARNING() << "Style view: there is no theme to edit";
    }
    auto* fontRow = new QShortcut(
        Utils::KeyboardShortcuts::getShortcut(Utils::KeyboardShortcuts::sStyleViewToggleFontSelector), this);
    fontRow->setContext(Qt::WindowShortcut);
    CONNECT4(fontRow, &QShortcut::activated, this, &StyleView::toggleFontSelectorVisibility);
}

StyleView::~StyleView() = default;

bool StyleView::loadQml()
{
    const bool ok = loadQML(QStringLiteral("qrc:/windows/StyleView/StyleView.qml"));
    if (!ok)
        LOG_ERROR() << "The style view's document did not load";
    return ok;
}

QSize StyleView::minimumWindowSize() const
{
    return QSize(375, 400);
}

Dialogs::FileDialog* StyleView::fileDialog() const
{
    return m_FileDialog.data();
}

void StyleView::importCsv()
{
    m_Purpose = ImportColours;
    openFileDialog();
}

void StyleView::exportCsv(bool exportFont)
{
    m_Purpose = exportFont ? ExportColoursAndFont : ExportColours;
    openFileDialog();
}

void StyleView::openFileDialog()
{
    // One question at a time: a chooser still open gives way to the new one.
    if (m_FileDialog)
        m_FileDialog->deleteLater();
    const bool importing = m_Purpose == ImportColours;
    const QString name
        = importing ? QString()
                    : (m_Purpose == ExportColoursAndFont ? QStringLiteral("style.csv") : QStringLiteral("colors.csv"));
    auto* dialog
        = new Dialogs::FileDialog(this, importing ? Dialogs::FileDialog::OpenCsv : Dialogs::FileDialog::SaveCsv, name);
    m_FileDialog = dialog;
    CONNECT4(dialog, &Dialogs::FileDialog::fileSelected, this, &StyleView::fileSelected);
    dialog->start();
}

void StyleView::fileSelected(const QString& path)
{
    if (auto* dialog = qobject_cast<Dialogs::FileDialog*>(sender()))
        dialog->deleteLater();
    if (path.isEmpty())
        return;
    if (m_Purpose == ImportColours)
        emit importCsv(path);
    else if (m_Purpose == ExportColours || m_Purpose == ExportColoursAndFont)
        emit exportCsv(path, m_Purpose == ExportColoursAndFont);
}

void StyleView::toggleFontSelectorVisibility()
{
    m_FontSelectorVisible = !m_FontSelectorVisible;
    emit fontSelectorVisibleChanged(m_FontSelectorVisible);
}

void StyleView::onFontFamilyChanged()
{
    // A family set from outside (an imported file) shows the font row.
    if (m_FontSelectorVisible)
        return;
    m_FontSelectorVisible = true;
    emit fontSelectorVisibleChanged(true);
}

} // namespace QML
