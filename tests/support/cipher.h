#pragma once

// A cipher of the program's kind (Blowfish, CBC with padding) for tests that
// write or read encrypted files.

#include <Hyl/Bytes.h>
#include <Hyl/Crypto/Blowfish.h>

#include <QByteArray>

namespace TestSupport {

inline Hyl::Crypto::Blowfish cipherWithKey(const QByteArray& key)
{
    Hyl::Crypto::Blowfish cipher;
    cipher.Initialize(Hyl::Bytes::fromByteArray(key), Hyl::Crypto::Blowfish::CbcPadded);
    return cipher;
}

} // namespace TestSupport
