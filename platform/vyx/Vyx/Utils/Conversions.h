#pragma once

#include <Hyl/Bytes.h>
#include <Hyl/Core/Refcounting/SmartPtr.h>
#include <Hyl/Sip/Uri.h>

#include <QString>

// Conversions between the base library's byte buffers and Qt text. Byte
// buffers hold UTF-8; a null buffer and a null QString map onto each other.

// Bytes to text (invalid UTF-8 sequences become U+FFFD).
QString BTQS(const Hyl::Bytes& bytes);

// Text to bytes; the result owns its data.
Hyl::Bytes QSTB(const QString& text);

// A SIP address as text, without its display name ("sip:alice@example.com");
// an empty string for no address.
QString UTQS(const Hyl::Core::Refcounting::SmartPtr<Hyl::Sip::UriPtr>& uri);
QString UTQS(const Hyl::Sip::UriPtr* uri);
