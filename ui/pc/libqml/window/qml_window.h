#pragma once

#include <QFont>
#include <QPoint>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QVariant>
#include <QWidget>

#include "Utils/help_interface.h"
#include "libqml/window/qml_view.h"

class QLayout;
class QMenu;
class QQuickItem;
class QVBoxLayout;

namespace Utils {
class TextFieldActionsHandler;
}

namespace QML {

// The base of every top-level window whose contents are a QML document.
//
// The window holds one QML::View in a vertical layout, below an optional menu
// bar, and is the context property "rootWindow" of that view. A subclass sets
// its own context properties on view()->rootContext(), then loads its
// document with loadQML("qrc:/windows/<Folder>/<File>.qml"); the window takes
// the size of the document's root item and keeps to minimumWindowSize() and
// maximumWindowSize(). canClose() can veto closing; a close that goes through
// deletes the window. Through Utils::HelpInterface it has the Exit, Sign Out
// and Help shortcuts and a help context.
//
// The window hands its theme object to its view and to the views and helpers
// it makes: theme() is the one its creator gave, or, made with the plain
// constructor, that of its context (Utils::WindowOwner): the nearest window
// among its parents, or the context its creator handed it.
class Window : public Utils::HelpInterface
{
    Q_OBJECT
    Q_PROPERTY(bool resizable READ isResizable WRITE setResizable NOTIFY resizableChanged)
    Q_PROPERTY(bool alwaysOnTop READ isAlwaysOnTop WRITE setAlwaysOnTop NOTIFY alwaysOnTopChanged)
    Q_PROPERTY(bool isFullscreen READ isFullScreen NOTIFY isFullscreenChanged)
    Q_PROPERTY(double aspectRatio READ aspectRatio WRITE setAspectRatio NOTIFY aspectRatioChanged)
    Q_PROPERTY(bool wantsFullscreen READ wantsFullscreen WRITE setWantsFullscreen NOTIFY wantsFullscreenChanged)
    Q_PROPERTY(QML::View* view READ view CONSTANT)
    Q_PROPERTY(QString languageChangeProperty READ languageChangeProperty NOTIFY languageChanged)
    Q_PROPERTY(QPoint mousePos READ mousePos)
    Q_PROPERTY(QString windowTitle2 READ windowTitle2 WRITE setWindowTitle2 NOTIFY windowTitle2Changed)

public:
    Window(bool alwaysOnTop, Utils::WindowOwner parent);
    ~Window() override;

    // The theme object of the window's views (null when there is none).
    Style* theme() const;
    // The theme of the nearest window among `parent` and its ancestors; null
    // when there is none.
    static Style* themeFor(QWidget* parent);

    // Loads a document into the view and sizes the window from its root
    // item. Errors are logged as one entry (file, line and message of each);
    // false when there were errors or no root item. The window stays usable
    // either way.
    bool loadQML(const QString& source);
    // The same over several passes of the event loop (View::loadInPasses);
    // documentReady(ok) comes once the window has its document and size.
    // False when the document cannot be compiled (no signal then).
    bool loadQMLInPasses(const QString& source);

    View* view() const { return m_DeclarativeView; }

    // Puts a menu bar above the contents.
    void setMenuBar(QWidget* menuBar);
    // Puts a widget layout below the menu bar instead of a document.
    void setLayout(QLayout* layout);

    // The handler of the Cut, Copy, Paste and Select All commands of the
    // window's text fields; null unless a subclass sets one.
    Utils::TextFieldActionsHandler* textFieldActionsHandler() const { return m_TextFieldActionsHandler; }
    void setTextFieldActionsHandler(Utils::TextFieldActionsHandler* handler);

    bool isResizable() const { return m_Resizable; }
    void setResizable(bool resizable);
    bool isAlwaysOnTop() const { return m_AlwaysOnTop; }
    double aspectRatio() const { return m_AspectRatio.toDouble(); }
    void setAspectRatio(double ratio);
    bool wantsFullscreen() const { return m_WantsFullscreen; }
    void setWantsFullscreen(bool on);
    QString languageChangeProperty() const { return QString(); }
    QPoint mousePos() const;
    void setWindowTitle2(const QString& title);

    virtual QString windowTitle2() const;
    virtual bool canClose();
    virtual QSize minimumWindowSize() const;
    virtual QSize maximumWindowSize() const;

    Q_INVOKABLE QSize boundSizeToLimit(QSize original, QSize limit);
    Q_INVOKABLE QString elideToFitWithOtherText(QString textToElide, QFont font, int elideMode, QString otherText,
                                                QFont otherFont, int totalWidth);

signals:
    void resizableChanged();
    void minimizableChanged();
    void maximizableChanged();
    void aspectRatioChanged();
    void targetHeightChanged();
    void wantsFullscreenChanged();
    void animateResizeChanged();
    void isFullscreenChanged();
    void sizeChanged();
    void positionChanged();
    void windowStateChanged();
    void languageChanged();
    void windowTitle2Changed();
    void alwaysOnTopChanged(bool onTop);
    void documentReady(bool ok);

protected slots:
    void setMinMaxSizes(bool forceComponentMinMaxSize);
    void setMinMaxSizes();
    int calcTextWidth(QString text, QFont font);
    // Pops the menu up at the cursor; it deletes itself once it closes.
    void openMenu(QMenu* menu);
    bool event(QEvent* event) override;

public slots:
    virtual void showAndActivate();
    // Keeps the window above other windows (or not), without moving it or
    // taking its focus; false when the window system could not be told.
    virtual bool setAlwaysOnTop(bool onTop);
    bool setAlwaysOnTop();
    void moveBy(int dx, int dy);
    void setItemCursor(QQuickItem* object, int shape);

protected:
    // A window whose creator gives it the theme object.
    Window(bool alwaysOnTop, Style* theme, Utils::WindowOwner parent);

    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

    View* m_DeclarativeView = nullptr;
    Utils::TextFieldActionsHandler* m_TextFieldActionsHandler = nullptr;

private:
    // What follows a document's loading: errors logged, the window sized
    // from the root item (or its least size without one).
    bool adoptDocument();

    // The menu bar's height when the first item of the layout is one.
    int menuBarHeight() const;

    QPointer<Style> m_Theme;
    bool m_Resizable = true;
    bool m_AlwaysOnTop = false;
    QVariant m_AspectRatio;
    bool m_WantsFullscreen = false;
    QVBoxLayout* m_Layout = nullptr;
};

} // namespace QML
