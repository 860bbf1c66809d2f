// Asks for no cookie jar, which the view reports as invalid.
WebPage {
    cookieJar: false
    url: testUrl
}
