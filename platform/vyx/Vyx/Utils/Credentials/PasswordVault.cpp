/*
 * Keeps remembered passwords either in the desktop keyring or sealed with AES-256-GCM under a key
 * file made for this installation, and reads back the texts the stores hold. put() turns a
 * password into a stored text and take() turns one back; both ask backend() which place is used
 * and call loadKey() when they need the key. Each put() between beginSave() and endSave() records
 * its id, so endSave() can remove keyring entries that were not saved again. Keyring calls block
 * in a local event loop and are counted in m_KeyringCalls while they wait.
 */
#include "PasswordVault.h"

#include <Hyl/Core/Logging/Log.h>
#include <Hyl/Io/CheckedWriter.h>
#include <Hyl/Io/RegularFile.h>
#include <Vyx/Utils/Credentials/CredentialsStore.h>

#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QTimer>
#include <qt5keychain/keychain.h>

#include <gcrypt.h>

#include <sys/stat.h>

namespace Vyx {
namespace Utils {
namespace Credentials {

namespace {

// The stored text for a password held by the keyring carries no secret; take() reads the keyring
// by id when it sees this text.
const QString KeyringText = QStringLiteral("keyring:");
const QString VaultSealPrefix = QStringLiteral("tvp2:");
const QString LegacyPrefix = QStringLiteral("tvp1:");
// A key file holds these 32 bytes as 64 hex digits followed by a newline.
constexpr int KeySize = 32;
// A sealed text decodes to nonce (12 bytes), then ciphertext, then tag (16 bytes).
constexpr int NonceSize = 12;
constexpr int TagSize = 16;
// A keyring that does not answer in this time counts as absent.
constexpr int KeyringTimeoutMs = 10000;

// Every call makes a QtKeychain job under m_Service and blocks in run() until the job finishes or
// the time-out passes.
class SystemKeyring : public Keyring
{
public:
    explicit SystemKeyring(const QString& service)
        : m_Service(service)
    {}

    Status read(const QString& key, QString* password) override
    {
        auto* job = new QKeychain::ReadPasswordJob(m_Service);
        job->setKey(key);
        return run(job, [password](QKeychain::Job* done) {
            *password = static_cast<QKeychain::ReadPasswordJob*>(done)->textData();
        });
    }

    Status write(const QString& key, const QString& password) override
    {
        auto* job = new QKeychain::WritePasswordJob(m_Service);
        job->setKey(key);
        job->setTextData(password);
        return run(job, nullptr);
    }

    Status remove(const QString& key) override
    {
        auto* job = new QKeychain::DeletePasswordJob(m_Service);
        job->setKey(key);
        return run(job, nullptr);
    }

private:
    // Runs the job to its end (or the time-out); the job deletes itself when
    // it finishes, also after a time-out.
    Status run(QKeychain::Job* job, const std::function<void(QKeychain::Job*)>& onSuccess)
    {
        job->setAutoDelete(true);
        job->setInsecureFallback(false);
        QEventLoop loop;
        Status status = TimedOut;
        bool finished = false;
        // The loop is the context of this connection and of the timer below, so both are dropped
        // when run() returns, and a job that finishes after a time-out touches no dead locals.
        QObject::connect(job, &QKeychain::Job::finished, &loop, [&](QKeychain::Job* done) {
            finished = true;
            status = Status(done->error());
            if (status == Ok && onSuccess)
                onSuccess(done);
            else if (status != Ok && status != NotFound)
                LOG_DEBUG() << "Keyring: " << done->errorString();
            loop.quit();
        });
        QTimer::singleShot(KeyringTimeoutMs, &loop, &QEventLoop::quit);
        job->start();
        // If finished was already emitted during start(), exec() is skipped: a quit() before
        // exec() does not end a later exec(), so the call would wait for the full time-out.
        if (!finished)
            loop.exec(QEventLoop::ExcludeUserInputEvents);
        return status;
    }

    QString m_Service;
};

// libgcrypt's strong random generator supplies both installation keys and GCM nonces.
QByteArray randomBytes(int size)
{
    QByteArray bytes(size, '\0');
    gcry_randomize(bytes.data(), size_t(size), GCRY_STRONG_RANDOM);
    return bytes;
}

// AES-256-GCM in place on *data, with no associated data. Encrypting fills *tag with 16 bytes.
// Decrypting checks *tag only after decrypting, so on a false return *data may hold text that
// failed the check, and unseal() discards it.
bool crypt(const QByteArray& key, const QByteArray& nonce, QByteArray* data, QByteArray* tag, bool encrypt)
{
    gcry_cipher_hd_t handle = nullptr;
    if (gcry_cipher_open(&handle, GCRY_CIPHER_AES256, GCRY_CIPHER_MODE_GCM, GCRY_CIPHER_SECURE))
        return false;
    bool ok = !gcry_cipher_setkey(handle, key.constData(), size_t(key.size()))
              && !gcry_cipher_setiv(handle, nonce.constData(), size_t(nonce.size()));
    if (ok && encrypt) {
        ok = !gcry_cipher_encrypt(handle, data->data(), size_t(data->size()), nullptr, 0);
        tag->resize(TagSize);
        ok = ok && !gcry_cipher_gettag(handle, tag->data(), TagSize);
    } else if (ok) {
        ok = !gcry_cipher_decrypt(handle, data->data(), size_t(data->size()), nullptr, 0)
             && !gcry_cipher_checktag(handle, tag->constData(), size_t(tag->size()));
    }
    // The handle is closed on every path once open succeeded.
    gcry_cipher_close(handle);
    return ok;
}

} // namespace

Keyring::~Keyring() = default;

// The caller owns the returned keyring; PasswordVault deletes the one it is given.
Keyring* Keyring::createSystem(const QString& service)
{
    return new SystemKeyring(service);
}

PasswordVault::PasswordVault(Keyring* keyring, const QString& keyFile, const Hyl::Crypto::Blowfish* legacyCipher)
    : m_Keyring(keyring)
    , m_KeyFile(keyFile)
    , m_LegacyCipher(legacyCipher)
{
    // libgcrypt needs gcry_check_version before use; the call is skipped when the application has
    // already finished initialising it.
    if (!gcry_control(GCRYCTL_INITIALIZATION_FINISHED_P))
        gcry_check_version(nullptr);
}

PasswordVault::~PasswordVault()
{
    delete m_Keyring;
}

template <typename Call>
Keyring::Status PasswordVault::keyringCall(Call call)
{
    ++m_KeyringCalls;
    const Keyring::Status status = call(*m_Keyring);
    --m_KeyringCalls;
    return status;
}

PasswordVault::Backend PasswordVault::backend()
{
    // The state is set to 0 before the probe, so a backend() call that comes in while the probe
    // runs the event loop does not probe again. Ok or NotFound from the probe means the keyring
    // answers; any other status, a time-out included, selects the installation key for the rest of
    // the run. A null keyring gives 0 without any call.
    if (m_KeyringState < 0) {
        m_KeyringState = 0;
        if (m_Keyring) {
            QString unused;
            const Keyring::Status status
                = keyringCall([&unused](Keyring& keyring) { return keyring.read(QStringLiteral("probe"), &unused); });
            m_KeyringState = status == Keyring::Ok || status == Keyring::NotFound ? 1 : 0;
            if (m_KeyringState)
                LOG_INFO() << "Remembered passwords are kept in the desktop keyring";
            else
                LOG_INFO() << "No desktop keyring answers (status " << int(status)
                           << "); remembered passwords are sealed with this installation's key " << m_KeyFile;
        }
    }
    return m_KeyringState == 1 ? KeyringBackend : InstallationKey;
}

bool PasswordVault::loadKey(bool create)
{
    // The key is read once and kept in memory; after a broken key, every later call returns false
    // at once.
    if (!m_Key.isEmpty())
        return true;
    if (m_KeyBroken || m_KeyFile.isEmpty())
        return false;
    // Only a regular file is read, and never with a blocking open: a FIFO in
    // the key's place would stop the start for ever.
    QFile file;
    QString reason;
    if (Hyl::Io::RegularFile::open(file, m_KeyFile, &reason)) {
        struct stat info;
        // Any group or other permission bit (mask 077) makes the open file private again through
        // its descriptor.
        if (::fstat(file.handle(), &info) == 0 && (info.st_mode & 077)) {
            LOG_WARNING() << "The installation key " << m_KeyFile << " could be read by others; it is made private";
            ::fchmod(file.handle(), 0600);
        }
        // A good file gives 64 hex digits, and trimmed() drops the newline, so 32 bytes result;
        // any other decoded length marks the file as damaged.
        const QByteArray key = QByteArray::fromHex(file.read(KeySize * 4).trimmed());
        if (key.size() != KeySize) {
            // Kept as it is: the passwords sealed with it may be wanted by hand.
            LOG_WARNING() << "The installation key " << m_KeyFile
                          << " is damaged; passwords are kept for this run only";
            m_KeyBroken = true;
            return false;
        }
        m_Key = key;
        return true;
    }
    // The open failed. If something is at the path, or the path is neither missing nor a regular
    // file, the key counts as broken rather than being overwritten.
    if (QFileInfo(m_KeyFile).exists() || !Hyl::Io::RegularFile::isMissingOrRegular(m_KeyFile)) {
        // Left as it is (nothing is made private, replaced or removed); the
        // passwords sealed with the key stay stored, unopened.
        LOG_WARNING() << "The installation key " << m_KeyFile << " cannot be read (" << reason
                      << "); remembered passwords must be typed";
        m_KeyBroken = true;
        return false;
    }
    // take() passes false, so only put() ever makes a key file.
    if (!create)
        return false;
    const QByteArray key = randomBytes(KeySize);
    // A new file of the checked writer is private (0600).
    if (!Hyl::Io::CheckedWriter::writeFile(m_KeyFile, key.toHex() + '\n', nullptr,
                                           QStringLiteral("Installation key"))) {
        m_KeyBroken = true;
        return false;
    }
    LOG_INFO() << "Installation key made: " << m_KeyFile;
    m_Key = key;
    return true;
}

QString PasswordVault::put(const QString& id, const QString& password)
{
    // An empty password stores as the empty text, which take() reads back as no password.
    if (password.isEmpty())
        return QString();
    // The id is recorded before the backend is chosen, so endSave() keeps this id's keyring entry
    // even when the password goes to the key file instead.
    if (m_Saving)
        m_PutThisSave.insert(id);
    if (backend() == KeyringBackend) {
        // The write is skipped when this run already wrote or read the same password for the id.
        if (m_InKeyring.contains(id) && m_Written.value(id) == password)
            return KeyringText;
        const Keyring::Status status = keyringCall([&](Keyring& keyring) { return keyring.write(id, password); });
        if (status == Keyring::Ok) {
            m_InKeyring.insert(id);
            m_Written.insert(id, password);
            return KeyringText;
        }
        LOG_WARNING() << "The keyring refused a password (status " << int(status)
                      << "); it is sealed with this installation's key instead";
    }
    // With no usable key, a sealed text that could not be opened earlier is given back unchanged
    // so a save does not drop it; otherwise the password is not stored.
    if (!loadKey(true)) {
        // A password sealed with a key that cannot be read now stays as it was.
        if (m_Unopened.contains(id))
            return m_Unopened.value(id);
        if (!m_Warned) {
            m_Warned = true;
            LOG_WARNING() << "No place to keep passwords: they are kept for this run only";
        }
        return QString();
    }
    // Each seal uses a fresh nonce, so sealing the same password twice gives different texts.
    return seal(m_Key, password);
}

bool PasswordVault::take(const QString& id, const QString& stored, QString* password, bool* legacy)
{
    password->clear();
    if (legacy)
        *legacy = false;
    if (stored.isEmpty())
        return true;
    if (stored == KeyringText) {
        if (backend() != KeyringBackend) {
            LOG_WARNING() << "A password kept in the desktop keyring cannot be read: no keyring answers";
            return false;
        }
        const Keyring::Status status = keyringCall([&](Keyring& keyring) { return keyring.read(id, password); });
        if (status != Keyring::Ok) {
            password->clear();
            LOG_WARNING() << "The keyring has no password for a remembered account (status " << int(status) << ")";
            return false;
        }
        m_InKeyring.insert(id);
        // Recording what was read means that an unchanged password is not written back at the next
        // put().
        m_Written.insert(id, *password);
        return true;
    }
    if (stored.startsWith(VaultSealPrefix)) {
        // Only a broken key records the text in m_Unopened; when the key file is simply absent,
        // nothing is recorded.
        if (!loadKey(false)) {
            if (m_KeyBroken)
                m_Unopened.insert(id, stored);
            return false;
        }
        return unseal(m_Key, stored, password);
    }
    // *legacy lets the caller know it should save the state anew in the current form.
    if (stored.startsWith(LegacyPrefix)) {
        if (legacy)
            *legacy = true;
        return PasswordSeal::unseal(stored, m_LegacyCipher, password);
    }
    return false;
}

void PasswordVault::beginSave()
{
    m_Saving = true;
    m_PutThisSave.clear();
}

void PasswordVault::endSave()
{
    m_Saving = false;
    // Nothing is removed unless the keyring answered; this also holds when backend() was never
    // asked.
    if (m_KeyringState != 1)
        return;
    // Example: m_InKeyring is {a, b} and put() ran for a only, so b is removed from the keyring
    // and from both maps. An id whose removal fails stays listed and is tried again at the next
    // endSave().
    const QSet<QString> gone = m_InKeyring - m_PutThisSave;
    for (const QString& id : gone) {
        const Keyring::Status status = keyringCall([&id](Keyring& keyring) { return keyring.remove(id); });
        if (status == Keyring::Ok || status == Keyring::NotFound) {
            m_InKeyring.remove(id);
            m_Written.remove(id);
        } else {
            LOG_WARNING() << "A forgotten password cannot be removed from the keyring (status " << int(status) << ")";
        }
    }
}

QString PasswordVault::seal(const QByteArray& key, const QString& password)
{
    if (key.size() != KeySize || password.isEmpty())
        return QString();
    const QByteArray nonce = randomBytes(NonceSize);
    QByteArray data = password.toUtf8();
    QByteArray tag;
    if (!crypt(key, nonce, &data, &tag, true))
        return QString();
    // Example: a 5-byte UTF-8 password gives 12 + 5 + 16 = 33 raw bytes, which is 44 Base64
    // characters after the prefix.
    return VaultSealPrefix + QString::fromLatin1((nonce + data + tag).toBase64());
}

bool PasswordVault::unseal(const QByteArray& key, const QString& sealed, QString* password)
{
    password->clear();
    if (key.size() != KeySize || !sealed.startsWith(VaultSealPrefix))
        return false;
    const QByteArray raw = QByteArray::fromBase64(sealed.mid(VaultSealPrefix.size()).toLatin1());
    // At least one ciphertext byte is needed, so 28 or fewer decoded bytes fail; this matches
    // seal(), which never seals an empty password.
    if (raw.size() <= NonceSize + TagSize)
        return false;
    QByteArray data = raw.mid(NonceSize, raw.size() - NonceSize - TagSize);
    QByteArray tag = raw.right(TagSize);
    if (!crypt(key, raw.left(NonceSize), &data, &tag, false))
        return false;
    *password = QString::fromUtf8(data);
    return true;
}

} // namespace Credentials
} // namespace Utils
} // namespace Vyx
