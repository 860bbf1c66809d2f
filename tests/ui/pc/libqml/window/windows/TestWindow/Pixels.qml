import QtQuick 2.15

// Two halves in plain colours and a strip in a theme colour.
Rectangle {
    width: 200
    height: 100
    color: "#0000ff"

    Rectangle {
        x: 0
        y: 0
        width: 100
        height: 100
        color: "#ff0000"
    }

    Rectangle {
        x: 100
        y: 80
        width: 100
        height: 20
        color: tavoStyle.colors.errorText
    }
}
