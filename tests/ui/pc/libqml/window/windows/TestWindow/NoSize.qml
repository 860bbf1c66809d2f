import QtQuick 2.15

// A document whose root item declares no size.
Item {
}
