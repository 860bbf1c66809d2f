import QtQuick 2.15

Item {
    width: 480
    height: 400
}
