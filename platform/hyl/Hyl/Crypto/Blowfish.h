#pragma once

#include <Hyl/Bytes.h>

#include <QByteArray>

namespace Hyl {
namespace Crypto {

// The Blowfish block cipher (8-byte blocks, keys of 1 to 56 bytes), on
// libgcrypt. Modes:
//
//   0  ECB, no padding: the input must be a whole number of 8-byte blocks.
//      Only meant for checks against the published block vectors.
//   1  ECB with PKCS#7 padding (1 to 8 bytes, each holding the pad length).
//   2  CBC with PKCS#7 padding. Encrypt draws a random 8-byte IV and writes it
//      as the first block of its output; Decrypt reads the IV from there.
//      This is the mode of the program's encrypted files.
//
// Failures (not initialised, a length that is not a whole number of blocks,
// bad padding) are logged and give a null Bytes; nothing throws or aborts.
// The object is copyable and every operation after Initialize is const and
// safe to call from several threads at once.
class Blowfish
{
public:
    enum Mode { EcbRaw = 0, EcbPadded = 1, CbcPadded = 2 };

    Blowfish();
    ~Blowfish();
    Blowfish(const Blowfish&) = default;
    Blowfish& operator=(const Blowfish&) = default;

    // Sets key and mode; false (and the object left uninitialised) for an
    // empty or too long key or an unknown mode.
    bool Initialize(const Hyl::Bytes& key, int mode);

    Hyl::Bytes Encrypt(const Hyl::Bytes& plain) const;
    Hyl::Bytes Decrypt(const Hyl::Bytes& cipher) const;

    bool isInitialized() const;
    int mode() const { return m_Mode; }

    static constexpr int BlockSize = 8;
    static constexpr int MaxKeyLength = 56;

private:
    QByteArray run(const QByteArray& input, bool encrypt, const QByteArray& iv) const;

    QByteArray m_Key;
    int m_Mode = -1;
};

} // namespace Crypto
} // namespace Hyl
