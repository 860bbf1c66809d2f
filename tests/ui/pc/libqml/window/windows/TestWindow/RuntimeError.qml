import QtQuick 2.15

// Loads, but one binding refers to a name that does not exist.
Item {
    width: 50
    height: 50
    property int broken: noSuchThing.value
}
