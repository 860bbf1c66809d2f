import QtQuick 2.15
import Halcyra 1.0
import "qrc:/js/logging.js" as LogHelper

Item {
    Logger { id: logger }

    function speak() {
        console.log(LogHelper.encode(logger, Logger.EWarning, "hello from QML", LogHelper.context(function(){ try { _; } catch (e) { return e; }}())))
    }

    function shortForm() {
        console.log(logger.encode(Logger.EError, "short form"))
    }

    function plain() {
        console.log("just text")
    }
}
