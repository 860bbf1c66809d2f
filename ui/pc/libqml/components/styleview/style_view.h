#pragma once

#include "libqml/window/qml_window.h"

#include <QPointer>
#include <QString>

namespace Dialogs {
class FileDialog;
}

namespace QML {

// The developer's theme editor, "Style view": every named colour of the theme
// object with an editable value, a font-name row (hidden until its shortcut
// shows it), Randomize all, Invert all, Defaults, and the colours (with the
// font when its row shows) imported from or exported to a CSV file through
// the file dialog. Its owner keeps one (a guarded pointer); closing deletes
// it. The theme is the window's (Window::theme()).
class StyleView : public Window
{
    Q_OBJECT
    Q_PROPERTY(bool fontSelectorVisible READ fontSelectorVisible NOTIFY fontSelectorVisibleChanged)

public:
    // What the file dialog being shown is for.
    enum Purpose { NoPurpose = 0, ImportColours = 1, ExportColours = 2, ExportColoursAndFont = 3 };

    explicit StyleView(Utils::WindowOwner parent);
    ~StyleView() override;

    // Loads the document (again, when it is loaded already).
    bool loadQml();

    bool fontSelectorVisible() const { return m_FontSelectorVisible; }
    QSize minimumWindowSize() const override;

    // The file dialog asked last, while it stands (tests place its chooser).
    Dialogs::FileDialog* fileDialog() const;

    // Asks for a colour file to read, or for the file to write the colours
    // to (with the font family when `exportFont`).
    Q_INVOKABLE void importCsv();
    Q_INVOKABLE void exportCsv(bool exportFont);

signals:
    void importCsv(const QString& filename);
    void exportCsv(const QString& filename, bool exportFont);
    void fontSelectorVisibleChanged(bool visible);

public slots:
    void fileSelected(const QString& path);
    void onFontFamilyChanged();
    void toggleFontSelectorVisibility();

private:
    void openFileDialog();

    int m_Purpose = NoPurpose;
    bool m_FontSelectorVisible = false;
    QPointer<Dialogs::FileDialog> m_FileDialog;
};

} // namespace QML
