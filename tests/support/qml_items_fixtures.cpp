/*
 * Implements the fixtures that the item tests use from QML. MenuFixture owns two parentless widget
 * menus and two item models parented to itself. Its query and choose methods act on the menu
 * passed in, or on the first menu when given null. ListFixture holds its string list model through
 * a QPointer, so a test can destroy the model and the accessors then return empty results.
 * PixmapFixture paints fixed pictures, and registerItemsFixtures registers all three classes when
 * the application starts.
 */
#include "qml_items_fixtures.h"

#include <QAction>
#include <QCoreApplication>
#include <QPainter>
#include <QQmlEngine>
#include <QTest>

MenuFixture::MenuFixture(QObject* parent)
    : QObject(parent)
    , m_Menu(new QMenu)
    , m_OtherMenu(new QMenu)
    , m_Model(new QStandardItemModel(this))
    , m_OtherModel(new QStandardItemModel(this))
{}

MenuFixture::~MenuFixture()
{
    // The menus have no parent, so the fixture must delete them itself. A QPointer gives null for
    // a menu already destroyed, and deleting null does nothing.
    delete m_Menu.data();
    delete m_OtherMenu.data();
}

void MenuFixture::addRow(const QString& text, bool ticked, const QString& contactName, int contactId)
{
    auto* item = new QStandardItem(text);
    // Stores the tick state under role 364 and the contact under role 327. The contact is wrapped
    // as a QObject* so that QML can read its properties.
    item->setData(ticked, 364);
    if (contactId >= 0) {
        // The contact is parented to the fixture, so it outlives its row and is freed with the
        // fixture.
        auto* contact = new FixtureContact(contactName, contactId, this);
        item->setData(QVariant::fromValue<QObject*>(contact), 327);
    }
    m_Model->appendRow(item);
}

void MenuFixture::setRowText(int row, const QString& text)
{
    m_Model->setData(m_Model->index(row, 0), text, Qt::DisplayRole);
}

void MenuFixture::addOtherRow(const QString& text)
{
    m_OtherModel->appendRow(new QStandardItem(text));
}

int MenuFixture::actionCount(QMenu* menu) const
{
    return pick(menu)->actions().size();
}

QString MenuFixture::actionText(int index, QMenu* menu) const
{
    const auto actions = pick(menu)->actions();
    // An index out of range gives an empty string instead of failing.
    return index >= 0 && index < actions.size() ? actions.at(index)->text() : QString();
}

QVariant MenuFixture::actionData(int index, QMenu* menu) const
{
    const auto actions = pick(menu)->actions();
    return index >= 0 && index < actions.size() ? actions.at(index)->data() : QVariant();
}

bool MenuFixture::actionCheckable(int index, QMenu* menu) const
{
    const auto actions = pick(menu)->actions();
    return index >= 0 && index < actions.size() && actions.at(index)->isCheckable();
}

bool MenuFixture::actionChecked(int index, QMenu* menu) const
{
    const auto actions = pick(menu)->actions();
    return index >= 0 && index < actions.size() && actions.at(index)->isChecked();
}

bool MenuFixture::menuVisible(QMenu* menu) const
{
    return pick(menu)->isVisible();
}

QPoint MenuFixture::menuPosition(QMenu* menu) const
{
    return pick(menu)->pos();
}

void MenuFixture::trigger(int index, QMenu* menu)
{
    const auto actions = pick(menu)->actions();
    if (index >= 0 && index < actions.size())
        actions.at(index)->trigger();
}

bool MenuFixture::chooseByKeyboard(int index, QMenu* menu)
{
    QMenu* target = pick(menu);
    // A hidden menu takes no keys, so false tells the test that nothing was chosen.
    if (!target->isVisible())
        return false;
    // Presses Down index + 1 times, counting from the top of the menu: for index 2, that is three
    // presses before Return.
    for (int i = 0; i <= index; ++i)
        QTest::keyClick(target, Qt::Key_Down);
    QTest::keyClick(target, Qt::Key_Return);
    return true;
}

bool MenuFixture::chooseByMouse(int index, QMenu* menu)
{
    QMenu* target = pick(menu);
    const auto actions = target->actions();
    if (!target->isVisible() || index < 0 || index >= actions.size())
        return false;
    // The mouse moves first so that the entry becomes active before the click lands on its centre,
    // in the menu's own coordinates.
    const QPoint center = target->actionGeometry(actions.at(index)).center();
    QTest::mouseMove(target, center);
    QTest::mouseClick(target, Qt::LeftButton, Qt::NoModifier, center);
    return true;
}

void MenuFixture::closeMenus()
{
    m_Menu->hide();
    m_OtherMenu->hide();
}

ListFixture::ListFixture(QObject* parent)
    : QObject(parent)
    , m_Model(new QStringListModel(this))
{}

void ListFixture::setStrings(const QStringList& strings)
{
    if (m_Model)
        m_Model->setStringList(strings);
}

QStringList ListFixture::strings() const
{
    return m_Model ? m_Model->stringList() : QStringList();
}

void ListFixture::removeRow(int row)
{
    if (m_Model)
        m_Model->removeRow(row);
}

void ListFixture::destroyModel()
{
    delete m_Model.data();
    // The QPointer now reads null. modelChanged makes bound QML reread the model and get null.
    emit modelChanged();
}

PixmapFixture::PixmapFixture(QObject* parent)
    : QObject(parent)
{}

QPixmap PixmapFixture::makeBands()
{
    // The image starts uninitialised, but the three fills (25 + 50 + 25 pixels wide) cover every
    // pixel.
    QImage image(100, 50, QImage::Format_ARGB32);
    QPainter painter(&image);
    painter.fillRect(0, 0, 25, 50, Qt::red);
    // The arguments are x, y, width and height, so the blue band covers x 25 to 74.
    painter.fillRect(25, 0, 50, 50, Qt::blue);
    painter.fillRect(75, 0, 25, 50, Qt::green);
    painter.end();
    return QPixmap::fromImage(image);
}

QPixmap PixmapFixture::square() const
{
    QPixmap pixmap(40, 40);
    pixmap.fill(Qt::yellow);
    return pixmap;
}

void registerItemsFixtures()
{
    qmlRegisterType<MenuFixture>("ItemsTest", 1, 0, "MenuFixture");
    qmlRegisterType<ListFixture>("ItemsTest", 1, 0, "ListFixture");
    qmlRegisterType<PixmapFixture>("ItemsTest", 1, 0, "PixmapFixture");
}

// The quick tests link this file; their runner knows nothing of the fixtures.
Q_COREAPP_STARTUP_FUNCTION(registerItemsFixtures)
