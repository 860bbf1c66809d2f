import QtQuick 2.15

// Rows whose content loads asynchronously: how many of them are made.
Item {
    width: 200
    height: 400
    property int made: 0
    property int loading: 0

    Repeater {
        model: 20
        Loader {
            asynchronous: true
            onStatusChanged: if (status === Loader.Loading) loading += 1
            sourceComponent: Rectangle {
                width: 200
                height: 20
                Component.onCompleted: made += 1
            }
        }
    }
}
