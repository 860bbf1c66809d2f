// Loads "testUrl" with the cookie jar kept across runs.
WebPage {
    cookieJar: true
    url: testUrl
}
