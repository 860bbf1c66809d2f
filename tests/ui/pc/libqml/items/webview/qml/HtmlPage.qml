// Shows "testHtml" from the start.
WebPage {
    html: testHtml
}
