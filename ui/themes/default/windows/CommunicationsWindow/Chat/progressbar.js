// Progress of a file transfer: the 51-pixel strip slides into view, from
// -51 px at 0 % to 0 px at 100 %.
function progressOffset(percent) {
    var p = Number(percent);
    if (!isFinite(p))
        p = 0;
    p = Math.max(0, Math.min(100, p));
    return Math.trunc ? Math.trunc(p * 0.51 - 51) : (p * 0.51 - 51 < 0 ? Math.ceil(p * 0.51 - 51) : Math.floor(p * 0.51 - 51));
}

function setFtProgress(id, percent, bytes) {
    var image = document.getElementById("progressbar-" + id);
    if (image)
        image.style.backgroundPosition = progressOffset(percent) + "px 0px";
    var loaded = document.getElementById("ft_loaded-" + id);
    if (loaded)
        loaded.textContent = String(bytes);
}
