/*
 * Qt Test cases for QML::SoftwareTextures::release under the software scene graph. initTestCase
 * writes a small QML document to a temporary directory. Each row loads it into a QQuickWidget,
 * sizes the view, calls release, and expects the source and root object to be cleared only when
 * the view drew and has a nonzero size. Null and empty views are checked to go through without
 * failure.
 */
#include "libqml/window/software_textures.h"

#include <QQuickItem>
#include <QQuickWidget>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QTemporaryDir>
#include <QtTest>

// A closed view's textures under the software scene graph: released only by
// a view that drew, has a size and uses that scene graph.
class TestSoftwareTextures : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The backend must be chosen before any Quick view is made.
        QQuickWindow::setSceneGraphBackend(QSGRendererInterface::Software);
        QVERIFY(m_Dir.isValid());
        QFile document(m_Dir.filePath(QStringLiteral("picture.qml")));
        QVERIFY(document.open(QIODevice::WriteOnly));
        document.write("import QtQuick 2.15\nRectangle { width: 40; height: 30; color: \"red\" }\n");
    }

    void release_data()
    {
        QTest::addColumn<bool>("drew");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("released");
        QTest::newRow("drew") << true << QSize(80, 60) << true;
        QTest::newRow("never drew") << false << QSize(80, 60) << false;
        // A 0x0 view is not released even though it drew.
        QTest::newRow("no size") << true << QSize(0, 0) << false;
    }

    void release()
    {
        QFETCH(bool, drew);
        QFETCH(QSize, size);
        QFETCH(bool, released);
        QQuickWidget view;
        view.setResizeMode(QQuickWidget::SizeRootObjectToView);
        view.setSource(QUrl::fromLocalFile(m_Dir.filePath(QStringLiteral("picture.qml"))));
        QVERIFY(view.rootObject());
        view.resize(size);
        QML::SoftwareTextures::release(&view, drew);
        // A release clears the source and the root object; otherwise both stay.
        QCOMPARE(view.source().isEmpty(), released);
        QCOMPARE(view.rootObject() == nullptr, released);
    }

    void noView()
    {
        // Nothing to release, and nothing breaks.
        QML::SoftwareTextures::release(nullptr, true);
        QQuickWidget empty;
        // An empty view is left with its empty source.
        QML::SoftwareTextures::release(&empty, false);
        QVERIFY(empty.source().isEmpty());
    }

private:
    QTemporaryDir m_Dir;
};

QTEST_MAIN(TestSoftwareTextures)
#include "tst_software_textures.moc"
