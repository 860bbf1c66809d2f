// Drag and drop of contacts: the drag areas of the lists (one request per
// press, with the payload the document made for it, and the delegate drawn
// as the picture), the drag the application runs, the drop areas and the
// payload as drop targets read it, hostile payloads included.

#include "Utils/Windows/active_comms_drag_drop_handler.h"
#include "Utils/application_shell.h"
#include "Utils/Services/drag_starter.h"
#include "Utils/selection_handlers.h"
#include "libqml/items/declarative_drag_area.h"
#include "libqml/items/declarative_drag_drop_event.h"
#include "libqml/items/declarative_mime_data.h"
#include "libqml/qml_types.h"

#include "log_capture.h"
#include "ui_driver.h"

#include <Vyx/Contacts/Contacts.h>
#include <Vyx/Controllers/CommunicationSession.h>

#include <QAbstractItemModelTester>
#include <QDrag>
#include <QItemSelectionModel>
#include <QMimeData>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickWidget>
#include <QStandardItemModel>
#include <QStyleHints>
#include <QtTest>

#include <memory>

namespace {

// What a drag carried when it ran.
struct RanDrag
{
    // The object QDrag reported as its source; the tests compare it with the shell's main window,
    // or with null when there is none.
    QObject* source = nullptr;
    // Each format the mime data offered, mapped to its bytes, copied before the drag object is
    // deleted.
    QMap<QString, QByteArray> formats;
    QString text;
    QPixmap pixmap;
};

// The application as the drag areas see it: it records the requests and runs
// them through the real drag starter, whose drag is recorded instead of
// entering the platform's drag loop.
class FakeShell : public Utils::ApplicationShell
{
public:
    // The starter gets a callback in place of running the drag; it copies the source, every
    // format, the text and the pixmap into a RanDrag and then deletes the drag, so the record
    // outlives it.
    FakeShell()
        : starter(nullptr, [this](QDrag* drag) {
            RanDrag ran;
            ran.source = drag->source();
            for (const QString& format : drag->mimeData()->formats())
                ran.formats.insert(format, drag->mimeData()->data(format));
            ran.text = drag->mimeData()->text();
            ran.pixmap = drag->pixmap();
            drags.append(ran);
            delete drag;
        })
    {
        // Registered for the whole life of the object; the destructor unregisters it, so each
        // test's fresh shell is registered in its place.
        registerShell(this);
    }
    ~FakeShell() override { unregisterShell(this); }

    // Members the tests do not use return null, false or nothing.
    const Vyx::Configuration::Config* config() const override { return nullptr; }
    QAction* windowAction(WindowAction) const override { return nullptr; }
    QWidget* mainWindowWidget() const override { return mainWindow; }
    bool isMessageOnTop() const override { return false; }
    void registerWindow(QWidget*) override {}
    // The request is recorded before the starter sees it, so it counts even when the starter runs
    // no drag; the empty-request rows below rely on this, with requests growing while drags stays
    // at 0.
    void startDrag(QString mimeType, QByteArray data, QPixmap pixmap) override
    {
        requests.append({mimeType, QString::fromUtf8(data)});
        starter.startDrag(mimeType, data, pixmap, mainWindow);
    }

    // Null until a test sets it; with no window the drag runs with a null source.
    QWidget* mainWindow = nullptr;
    QList<QPair<QString, QString>> requests;
    QList<RanDrag> drags;
    Utils::DragStarter starter;
};

// Contact drags carry the contact type; drags from the active-communication list carry the active
// type.
const char* const kContactType = "application/tavo.contact";
const char* const kActiveType = "application/tavo.activecomm.contact";

} // namespace

class TestDragDrop : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void onePressOneDragWithItsPayload_data();
    void onePressOneDragWithItsPayload();
    void shortMoveStartsNothing();
    void disabledAreaOnlyClicks();
    void pictureThatNeverComesDragsWithout();
    void eventAcceptsWithAnAction();
    void releaseBeforeThePictureGivesUp();
    void hoverAndTarget();
    void delegateThatIsNoItemDragsWithoutPicture();
    void hostilePayloadsAreRefused_data();
    void hostilePayloadsAreRefused();
    void dropAreaFiltersByType();
    void movesKeepTheDragTheEntryTook_data();
    void movesKeepTheDragTheEntryTook();
    void emptyRequestsStartNoDrag_data();
    void emptyRequestsStartNoDrag();
    void mergeSelections_data();
    void mergeSelections();
    void mimeDataProperties();

private:
    QPoint centreOf(const QString& name) const;
    void pressAndDrag(const QString& name, int distance, bool drags);
    void clickRow(const QString& name, Qt::KeyboardModifiers modifiers);
    void dropOn(const QString& name, const QMimeData& data);
    QQuickItem* root() const { return m_View->rootObject(); }

    std::unique_ptr<Vyx::Contacts::Contacts> m_Contacts;
    std::unique_ptr<QItemSelectionModel> m_ContactSelectionModel;
    std::unique_ptr<Utils::ContactSelectionHandler> m_ContactSelection;
    std::unique_ptr<QAbstractItemModelTester> m_ContactTester;
    std::unique_ptr<QObject> m_SessionOwner;
    std::unique_ptr<QStandardItemModel> m_ActiveModel;
    std::unique_ptr<QAbstractItemModelTester> m_ActiveTester;
    std::unique_ptr<QItemSelectionModel> m_ActiveSelectionModel;
    std::unique_ptr<Utils::ActiveSelectionHandler> m_ActiveSelection;
    std::unique_ptr<Utils::ActiveCommsDragDropHandler> m_DragDrop;
    std::unique_ptr<FakeShell> m_Shell;
    std::unique_ptr<QQuickWidget> m_View;
};

void TestDragDrop::initTestCase()
{
    // QML types are registered once, before any test loads the view in init.
    registerQmlTypes();
}

void TestDragDrop::init()
{
    // Four contacts with ids 12, 7, 30 and 5, named "Person <id>", arrive in one batch event; the
    // payloads below are comma-joined ids from this set.
    m_Contacts = std::make_unique<Vyx::Contacts::Contacts>();
    QVariantList records;
    for (int id : {12, 7, 30, 5})
        records.append(
            QVariantMap{{QStringLiteral("id"), id}, {QStringLiteral("name"), QStringLiteral("Person %1").arg(id)}});
    m_Contacts->handleEvent(
        {QStringLiteral("contacts"), QStringLiteral("batch"), QString(), {{QStringLiteral("contacts"), records}}});
    const Vyx::Utils::SharedPointer<Vyx::Contacts::Contacts> contacts(m_Contacts.get());
    QAbstractItemModel* contactModel = m_Contacts->getModel(Vyx::Contacts::Contacts::ContactListModel);
    m_ContactTester = std::make_unique<QAbstractItemModelTester>(
        contactModel, QAbstractItemModelTester::FailureReportingMode::QtTest);
    m_ContactSelectionModel = std::make_unique<QItemSelectionModel>(contactModel);
    m_ContactSelection = std::make_unique<Utils::ContactSelectionHandler>(contactModel, m_ContactSelectionModel.get(),
                                                                          contacts, nullptr);

    // Active communications: with contact 5, and one with nobody.
    m_SessionOwner = std::make_unique<QObject>();
    m_ActiveModel = std::make_unique<QStandardItemModel>();
    m_ActiveTester = std::make_unique<QAbstractItemModelTester>(m_ActiveModel.get(),
                                                                QAbstractItemModelTester::FailureReportingMode::QtTest);
    // Row active0 holds a session with contact 5; row active1 is made with getContact(-1), an id
    // no contact has, and its drag adds no id to the payload.
    for (int contactId : {5, -1}) {
        auto* session = new Vyx::Controllers::CommunicationSession(QStringLiteral("session-%1").arg(contactId),
                                                                   QStringLiteral("sip:someone@demo.tavo"), QString(),
                                                                   false, m_Contacts->getContact(contactId), nullptr);
        // Parented to m_SessionOwner, so resetting that object in cleanup deletes the sessions.
        session->setParent(m_SessionOwner.get());
        auto* item = new QStandardItem;
        item->setData(2, 317);
        item->setData(QVariant::fromValue<QObject*>(session), 349);
        m_ActiveModel->appendRow(item);
    }
    m_ActiveSelectionModel = std::make_unique<QItemSelectionModel>(m_ActiveModel.get());
    m_ActiveSelection
        = std::make_unique<Utils::ActiveSelectionHandler>(m_ActiveModel.get(), m_ActiveSelectionModel.get(), nullptr);
    m_DragDrop = std::make_unique<Utils::ActiveCommsDragDropHandler>(nullptr, contacts, false, Utils::WindowContext(),
                                                                     nullptr);
    // The shell is created before the view loads its QML.
    m_Shell = std::make_unique<FakeShell>();

    m_View = std::make_unique<QQuickWidget>();
    // Every context property is set before setSource, so the QML document can bind to these
    // objects as it loads.
    QQmlContext* context = m_View->rootContext();
    context->setContextProperty(QStringLiteral("contactModel"), contactModel);
    context->setContextProperty(QStringLiteral("contactSelectionModel"), m_ContactSelectionModel.get());
    context->setContextProperty(QStringLiteral("contactSelection"), m_ContactSelection.get());
    context->setContextProperty(QStringLiteral("activeModel"), m_ActiveModel.get());
    context->setContextProperty(QStringLiteral("activeSelectionModel"), m_ActiveSelectionModel.get());
    context->setContextProperty(QStringLiteral("activeSelection"), m_ActiveSelection.get());
    context->setContextProperty(QStringLiteral("dragDropHandler"), m_DragDrop.get());
    m_View->setSource(QUrl(QStringLiteral("qrc:/dragdroptest/DragDropLists.qml")));
    // On failure, the message is the first QML error, if there is one.
    QVERIFY2(m_View->status() == QQuickWidget::Ready,
             qPrintable(m_View->errors().isEmpty() ? QString() : m_View->errors().first().toString()));
    // At this size the point (410, 390) used by hoverAndTarget lies inside the window but off the
    // rows.
    m_View->resize(420, 400);
    m_View->show();
    QVERIFY(TestSupport::activate(m_View.get()));
}

// The view is reset first and the contacts last, each object before those it was built on.
void TestDragDrop::cleanup()
{
    m_View.reset();
    m_Shell.reset();
    m_DragDrop.reset();
    m_ActiveSelection.reset();
    m_ActiveSelectionModel.reset();
    m_ActiveTester.reset();
    m_ActiveModel.reset();
    m_SessionOwner.reset();
    m_ContactSelection.reset();
    m_ContactSelectionModel.reset();
    m_ContactTester.reset();
    m_Contacts.reset();
}

// Returns the item's centre in scene coordinates, or (−1, −1) when no item has that name; callers
// check x ≥ 0.
QPoint TestDragDrop::centreOf(const QString& name) const
{
    QQuickItem* item = TestSupport::findItem(m_View.get(), name);
    if (!item)
        return QPoint(-1, -1);
    return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
}

// A press on the item, a move of `distance` pixels to the right (with
// `drags`, the wait for the drag request the area then sends), further moves
// and the release, through the window as the platform sends them.
void TestDragDrop::pressAndDrag(const QString& name, int distance, bool drags)
{
    QWindow* window = m_View->windowHandle();
    const QPoint start = centreOf(name);
    QVERIFY2(start.x() >= 0, qPrintable(name));
    const int before = m_Shell->requests.size();
    QTest::mouseMove(window, start);
    QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, start);
    QTest::mouseMove(window, start + QPoint(distance, 0));
    if (drags)
        QTRY_COMPARE(m_Shell->requests.size(), before + 1);
    QTest::mouseMove(window, start + QPoint(distance + 5, 0));
    QTest::mouseMove(window, start + QPoint(distance + 9, 0));
    QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, start + QPoint(distance + 9, 0));
}

void TestDragDrop::clickRow(const QString& name, Qt::KeyboardModifiers modifiers)
{
    QWindow* window = m_View->windowHandle();
    const QPoint centre = centreOf(name);
    QVERIFY2(centre.x() >= 0, qPrintable(name));
    QTest::mouseClick(window, Qt::LeftButton, modifiers, centre);
}

// A drag that comes from elsewhere enters the item and is dropped on it.
void TestDragDrop::dropOn(const QString& name, const QMimeData& data)
{
    const QPoint at = centreOf(name);
    QDragEnterEvent enter(at, Qt::MoveAction | Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(m_View.get(), &enter);
    QDragMoveEvent move(at, Qt::MoveAction | Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(m_View.get(), &move);
    QDropEvent drop(at, Qt::MoveAction | Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(m_View.get(), &drop);
}

// A "ctrl " prefix marks a click made with Control held, which adds the row to the selection.
void TestDragDrop::onePressOneDragWithItsPayload_data()
{
    // Rows clicked first ("contact12", "ctrl contact7", "ctrl active0"),
    // then the row pressed and dragged.
    QTest::addColumn<QStringList>("clicks");
    QTest::addColumn<QString>("dragged");
    QTest::addColumn<QString>("mimeType");
    QTest::addColumn<QString>("payload");
    QTest::addColumn<bool>("picture");

    // The payload lists ids in selection order; an active communication contributes its contact
    // first, so active0 with three contacts gives "5,12,7,30". Drags from the active list carry no
    // picture.
    QTest::newRow("three contacts") << QStringList{"contact12", "ctrl contact7", "ctrl contact30"} << "contact12"
                                    << kContactType << "12,7,30" << true;
    QTest::newRow("an unselected contact is selected by the press")
        << QStringList{} << "contact30" << kContactType << "30" << true;
    QTest::newRow("pressing an unselected contact replaces the selection")
        << QStringList{"contact12", "ctrl contact7"} << "contact30" << kContactType << "30" << true;
    QTest::newRow("an active communication and three contacts")
        << QStringList{"active0", "contact12", "ctrl contact7", "ctrl contact30"} << "contact7" << kContactType
        << "5,12,7,30" << true;
    QTest::newRow("from the active communications")
        << QStringList{"contact12", "active0"} << "active0" << kActiveType << "5,12" << false;
    // active1's session has no contact, so only the earlier contact 7 remains in the payload.
    QTest::newRow("a communication without a contact adds nothing")
        << QStringList{"contact7", "active1"} << "active1" << kActiveType << "7" << false;
}

void TestDragDrop::onePressOneDragWithItsPayload()
{
    QFETCH(QStringList, clicks);
    QFETCH(QString, dragged);
    QFETCH(QString, mimeType);
    QFETCH(QString, payload);
    QFETCH(bool, picture);

    // The unique_ptr owns the window; the shell only keeps the raw pointer to use as the drag's
    // source.
    auto* mainWindow = new QWidget;
    std::unique_ptr<QWidget> owner(mainWindow);
    m_Shell->mainWindow = mainWindow;
    for (const QString& click : clicks) {
        const bool ctrl = click.startsWith(QLatin1String("ctrl "));
        // mid(5) drops the five-character "ctrl " prefix to leave the row's name.
        clickRow(ctrl ? click.mid(5) : click, ctrl ? Qt::ControlModifier : Qt::NoModifier);
    }
    // One pixel past the start distance, so the move is sure to start a drag.
    const int distance = QGuiApplication::styleHints()->startDragDistance();
    pressAndDrag(dragged, distance + 1, true);
    // A failed check inside pressAndDrag only returns from the helper, so the test stops here
    // itself.
    if (QTest::currentTestFailed())
        return;

    QTRY_COMPARE(m_Shell->drags.size(), 1);
    QCOMPARE(m_Shell->requests.size(), 1);
    const RanDrag& ran = m_Shell->drags.first();
    QCOMPARE(ran.formats.value(mimeType), payload.toUtf8());
    QCOMPARE(ran.text, payload);
    QCOMPARE(ran.source, mainWindow);
    QCOMPARE(ran.pixmap.isNull(), !picture);
    if (picture) {
        // The picture is 120 × 20 in logical pixels once the device pixel ratio is divided out,
        // and its centre pixel is red.
        QCOMPARE(ran.pixmap.size() / ran.pixmap.devicePixelRatio(), QSize(120, 20));
        const QImage image = ran.pixmap.toImage();
        QCOMPARE(image.pixelColor(image.width() / 2, image.height() / 2), QColor(Qt::red));
    }
    // The further moves of the press asked for nothing more, and the
    // release that ended the drag was no click on the row.
    QCoreApplication::processEvents();
    QCOMPARE(m_Shell->requests.size(), 1);
    // The selection left by the press is the same one the payload was made from; merging both
    // lists gives the payload again.
    QCOMPARE(
        m_DragDrop->mergeSelections(m_ActiveSelection->selectionAsString(), m_ContactSelection->selectionAsString()),
        payload);
    // The picture's item left the list with its drag.
    if (QQuickItem* area = TestSupport::findItem(m_View.get(), dragged + QStringLiteral("Drag")))
        QVERIFY(area->childItems().isEmpty());

    // Dropped on the call button, the drop reads the same contacts.
    QMimeData data;
    // The recorded formats are copied into fresh mime data, as a drop target would receive them.
    for (auto it = ran.formats.cbegin(); it != ran.formats.cend(); ++it)
        data.setData(it.key(), it.value());
    dropOn(QStringLiteral("callButton"), data);
    // The root counts entries and drops and keeps the dropped text and the number of contacts
    // read: "12,7,30" gives 3.
    QCOMPARE(root()->property("enters").toInt(), 1);
    QCOMPARE(root()->property("drops").toInt(), 1);
    QCOMPARE(root()->property("dropText").toString(), payload);
    QCOMPARE(root()->property("droppedContacts").toInt(), payload.split(QLatin1Char(',')).size());

    // A second press drags again, once.
    pressAndDrag(dragged, distance + 1, true);
    QTRY_COMPARE(m_Shell->drags.size(), 2);
    QCoreApplication::processEvents();
    QCOMPARE(m_Shell->requests.size(), 2);
}

void TestDragDrop::shortMoveStartsNothing()
{
    // Spied through the old string-based signal syntax, with a (x, y) signature.
    QSignalSpy pressed(TestSupport::findItem(m_View.get(), QStringLiteral("contact12Drag")), SIGNAL(pressed(int, int)));
    const int distance = QGuiApplication::styleHints()->startDragDistance();
    // A distance of at least 2 is needed so that distance − 1 is still a real move below the
    // threshold.
    QVERIFY(distance > 1);
    // distance − 10 is clamped to 0, so the press may not move at all; either way no request may
    // follow.
    pressAndDrag(QStringLiteral("contact12"), qMax(distance - 10, 0), false);
    QCOMPARE(pressed.count(), 1);
    QCoreApplication::processEvents();
    QVERIFY(m_Shell->requests.isEmpty());
    // Exactly the distance starts a drag.
    auto* area
        = qobject_cast<DeclarativeDragArea*>(TestSupport::findItem(m_View.get(), QStringLiteral("contact12Drag")));
    QVERIFY(area);
    QSignalSpy startDrag(area, &DeclarativeDragArea::startDrag);
    QWindow* window = m_View->windowHandle();
    const QPoint start = centreOf(QStringLiteral("contact12"));
    QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, start);
    // One pixel short of the distance starts nothing; the move to exactly the distance emits
    // startDrag, and the release then lets the request reach the shell.
    QTest::mouseMove(window, start + QPoint(distance - 1, 0));
    QCOMPARE(startDrag.count(), 0);
    QTest::mouseMove(window, start + QPoint(distance, 0));
    QTRY_COMPARE(startDrag.count(), 1);
    QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, start + QPoint(distance, 0));
    QTRY_COMPARE(m_Shell->requests.size(), 1);
}

void TestDragDrop::disabledAreaOnlyClicks()
{
    // With dragging turned off on the root, a 60-pixel move and release count as a press and a
    // left-button click, and no drag starts.
    root()->setProperty("dragEnabled", false);
    auto* area
        = qobject_cast<DeclarativeDragArea*>(TestSupport::findItem(m_View.get(), QStringLiteral("contact12Drag")));
    QVERIFY(area);
    QSignalSpy pressed(area, &DeclarativeDragArea::pressed);
    QSignalSpy clicked(area, &DeclarativeDragArea::clicked);
    QSignalSpy startDrag(area, &DeclarativeDragArea::startDrag);
    pressAndDrag(QStringLiteral("contact12"), 60, false);
    QCOMPARE(pressed.count(), 1);
    QCOMPARE(clicked.count(), 1);
    QCOMPARE(clicked.first().at(0).toInt(), int(Qt::LeftButton));
    QCoreApplication::processEvents();
    QCOMPARE(startDrag.count(), 0);
    QVERIFY(m_Shell->requests.isEmpty());
}

void TestDragDrop::pictureThatNeverComesDragsWithout()
{
    // A hidden view draws nothing: the request goes without a picture once
    // the wait is over.
    auto* area
        = qobject_cast<DeclarativeDragArea*>(TestSupport::findItem(m_View.get(), QStringLiteral("contact30Drag")));
    QVERIFY(area);
    // The picture wait is cut to 50 ms, so the test sees the timeout quickly.
    area->setGrabTimeout(50);
    QSignalSpy requested(area, &DeclarativeDragArea::dragRequested);
    const QPoint start = centreOf(QStringLiteral("contact30"));
    QTest::mousePress(m_View->windowHandle(), Qt::LeftButton, Qt::NoModifier, start);
    const QPointF local(area->width() / 2, area->height() / 2);
    // Sent straight to the area rather than through the window: local position, scene position 60
    // px to the right, the matching global point and the left button held.
    QMouseEvent move(QEvent::MouseMove, local, area->mapToScene(local) + QPointF(60, 0),
                     m_View->mapToGlobal(start) + QPointF(60, 0), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(area, &move);
    // The picture is asked for; the view goes away before it is drawn.
    m_View->hide();
    // Hiding the view before the event loop runs means the picture is never drawn, so the request
    // waits for the timeout.
    QCOMPARE(requested.count(), 0);
    QVERIFY(requested.wait());
    QCOMPARE(requested.count(), 1);
    // Argument 2 is the picture, null here; argument 1 is the payload, "30" for the pressed
    // contact.
    QVERIFY(requested.first().at(2).value<QPixmap>().isNull());
    QCOMPARE(requested.first().at(1).toByteArray(), QByteArray("30"));
    QTRY_COMPARE(m_Shell->drags.size(), 1);
    QVERIFY(m_Shell->drags.first().pixmap.isNull());
    // A picture that comes after all is too late for it.
    m_View->show();
    QCoreApplication::processEvents();
    QCOMPARE(requested.count(), 1);
}

// Wraps a real enter event: position, buttons, modifiers, mime data and the actions offered are
// read through the wrapper, and accepting or refusing it changes the wrapped event.
void TestDragDrop::eventAcceptsWithAnAction()
{
    QMimeData data;
    data.setData(QStringLiteral("application/tavo.contact"), "12");
    data.setText(QStringLiteral("12"));
    QDragEnterEvent enter(QPoint(7, 9), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::ShiftModifier);
    enter.setDropAction(Qt::CopyAction);
    // The event starts refused with a copy action, so its acceptance and move action afterwards
    // come from the wrapper alone.
    enter.ignore();
    QObject parent;
    DeclarativeDragDropEvent event(&enter, &parent);
    QCOMPARE(event.x(), 7);
    QCOMPARE(event.y(), 9);
    QCOMPARE(event.buttons(), int(Qt::LeftButton));
    QCOMPARE(event.modifiers(), int(Qt::ShiftModifier));
    QCOMPARE(event.mimeData()->text(), QStringLiteral("12"));
    QCOMPARE(event.possibleActions(), Qt::CopyAction | Qt::MoveAction);
    event.accept(Qt::MoveAction);
    QVERIFY(enter.isAccepted());
    QCOMPARE(enter.dropAction(), Qt::MoveAction);
    event.setAccepted(false);
    QVERIFY(!enter.isAccepted());
}

// Press, move and release arrive with no event loop pass in between, so the picture is not drawn
// yet; the release gives up both the drag and the picture, and counts as no click.
void TestDragDrop::releaseBeforeThePictureGivesUp()
{
    auto* area
        = qobject_cast<DeclarativeDragArea*>(TestSupport::findItem(m_View.get(), QStringLiteral("contact7Drag")));
    QVERIFY(area);
    QSignalSpy startDrag(area, &DeclarativeDragArea::startDrag);
    QSignalSpy clicked(area, &DeclarativeDragArea::clicked);
    const QPoint start = centreOf(QStringLiteral("contact7"));
    // Pressed, moved and let go before Qt Quick drew the picture (the events
    // come one after the other, with no pass of the event loop between).
    QTest::mousePress(m_View->windowHandle(), Qt::LeftButton, Qt::NoModifier, start);
    const QPointF local(area->width() / 2, area->height() / 2);
    const QPointF far = m_View->mapToGlobal(start) + QPointF(60, 0);
    QMouseEvent move(QEvent::MouseMove, local, area->mapToScene(local), far, Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(area, &move);
    QMouseEvent release(QEvent::MouseButtonRelease, local, area->mapToScene(local), far, Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(area, &release);
    // The picture being drawn is given up with the drag.
    QVERIFY(area->childItems().isEmpty());
    QCoreApplication::processEvents();
    QCOMPARE(startDrag.count(), 0);
    QCOMPARE(clicked.count(), 0);
    // The next press drags as usual: the earlier one left nothing behind.
    pressAndDrag(QStringLiteral("contact7"), 60, true);
    QCOMPARE(startDrag.count(), 1);
    QCOMPARE(m_Shell->requests.size(), 1);
    QCOMPARE(m_Shell->requests.first().second, QStringLiteral("7"));
}

void TestDragDrop::hoverAndTarget()
{
    auto* area
        = qobject_cast<DeclarativeDragArea*>(TestSupport::findItem(m_View.get(), QStringLiteral("contact12Drag")));
    QVERIFY(area);
    // The area starts with no target, and setting the area itself as target is refused:
    // setProperty returns false and target stays null.
    QCOMPARE(area->property("target").value<QQuickItem*>(), nullptr);
    QVERIFY(!area->setProperty("target", QVariant::fromValue<QQuickItem*>(area)));
    QCOMPARE(area->property("target").value<QQuickItem*>(), nullptr);

    QSignalSpy contains(area, &DeclarativeDragArea::containsMouseChanged);
    QWindow* window = m_View->windowHandle();
    const QPoint inside = centreOf(QStringLiteral("contact12"));
    const QPoint outside(410, 390);
    QTest::mouseMove(window, outside);
    QTest::mouseMove(window, inside);
    QTest::mouseMove(window, outside);
    // With hover off, moving in and out raises no containsMouseChanged; with it on, the same moves
    // raise exactly two.
    QCOMPARE(contains.count(), 0);
    area->setHoverEnabled(true);
    QTest::mouseMove(window, inside);
    QTRY_VERIFY(area->containsMouse());
    QTest::mouseMove(window, outside);
    QTRY_VERIFY(!area->containsMouse());
    QCOMPARE(contains.count(), 2);
}

void TestDragDrop::delegateThatIsNoItemDragsWithoutPicture()
{
    auto* area
        = qobject_cast<DeclarativeDragArea*>(TestSupport::findItem(m_View.get(), QStringLiteral("contact12Drag")));
    QVERIFY(area);
    // The delegate builds a QtObject, which is no visual item, so there is nothing to draw: the
    // drag still runs, with a null picture and text "12".
    QQmlComponent notAnItem(m_View->engine());
    notAnItem.setData("import QtQml 2.15\nQtObject { objectName: \"notAnItem\" }\n", QUrl());
    QVERIFY2(notAnItem.isReady(), qPrintable(notAnItem.errorString()));
    area->setDelegate(&notAnItem);
    pressAndDrag(QStringLiteral("contact12"), 60, true);
    QTRY_COMPARE(m_Shell->drags.size(), 1);
    QVERIFY(m_Shell->drags.first().pixmap.isNull());
    QCOMPARE(m_Shell->drags.first().text, QStringLiteral("12"));
    // Resetting the delegate leaves none at all.
    area->resetDelegate();
    QCOMPARE(area->delegate(), nullptr);
}

// A refused payload yields 0 contacts. Repeated ids collapse, so "7,7,12" gives 2, and "007" reads
// as contact 7. One unknown id such as 999, a blank, an empty id, a sign, too many ids, a 5 MiB
// payload or bytes that are not text refuses all of it.
void TestDragDrop::hostilePayloadsAreRefused_data()
{
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<int>("contacts");
    QTest::newRow("well formed") << QByteArray("12,7") << 2;
    QTest::newRow("repeated ids count once") << QByteArray("7,7,12") << 2;
    QTest::newRow("empty") << QByteArray() << 0;
    QTest::newRow("not numbers") << QByteArray("bob,alice") << 0;
    QTest::newRow("script") << QByteArray("<script>alert(1)</script>") << 0;
    QTest::newRow("blanks") << QByteArray("12, 7") << 0;
    QTest::newRow("negative") << QByteArray("-12") << 0;
    QTest::newRow("empty id") << QByteArray("12,,7") << 0;
    QTest::newRow("trailing comma") << QByteArray("12,") << 0;
    QTest::newRow("control characters") << QByteArray("12\n7\0", 5) << 0;
    QTest::newRow("unknown id") << QByteArray("12,999") << 0;
    QTest::newRow("leading zeros") << QByteArray("007") << 1;
    QTest::newRow("out of range") << QByteArray("99999999999999999999") << 0;
    QTest::newRow("huge") << QByteArray(5 * 1024 * 1024, '7') << 0;
    QByteArray many;
    for (int i = 0; i < 20000; ++i)
        many += "12,";
    many += "7";
    QTest::newRow("too many ids") << many << 0;
    QTest::newRow("not text") << QByteArray("\xff\xfe\x31\x00", 4) << 0;
}

// The text is the payload decoded as UTF-8. The drop always reaches the root, so drops is 1 even
// when nothing is read, and each refusal must log exactly one "Drop refused" warning.
void TestDragDrop::hostilePayloadsAreRefused()
{
    QFETCH(QByteArray, payload);
    QFETCH(int, contacts);
    TestSupport::LogCapture log;
    QMimeData data;
    data.setData(QString::fromLatin1(kContactType), payload);
    data.setText(QString::fromUtf8(payload));
    dropOn(QStringLiteral("callButton"), data);
    QCOMPARE(root()->property("drops").toInt(), 1);
    QCOMPARE(root()->property("droppedContacts").toInt(), contacts);
    if (contacts == 0)
        QVERIFY2(log.countAtLeast(Hyl::Core::Logging::ApacheLogger::EWarning, QStringLiteral("Drop refused")) == 1,
                 qPrintable(log.messages().join(QLatin1Char('\n'))));
}

// One leave event is sent after each entry, so each target's state is reset before the next entry.
void TestDragDrop::dropAreaFiltersByType()
{
    // Plain text does not enter the call button, which takes contacts only;
    // Qt Quick's own drop area takes it.
    QMimeData text;
    text.setText(QStringLiteral("12"));
    const QPoint button = centreOf(QStringLiteral("callButton"));
    QDragEnterEvent enter(button, Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(m_View.get(), &enter);
    QCOMPARE(root()->property("enters").toInt(), 0);
    QDragLeaveEvent leave;
    QCoreApplication::sendEvent(m_View.get(), &leave);

    const QPoint qtArea = centreOf(QStringLiteral("qtDropArea"));
    QDragEnterEvent qtEnter(qtArea, Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(m_View.get(), &qtEnter);
    QCOMPARE(root()->property("qtEnters").toInt(), 1);
    QCoreApplication::sendEvent(m_View.get(), &leave);

    // A contact drag enters, is accepted as a move, and leaves.
    QMimeData contact;
    contact.setData(QString::fromLatin1(kActiveType), "5");
    QDragEnterEvent contactEnter(button, Qt::CopyAction | Qt::MoveAction, &contact, Qt::LeftButton, Qt::NoModifier);
    // Offered as a copy, the contact drag is still accepted, and the root counts one entry and one
    // leave.
    contactEnter.setDropAction(Qt::CopyAction);
    QCoreApplication::sendEvent(m_View.get(), &contactEnter);
    QCOMPARE(root()->property("enters").toInt(), 1);
    QVERIFY(contactEnter.isAccepted());
    QCoreApplication::sendEvent(m_View.get(), &leave);
    QCOMPARE(root()->property("leaves").toInt(), 1);
}

void TestDragDrop::movesKeepTheDragTheEntryTook_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<bool>("taken");
    QTest::newRow("contacts: taken as a move") << QString::fromLatin1(kContactType) << true;
    QTest::newRow("plain text: refused") << QStringLiteral("text/plain") << false;
}

// The platform follows a drag's entry with moves and goes by the moves'
// answer: what the entry took stays taken, with its action, until it
// leaves.
void TestDragDrop::movesKeepTheDragTheEntryTook()
{
    QFETCH(QString, format);
    QFETCH(bool, taken);
    QMimeData data;
    data.setData(format, "5");
    const QPoint at = centreOf(QStringLiteral("callButton"));
    QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(m_View.get(), &enter);
    for (const QPoint& step : {at, at + QPoint(3, 2)}) {
        QDragMoveEvent move(step, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        // Each move starts refused, so an accepted result can only come from the handler; a taken
        // contact drag answers with the move action.
        move.setAccepted(false);
        QCoreApplication::sendEvent(m_View.get(), &move);
        QCOMPARE(move.isAccepted(), taken);
        if (taken)
            QCOMPARE(move.dropAction(), Qt::MoveAction);
    }
    QDragLeaveEvent leave;
    QCoreApplication::sendEvent(m_View.get(), &leave);
    // Gone with the leave: a move that comes without an entry is refused.
    QDragMoveEvent stray(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    stray.setAccepted(false);
    QCoreApplication::sendEvent(m_View.get(), &stray);
    QVERIFY(!stray.isAccepted());
}

// Without a type or without data the starter runs no drag; FakeShell::startDrag still records the
// request.
void TestDragDrop::emptyRequestsStartNoDrag_data()
{
    QTest::addColumn<QString>("mimeType");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<bool>("runs");
    QTest::newRow("contacts") << kContactType << QByteArray("12,7") << true;
    QTest::newRow("no type") << QString() << QByteArray("12") << false;
    QTest::newRow("no data") << kContactType << QByteArray() << false;
}

void TestDragDrop::emptyRequestsStartNoDrag()
{
    QFETCH(QString, mimeType);
    QFETCH(QByteArray, data);
    QFETCH(bool, runs);
    // Signed out: no main window, the drag runs without a source.
    m_Shell->startDrag(mimeType, data, QPixmap());
    QCOMPARE(m_Shell->drags.size(), runs ? 1 : 0);
    if (runs) {
        QCOMPARE(m_Shell->drags.first().source, nullptr);
        QCOMPARE(m_Shell->drags.first().text, QString::fromUtf8(data));
        QVERIFY(m_Shell->drags.first().pixmap.isNull());
    }
}

// The two lists are joined by a comma, the first before the second; an empty side adds no comma,
// and two empty sides give an empty string.
void TestDragDrop::mergeSelections_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<QString>("merged");
    QTest::newRow("both") << "5"
                          << "12,7,30"
                          << "5,12,7,30";
    QTest::newRow("first only") << "5"
                                << ""
                                << "5";
    QTest::newRow("second only") << ""
                                 << "12"
                                 << "12";
    QTest::newRow("neither") << ""
                             << ""
                             << "";
}

void TestDragDrop::mergeSelections()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(QString, merged);
    QCOMPARE(m_DragDrop->mergeSelections(first, second), merged);
}

void TestDragDrop::mimeDataProperties()
{
    // Setting the same url or colour a second time emits no change signal, so each spy counts one.
    DeclarativeMimeData data;
    QSignalSpy url(&data, &DeclarativeMimeData::urlChanged);
    QSignalSpy colour(&data, &DeclarativeMimeData::colorChanged);
    QVERIFY(data.url().isEmpty());
    QVERIFY(!data.color().isValid());
    data.setUrl(QUrl(QStringLiteral("file:///tmp/a.txt")));
    data.setUrl(QUrl(QStringLiteral("file:///tmp/a.txt")));
    data.setColor(Qt::blue);
    data.setColor(Qt::blue);
    QCOMPARE(url.count(), 1);
    QCOMPARE(colour.count(), 1);
    QCOMPARE(data.color(), QColor(Qt::blue));
    data.setData(QStringLiteral("application/tavo.contact"), "12");
    QQuickItem source;
    data.setSource(&source);
    // The copy made from a pointer carries the url, the format data and the source; the colour is
    // not compared.
    const DeclarativeMimeData copy(&data);
    QCOMPARE(copy.url(), QUrl(QStringLiteral("file:///tmp/a.txt")));
    QCOMPARE(copy.data(QStringLiteral("application/tavo.contact")), QByteArray("12"));
    QCOMPARE(copy.source(), &source);
    QVERIFY(copy.hasFormat(QStringLiteral("application/tavo.contact")));
}

QTEST_MAIN(TestDragDrop)
#include "tst_drag_drop.moc"
