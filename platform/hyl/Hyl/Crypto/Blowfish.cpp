/*
 * Encrypts and decrypts byte strings with Blowfish through libgcrypt. Initialize checks the mode
 * and key length, makes sure the library is initialised once per process, and tries the key on a
 * throwaway cipher handle; only then does it store a copy of the key and the mode. Encrypt and
 * Decrypt add or strip PKCS#7 padding and, in CBC mode, the leading IV block. They hand the block
 * work to run(), which opens, keys and closes its own handle on each call, so calls share no
 * cipher state.
 */
#include "Blowfish.h"

#include <Hyl/Core/Logging/Log.h>

#include <gcrypt.h>

#include <mutex>

namespace Hyl {
namespace Crypto {

namespace {

// Initialises libgcrypt on the first call only; every later call returns the result of that one
// attempt, whether it succeeded or not.
bool ensureGcrypt()
{
    static std::once_flag once;
    static bool ok = false;
    std::call_once(once, [] {
        // An application that already initialised libgcrypt keeps its settings.
        if (gcry_control(GCRYCTL_INITIALIZATION_FINISHED_P)) {
            ok = true;
            return;
        }
        // GCRYPT_VERSION is the version of the header compiled against, so an older library is
        // refused here, and ok then stays false for the rest of the run.
        if (!gcry_check_version(GCRYPT_VERSION)) {
            LOG_ERROR() << "libgcrypt is older than the version the program was built with";
            return;
        }
        // Secure memory is switched off first, and then initialisation is marked finished; from
        // then on the check above finds it done.
        gcry_control(GCRYCTL_DISABLE_SECMEM, 0);
        gcry_control(GCRYCTL_INITIALIZATION_FINISHED, 0);
        ok = true;
    });
    return ok;
}

QByteArray pad(const QByteArray& plain)
{
    // Always adds between 1 and 8 bytes. Five bytes of input get three bytes of value 3, and a
    // full 8-byte input gets a whole extra block of eight 8s, so unpad() always finds a pad to
    // strip.
    const int n = Blowfish::BlockSize - plain.size() % Blowfish::BlockSize; // 1..8
    QByteArray out = plain;
    out.append(QByteArray(n, char(n)));
    return out;
}

// Removes PKCS#7 padding; false when it is malformed.
bool unpad(QByteArray& data)
{
    if (data.isEmpty() || data.size() % Blowfish::BlockSize != 0)
        return false;
    // The last byte gives the pad length, so a block ending in 03 03 03 loses three bytes. A last
    // byte of 0 or above 8, or any of those n bytes differing from n, is refused.
    const int n = static_cast<unsigned char>(data.at(data.size() - 1));
    if (n < 1 || n > Blowfish::BlockSize)
        return false;
    for (int i = data.size() - n; i < data.size(); ++i) {
        if (static_cast<unsigned char>(data.at(i)) != n)
            return false;
    }
    data.chop(n);
    return true;
}

} // namespace

Blowfish::Blowfish() = default;

Blowfish::~Blowfish()
{
    m_Key.fill('\0');
}

bool Blowfish::Initialize(const Hyl::Bytes& key, int mode)
{
    // The key and mode are cleared before any check, so every failure below leaves the object
    // uninitialised, even when it held a valid key before.
    m_Key.clear();
    m_Mode = -1;
    if (mode < EcbRaw || mode > CbcPadded) {
        LOG_ERROR() << "Blowfish: unknown mode " << mode;
        return false;
    }
    if (key.Length() < 1 || key.Length() > MaxKeyLength) {
        LOG_ERROR() << "Blowfish: key length " << key.Length() << " is outside 1.." << MaxKeyLength;
        return false;
    }
    if (!ensureGcrypt())
        return false;
    const QByteArray k = key.toByteArray();
    // Try the key once so that a key the library refuses fails here, not later.
    gcry_cipher_hd_t hd = nullptr;
    // ECB is enough for this trial whatever mode was asked for, since only the key setup is
    // checked.
    gcry_error_t err = gcry_cipher_open(&hd, GCRY_CIPHER_BLOWFISH, GCRY_CIPHER_MODE_ECB, 0);
    if (!err)
        err = gcry_cipher_setkey(hd, k.constData(), size_t(k.size()));
    if (hd)
        gcry_cipher_close(hd);
    if (err) {
        LOG_ERROR() << "Blowfish: key rejected: " << gcry_strerror(err);
        return false;
    }
    m_Key = k;
    m_Mode = mode;
    return true;
}

bool Blowfish::isInitialized() const
{
    return m_Mode >= 0;
}

QByteArray Blowfish::run(const QByteArray& input, bool encrypt, const QByteArray& iv) const
{
    const int cipherMode = m_Mode == CbcPadded ? GCRY_CIPHER_MODE_CBC : GCRY_CIPHER_MODE_ECB;
    gcry_cipher_hd_t hd = nullptr;
    gcry_error_t err = gcry_cipher_open(&hd, GCRY_CIPHER_BLOWFISH, cipherMode, 0);
    if (!err)
        err = gcry_cipher_setkey(hd, m_Key.constData(), size_t(m_Key.size()));
    if (!err && !iv.isEmpty())
        err = gcry_cipher_setiv(hd, iv.constData(), size_t(iv.size()));
    QByteArray out(input.size(), Qt::Uninitialized);
    if (!err && !input.isEmpty()) {
        err = encrypt
                  ? gcry_cipher_encrypt(hd, out.data(), size_t(out.size()), input.constData(), size_t(input.size()))
                  : gcry_cipher_decrypt(hd, out.data(), size_t(out.size()), input.constData(), size_t(input.size()));
    }
    if (hd)
        gcry_cipher_close(hd);
    if (err) {
        LOG_ERROR() << "Blowfish: " << (encrypt ? "encryption" : "decryption") << " failed: " << gcry_strerror(err);
        // A null array marks the failure; Encrypt and Decrypt test for it with isNull().
        return QByteArray();
    }
    return out;
}

Hyl::Bytes Blowfish::Encrypt(const Hyl::Bytes& plain) const
{
    if (!isInitialized()) {
        LOG_ERROR() << "Blowfish: Encrypt called before Initialize";
        return Hyl::Bytes();
    }
    const QByteArray in = plain.toByteArray();
    switch (m_Mode) {
    case EcbRaw: {
        if (in.size() % BlockSize != 0) {
            LOG_ERROR() << "Blowfish: " << in.size() << " bytes is not a whole number of blocks";
            return Hyl::Bytes();
        }
        // An empty block string gives a result built from a non-null empty array, not the null one
        // that a failure gives.
        if (in.isEmpty())
            return Hyl::Bytes::fromByteArray(QByteArray(""));
        return Hyl::Bytes::fromByteArray(run(in, true, QByteArray()));
    }
    case EcbPadded: return Hyl::Bytes::fromByteArray(run(pad(in), true, QByteArray()));
    case CbcPadded: {
        // A fresh random IV from libgcrypt's nonce generator on every call, so equal plain texts
        // give different cipher texts.
        QByteArray iv(BlockSize, Qt::Uninitialized);
        gcry_create_nonce(iv.data(), size_t(iv.size()));
        const QByteArray body = run(pad(in), true, iv);
        if (body.isNull())
            return Hyl::Bytes();
        // The IV goes first: 5 bytes of plain text become 8 bytes of IV plus one padded block, 16
        // bytes in all.
        return Hyl::Bytes::fromByteArray(iv + body);
    }
    }
    return Hyl::Bytes();
}

Hyl::Bytes Blowfish::Decrypt(const Hyl::Bytes& cipher) const
{
    if (!isInitialized()) {
        LOG_ERROR() << "Blowfish: Decrypt called before Initialize";
        return Hyl::Bytes();
    }
    const QByteArray in = cipher.toByteArray();
    if (in.size() % BlockSize != 0) {
        LOG_ERROR() << "Blowfish: cipher text of " << in.size() << " bytes is not a whole number of blocks";
        return Hyl::Bytes();
    }
    QByteArray out;
    switch (m_Mode) {
    case EcbRaw:
        if (in.isEmpty())
            return Hyl::Bytes::fromByteArray(QByteArray(""));
        out = run(in, false, QByteArray());
        return Hyl::Bytes::fromByteArray(out);
    case EcbPadded:
        // Padded output is never empty, because padding adds at least one byte.
        if (in.isEmpty()) {
            LOG_ERROR() << "Blowfish: empty cipher text";
            return Hyl::Bytes();
        }
        out = run(in, false, QByteArray());
        break;
    case CbcPadded:
        // The smallest CBC output is the IV plus one block of padding, 16 bytes.
        if (in.size() < 2 * BlockSize) {
            LOG_ERROR() << "Blowfish: cipher text of " << in.size() << " bytes is too short for an IV and one block";
            return Hyl::Bytes();
        }
        // A 24-byte input splits into the 8-byte IV and a 16-byte body, and the body alone is
        // decrypted.
        out = run(in.mid(BlockSize), false, in.left(BlockSize));
        break;
    }
    if (out.isNull())
        return Hyl::Bytes();
    if (!unpad(out)) {
        LOG_ERROR() << "Blowfish: bad padding (wrong key or damaged data)";
        return Hyl::Bytes();
    }
    // An empty plain text stays distinguishable from a failure.
    if (out.isEmpty())
        out = QByteArray("");
    return Hyl::Bytes::fromByteArray(out);
}

} // namespace Crypto
} // namespace Hyl
