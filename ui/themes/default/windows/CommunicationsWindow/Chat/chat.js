// The chat page's side of the bridge. The program hands every value over
// through window.qml.lastMessage, never in the script text, and the
// page keeps no state of its own beyond the blocks' ids and classes.

// Read as the bridge's property: a call of its method costs the page a
// method look-up and an argument match at every message.
function latest() {
    var bridge = window.qml;
    return bridge ? bridge.lastMessage : "";
}

// Adds the latest block at the end of the transcript (or at its start).
function addMessage(prepend) {
    var list = document.getElementById("messagelist");
    if (!list)
        return;
    list.insertAdjacentHTML(prepend === true || prepend === "true" ? "afterbegin" : "beforeend", String(latest()));
    // The pane's view keeps the end in sight; reading the page's height
    // here would lay the whole transcript out for every message.
}

// Replaces the inside of a file-transfer block by the latest value.
function updateFt(id) {
    var block = document.getElementById("filetransfer-" + id);
    if (block)
        block.innerHTML = String(latest());
}

// The latest value becomes the text of every run header of participant id.
function changeName(id) {
    var name = String(latest());
    var senders = document.getElementsByClassName("sender");
    for (var i = 0; i < senders.length; ++i) {
        if (senders[i].classList.contains(id))
            senders[i].textContent = name;
    }
}
