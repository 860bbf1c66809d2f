// Links are followed in the view, not handed to the browser.
WebPage {
    dontDelegate: true
    html: testHtml
}
