// Logging from QML documents. A document declares a Logger item and prints
// the record that encode() builds with console.log(); the program's message
// handler recognises the record and writes it to the log with its level and
// source position:
//
//   import "qrc:/js/logging.js" as LogHelper
//   Logger { id: logger }
//   console.log(LogHelper.encode(logger, Logger.EInfo, "text",
//       LogHelper.context(function(){ try { _; } catch (e) { return e; }}())))
//
// The thrown reference error supplies the file and the line.
.pragma library

function encode(logger, level, msg, ctx) {
    return logger.encode(level, msg, ctx[0], ctx[1], ctx[2]);
}

// [file, line, function] of the caller. Where the engine does not reveal the
// calling function, the name stays empty and the program takes it from the
// position Qt reports with the console message.
function context(err) {
    var file = "";
    var line = 0;
    if (err !== undefined) {
        file = err.fileName;
        line = err.lineNumber;
    }
    var name = "";
    try {
        var caller = String(arguments.callee.caller);
        name = caller.substring(caller.indexOf(" ") + 1, caller.indexOf("(")).trim();
    } catch (e) {
        name = "";
    }
    return [file, line, name];
}
