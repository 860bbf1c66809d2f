// Loads "testUrl" from the start.
WebPage {
    url: testUrl
}
