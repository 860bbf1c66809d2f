// As the program's documents set it: the view grabs the mouse at once.
WebPage {
    html: testHtml
    pressGrabTime: 0
}
